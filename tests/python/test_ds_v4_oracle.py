"""Compiled v4 and v5 data science rooms read with python3-protobuf: the room,
its commits and every worker configuration inside them parse, and the values
that matter to the enclave are where the compiler put them."""

import os
import subprocess

import pytest

import proto_api
from proto_api import parse_delimited

SOURCE_DIR = os.environ.get(
    "TAMRIC_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_DIR = os.environ.get(
    "TAMRIC_BUILD_DIR", os.path.join(SOURCE_DIR, "build", "release"))
TOOL = os.path.join(BUILD_DIR, "tools", "ds_v4_rooms")
FIXTURES = os.path.join(SOURCE_DIR, "tests", "fixtures", "data_science", "v4")


@pytest.fixture(scope="module")
def classes():
    return proto_api.classes()


def compile_room(version, name):
    result = subprocess.run([TOOL, version, os.path.join(FIXTURES, name)],
                            capture_output=True, check=True)
    room, commits = None, []
    for line in result.stdout.decode().splitlines():
        kind, hex_text = line.split(" ")
        if kind == "room":
            room = bytes.fromhex(hex_text)
        else:
            commits.append(bytes.fromhex(hex_text))
    return room, commits


def check_worker_configurations(classes, elements):
    """Every branch's configuration parses as the message of its worker,
    told by the enclave specification the fixtures give each worker."""
    seen = 0
    for element in elements:
        if element.WhichOneof("element") != "compute_node":
            continue
        node = element.compute_node
        if node.WhichOneof("node") != "branch":
            continue
        branch = node.branch
        worker = branch.attestation_specification_id
        if worker in ("python", "sqlite"):
            task = parse_delimited(classes["ContainerWorkerConfiguration"], branch.config).task
            assert task.output_path.startswith("/output")
        elif worker == "static":
            static = parse_delimited(classes["StaticContentConfiguration"], branch.config)
            if element.id.endswith("_configuration"):
                sql = parse_delimited(classes["SqlWorkerConfiguration"], static.content.content)
                assert sql.WhichOneof("configuration") == "computation"
        else:
            assert worker.startswith("sql")
            sql = parse_delimited(classes["SqlWorkerConfiguration"], branch.config)
            assert sql.computation.statement
        seen += 1
    return seen


def test_static_v4_room(classes):
    room_bytes, commits = compile_room("v4", "static_room.json")
    assert commits == []
    room = parse_delimited(classes["DataRoom"], room_bytes)
    assert room.id == "sales-room"
    assert room.governance_protocol.WhichOneof("policy") == "static_data_room_policy"
    elements = room.initial_configuration.elements
    ids = [e.id for e in elements]
    assert ids[:4] == ["static", "python", "sql", "sqlite"]
    assert "authentication_method" in ids
    auth = elements[ids.index("authentication_method")].authentication_method
    assert auth.dcr_secret.dcr_secret_id == b"secret"
    assert check_worker_configurations(classes, elements) > 5
    join = elements[ids.index("sales_join_container")].compute_node.branch
    task = parse_delimited(classes["ContainerWorkerConfiguration"], join.config).task
    assert list(task.command) == ["run-sql-worker", "--input", "Users", "--input", "Totals",
                                  "--config", "Join_configuration"]
    assert task.minimum_container_memory_size == 2147483648
    totals = elements[ids.index("totals")].compute_node.branch
    sql = parse_delimited(classes["SqlWorkerConfiguration"], totals.config)
    assert sql.computation.privacy_filter.minimum_rows_count == 10
    owner = elements[ids.index("participant_owner@example.com")].user_permission
    assert owner.authentication_method_id == "authentication_method"
    # Seven base permissions, development; then the data owner grants.
    assert [p.WhichOneof("permission") for p in owner.permissions][:8] == [
        "retrieve_data_room_status_permission", "retrieve_audit_log_permission",
        "retrieve_data_room_permission", "retrieve_published_datasets_permission",
        "dry_run_permission", "cas_auxiliary_state_permission",
        "read_auxiliary_state_permission", "execute_development_compute_permission"]


def test_interactive_v5_room(classes):
    room_bytes, commits = compile_room("v5", "interactive_room_v5.json")
    room = parse_delimited(classes["DataRoom"], room_bytes)
    assert room.governance_protocol.WhichOneof("policy") == "affected_data_owners_approve_policy"
    assert len(commits) == 2
    for data in commits:
        commit = parse_delimited(classes["ConfigurationCommit"], data)
        assert commit.data_room_id == bytes.fromhex("00112233")
        assert len(commit.data_room_history_pin) == 32
        kinds = [m.WhichOneof("modification") for m in commit.modifications]
        assert kinds == sorted(kinds)  # additions before changes
        elements = [getattr(m, m.WhichOneof("modification")).element for m in commit.modifications]
        check_worker_configurations(classes, elements)
