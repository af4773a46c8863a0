"""A v4 room with scripting, synthetic data, matching and S3 sink nodes, read
with python3-protobuf from the published .proto files: every worker
configuration parses, re-encodes byte for byte, and holds what the enclave
needs."""

import json
import os
import py_compile
import subprocess

import pytest

import proto_api
from proto_api import parse_delimited

SOURCE_DIR = os.environ.get(
    "TAMRIC_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_DIR = os.environ.get(
    "TAMRIC_BUILD_DIR", os.path.join(SOURCE_DIR, "build", "release"))
TOOL = os.path.join(BUILD_DIR, "tools", "ds_v4_rooms")
ROOM = os.path.join(SOURCE_DIR, "tests", "fixtures", "data_science", "v4", "script_nodes_room.json")


@pytest.fixture(scope="module")
def classes():
    return proto_api.classes()


@pytest.fixture(scope="module")
def elements(classes):
    result = subprocess.run([TOOL, "v4", ROOM], capture_output=True, check=True)
    kind, hex_text = result.stdout.decode().split()
    assert kind == "room"
    room = parse_delimited(classes["DataRoom"], bytes.fromhex(hex_text))
    return {e.id: e for e in room.initial_configuration.elements}


def branch(elements, element_id):
    return elements[element_id].compute_node.branch


def task(classes, elements, element_id):
    b = branch(elements, element_id)
    assert b.output_format == 1  # Zip
    return parse_delimited(classes["ContainerWorkerConfiguration"], b.config).task


def static_file(classes, elements, element_id):
    b = branch(elements, element_id)
    assert list(b.dependencies) == [] and b.output_format == 0  # Raw
    return parse_delimited(classes["StaticContentConfiguration"], b.config).content.content


def mounts(t):
    return [(m.path, m.dependency) for m in t.mount_points]


def test_scripting(classes, elements, tmp_path):
    t = task(classes, elements, "model_container")
    assert list(t.command) == ["python", "/input/script.py"]
    assert mounts(t) == [("script.py", "model_main_script"), ("code/features.py", "model_script_0"),
                         ("Users", "users_validation"), ("__main_script.py", "model_main_script_wrapped")]
    assert t.minimum_container_memory_size == 1073741824
    assert t.extra_chunk_cache_size_to_available_memory_ratio == 0.5
    assert t.include_logs_on_error and not t.include_logs_on_success
    wrapper = static_file(classes, elements, "model_main_script")
    assert len(wrapper) == 274
    path = tmp_path / "script.py"
    path.write_bytes(wrapper)
    py_compile.compile(str(path), cfile=str(tmp_path / "script.pyc"), doraise=True)
    assert static_file(classes, elements, "model_main_script_wrapped") == b"print('hello')\n"

    r = task(classes, elements, "rmodel_container")
    assert list(r.command) == ["Rscript", "/input/script.R"]
    assert mounts(r) == [("script.R", "rmodel_main_script"), ("code/features.py", "rmodel_script_0"),
                         ("Model", "model_container"), ("Users", "users_validation")]
    assert list(branch(elements, "rmodel_container").dependencies) == [
        "rmodel_main_script", "rmodel_script_0", "model_container", "users_validation",
        "users_validation_check"]


def test_synthetic_data(classes, elements):
    config = parse_delimited(classes["SyntheticDataWorkerConfiguration"],
                             static_file(classes, elements, "syn_configuration"))
    assert [(c.index, c.column_type.primitive_type, c.column_type.nullable, c.mask.mask_type)
            for c in config.columns] == [(0, 1, False, 7), (3, 2, True, 1)]
    assert config.output_original_data_statistics
    assert config.epsilon == 1.5
    t = task(classes, elements, "syn_container")
    assert list(t.command) == ["generate-synth-data"]
    assert mounts(t) == [("config", "syn_configuration"), ("input", "users_validation")]


def test_matching(classes, elements):
    config = json.loads(static_file(classes, elements, "matched_matching_config"))
    assert list(config) == ["query", "round", "epsilon", "sensitivity", "dependency_paths"]
    assert config["dependency_paths"] == ["Users", "Crm"]
    assert (config["round"], config["epsilon"], config["sensitivity"]) == (100, 1, 10)
    with open(os.path.join(SOURCE_DIR, "tamric", "templates", "data_science", "shared", "match.py"), "rb") as f:
        assert static_file(classes, elements, "matched_script") == f.read()
    match = task(classes, elements, "matched_match_node")
    assert mounts(match) == [("Users", "users_validation"), ("Crm", "crm"),
                             ("matching_node_config.json", "matched_matching_config"),
                             ("match.py", "matched_script")]
    assert len(static_file(classes, elements, "matched_match_filter_script")) == 148
    node = elements["matched_match_filter_node"].compute_node
    assert node.node_name == "Matched"
    assert list(node.branch.dependencies) == ["matched_match_node", "matched_match_filter_script"]


def test_s3_sinks(classes, elements):
    aws = branch(elements, "aws")
    assert list(aws.dependencies) == ["creds", "matched_match_node"]
    config = parse_delimited(classes["S3SinkWorkerConfiguration"], aws.config)
    assert (config.endpoint, config.region, config.provider) == ("https://s3.example.com", "eu-central-1", 0)
    assert config.user_credentials.dependency == "creds"
    [upload] = config.uploads
    assert upload.dependency == "matched_match_node"
    assert upload.zip.WhichOneof("selection") == "all_files"
    gcs = parse_delimited(classes["S3SinkWorkerConfiguration"], branch(elements, "gcs").config)
    assert (gcs.region, gcs.provider) == ("", 1)
    assert list(branch(elements, "gcs").dependencies) == ["creds", "users_validation"]


def test_analyst_permissions_name_the_user_facing_nodes(elements):
    analyst = elements["participant_analyst@example.com"].user_permission
    executed = [p.execute_compute_permission.compute_node_id for p in analyst.permissions
                if p.WhichOneof("permission") == "execute_compute_permission"]
    assert executed == ["model_container", "rmodel_container", "syn_container",
                        "matched_match_filter_node", "aws", "gcs"]
