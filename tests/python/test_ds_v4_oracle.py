"""Compiled v4 to v16 data science rooms read with python3-protobuf: the room,
its commits and every worker configuration inside them parse, and the values
that matter to the enclave are where the compiler put them."""

import hashlib
import json
import os
import subprocess

import pytest

import _tamric_py as m
import proto_api
from proto_api import parse_delimited

SOURCE_DIR = os.environ.get(
    "TAMRIC_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_DIR = os.environ.get(
    "TAMRIC_BUILD_DIR", os.path.join(SOURCE_DIR, "build", "release"))
TOOL = os.path.join(BUILD_DIR, "tools", "ds_v4_rooms")
FIXTURES = os.path.join(SOURCE_DIR, "tests", "fixtures", "data_science")


@pytest.fixture(scope="module")
def classes():
    return proto_api.classes()


def compile_room(version, name, folder=None):
    folder = folder or {"v4": "v4", "v5": "v4", "v8": "v8"}.get(version, "v6")
    result = subprocess.run([TOOL, version, os.path.join(FIXTURES, folder, name)],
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


def element_ids(elements):
    return [e.id for e in elements]


def test_static_v7_room(classes):
    room_bytes, commits = compile_room("v7", "static_room_v7.json")
    assert commits == []
    room = parse_delimited(classes["DataRoom"], room_bytes)
    assert room.governance_protocol.WhichOneof("policy") == "static_data_room_policy"
    elements = room.initial_configuration.elements
    ids = element_ids(elements)
    assert check_worker_configurations(classes, elements) > 5
    # Version 7 validates tables into CSV and keeps the validation log.
    assert "users_validation_log" in ids
    # Everything outside the table sub-graphs is what version 6 compiles.
    v6_bytes, _ = compile_room("v6", "static_room_v7.json")
    v6_elements = parse_delimited(classes["DataRoom"], v6_bytes).initial_configuration.elements
    outside = [e for e in elements if not e.id.startswith(("users_validation", "__validation"))]
    v6_outside = [e for e in v6_elements if not e.id.startswith(("users_validation", "__validation"))]
    assert [e.SerializeToString() for e in outside] == [e.SerializeToString() for e in v6_outside]
    # Every message re-encodes to the bytes we wrote.
    assert room.SerializeToString() == room_bytes[len(room_bytes) - room.ByteSize():]


def test_interactive_v6_room(classes):
    room_bytes, commits = compile_room("v6", "interactive_room_v6.json")
    room = parse_delimited(classes["DataRoom"], room_bytes)
    assert room.governance_protocol.WhichOneof("policy") == "affected_data_owners_approve_policy"
    assert len(commits) == 3
    decoded = [parse_delimited(classes["ConfigurationCommit"], data) for data in commits]
    initial_pin = hashlib.sha256(bytes.fromhex("00112233")).digest()
    body = decoded[0].SerializeToString()
    after_first = hashlib.sha256(bytes.fromhex("00112233") + hashlib.sha256(body).digest()).digest()
    assert [c.data_room_history_pin for c in decoded] == [initial_pin, after_first, initial_pin]
    modifications = []
    for commit in decoded:
        kinds = [m.WhichOneof("modification") for m in commit.modifications]
        assert kinds == sorted(kinds)  # additions before changes
        elements = [getattr(m, m.WhichOneof("modification")).element for m in commit.modifications]
        check_worker_configurations(classes, elements)
        modifications.append([(k[0], e.id) for k, e in zip(kinds, elements)])
    # The stale third commit: late@ joined after its state and comes anew.
    assert modifications[2] == [("a", "stale_count"), ("a", "participant_late@example.com"),
                                ("c", "participant_analyst@example.com")]


# The worker configuration each node of the every-kind room is read as.
IO_CONFIGURATIONS = {
    "sink": "S3SinkWorkerConfiguration",
    "import": "ObjectStorageImportWorkerConfiguration",
    "export": "S3SinkWorkerConfiguration",
    "export_all": "S3SinkWorkerConfiguration",
    "store": "DatasetSinkWorkerConfiguration",
}


def io_configurations(classes, elements):
    """The configurations of the nodes on the "io" enclave, each re-encoded
    byte for byte by python3-protobuf."""
    out = {}
    for element in elements:
        node = element.compute_node
        if element.WhichOneof("element") != "compute_node" or node.WhichOneof("node") != "branch":
            continue
        if node.branch.attestation_specification_id != "io":
            continue
        assert node.branch.output_format == 0  # Raw
        message = parse_delimited(classes[IO_CONFIGURATIONS[element.id]], node.branch.config)
        assert proto_api.strip_length(node.branch.config) == message.SerializeToString()
        out[element.id] = (message, list(node.branch.dependencies))
    return out


@pytest.mark.parametrize("version", ["v6", "v7"])
def test_every_v6_kind(classes, version):
    room_bytes, commits = compile_room(version, "every_kind_room_v6.json")
    room = parse_delimited(classes["DataRoom"], room_bytes)
    elements = room.initial_configuration.elements
    by_id = {e.id: e for e in elements}
    configurations = io_configurations(classes, elements)
    assert sorted(configurations) == ["export", "import", "sink", "store"]

    peek = by_id["peek"].compute_node
    assert peek.node_name == "Peek"
    assert peek.airlock.quota_bytes == 4096
    assert peek.airlock.airlocked_dependency == "model_container"

    imported, dependencies = configurations["import"]
    assert dependencies == ["credentials"]
    assert (imported.location.bucket, imported.location.region, imported.location.object_key) == \
        ("inbound-bucket", "eu-west-1", "in/data.csv")
    assert imported.credentials_dependency == "credentials"
    assert imported.provider == 0  # AWS, not written: parse_delimited re-encodes the bytes

    exported, dependencies = configurations["export"]
    assert dependencies == ["credentials", "match_match_node"]
    assert exported.endpoint == "https://outbound.bucket.s3.eu-central-1.amazonaws.com"
    assert exported.region == "eu-central-1"
    assert exported.user_credentials.dependency == "credentials"
    [upload] = exported.uploads
    assert upload.dependency == "match_match_node"
    assert (upload.zip.single_file.object_key, upload.zip.single_file.file_name) == ("out/result.csv", "results.csv")

    stored, dependencies = configurations["store"]
    assert dependencies == ["key", "model_container"]
    [data] = stored.inputs
    assert (data.dependency, data.dataset_name) == ("model_container", "Scores")
    assert [(f.path, f.HasField("dataset_name")) for f in data.zip.files.files] == \
        [("scores.csv", False), ("more.csv", False)]
    assert stored.encryption_key_dependency == "key"
    assert stored.dataset_import_id == "import-7"
    assert stored.is_key_hex_encoded

    # The commit adds an export of all files of a table leaf, and its analysts.
    [commit_bytes] = commits
    commit = parse_delimited(classes["ConfigurationCommit"], commit_bytes)
    added = [m.add.element for m in commit.modifications if m.WhichOneof("modification") == "add"]
    assert [e.id for e in added] == ["export_all", "participant_late@example.com"]
    exported, dependencies = io_configurations(classes, added[:1])["export_all"]
    assert dependencies == ["users_validation", "users_validation_check",
                            "users_validation", "users_validation_check"]
    assert exported.uploads[0].zip.WhichOneof("selection") == "all_files"
    late = added[1].user_permission
    assert [p.WhichOneof("permission") for p in late.permissions][-2:] == \
        ["execute_compute_permission", "retrieve_compute_result_permission"]
    assert late.permissions[-1].retrieve_compute_result_permission.compute_node_id == "export_all"


def test_every_v6_kind_is_the_same_in_v7_outside_tables(classes):
    rooms = [parse_delimited(classes["DataRoom"], compile_room(v, "every_kind_room_v6.json")[0])
             for v in ("v6", "v7")]
    outside = [[e.SerializeToString() for e in r.initial_configuration.elements
                if not e.id.startswith(("users_validation", "__validation"))] for r in rooms]
    assert outside[0] == outside[1]


# The worker configuration of every branch by its enclave specification.
V8_WORKERS = {
    "static": "StaticContentConfiguration",
    "python": "ContainerWorkerConfiguration",
    "sqlite": "ContainerWorkerConfiguration",
    "synth": "ContainerWorkerConfiguration",
    "sql": "SqlWorkerConfiguration",
}
V8_PROTOCOLS = {"static": 1, "python": 2, "sql": 3, "sqlite": 4, "synth": 5, "io": 6}


def check_every_branch(classes, elements):
    """Every branch's configuration decodes and re-encodes byte for byte, on
    the protocol of its own enclave specification; returns the validation
    commands by element id."""
    commands = {}
    for element in elements:
        if element.WhichOneof("element") != "compute_node":
            continue
        node = element.compute_node
        if node.WhichOneof("node") != "branch":
            continue
        branch = node.branch
        worker = branch.attestation_specification_id
        assert branch.protocol.version == V8_PROTOCOLS[worker], element.id
        name = IO_CONFIGURATIONS[element.id] if worker == "io" else V8_WORKERS[worker]
        message = parse_delimited(classes[name], branch.config)
        if name == "StaticContentConfiguration" and element.id.endswith("_configuration") and \
                element.id != "synthetic_configuration":
            parse_delimited(classes["SqlWorkerConfiguration"], message.content.content)
        if element.id.endswith("_validation") and name == "ContainerWorkerConfiguration":
            commands[element.id] = list(message.task.command)
    return commands


def test_static_v8_room_of_every_kind(classes):
    room_bytes, commits = compile_room("v8", "every_kind_room_v8.json")
    assert commits == []
    room = parse_delimited(classes["DataRoom"], room_bytes)
    elements = room.initial_configuration.elements
    commands = check_every_branch(classes, elements)
    # The room forces Spark; "dropInvalidRows" is not read.
    assert list(commands) == ["users_validation"]
    assert commands["users_validation"][-1] == "--force-spark"
    # Outside the table sub-graph version 8 compiles what version 7 does.
    v7 = parse_delimited(classes["DataRoom"], compile_room("v7", "every_kind_room_v8.json", "v8")[0])
    def outside(elements):
        return [e.SerializeToString() for e in elements
                if not e.id.startswith(("users_validation", "__validation"))]
    assert outside(elements) == outside(v7.initial_configuration.elements)


def test_interactive_v8_room(classes):
    room_bytes, commits = compile_room("v8", "interactive_room_v8.json")
    room = parse_delimited(classes["DataRoom"], room_bytes)
    assert room.governance_protocol.WhichOneof("policy") == "affected_data_owners_approve_policy"
    commands = check_every_branch(classes, room.initial_configuration.elements)
    assert commands["users_validation"][-1] == "--force-spark"
    decoded = [parse_delimited(classes["ConfigurationCommit"], data) for data in commits]
    assert len(decoded) == 4
    initial_pin = hashlib.sha256(bytes.fromhex("00112233")).digest()
    assert [c.data_room_history_pin == initial_pin for c in decoded] == [True, False, True, True]
    # The last commit adds a table leaf on the initial state: never forced.
    added = [m.add.element for m in decoded[3].modifications if m.WhichOneof("modification") == "add"]
    commands = check_every_branch(classes, added)
    assert list(commands) == ["visits_validation"]
    assert "--force-spark" not in commands["visits_validation"]


# The worker configuration of each connector node of the v9 fixture.
V9_CONNECTORS = {
    "sink": "S3SinkWorkerConfiguration",
    "import": "ObjectStorageImportWorkerConfiguration",
    "import_gcs": "ObjectStorageImportWorkerConfiguration",
    "import_azure": "ConnectorWorkerConfiguration",
    "export": "S3SinkWorkerConfiguration",
    "export_gcs": "S3SinkWorkerConfiguration",
    "export_azure": "ConnectorWorkerConfiguration",
    "store": "DatasetSinkWorkerConfiguration",
}


def test_v9_nodes_of_every_kind(classes):
    """The v9 node compiler over a room of every kind, environments and the
    three stores included: each element and worker configuration decodes and
    re-encodes byte for byte."""
    result = subprocess.run([TOOL, "v9-nodes", os.path.join(FIXTURES, "v9", "every_kind_nodes_v9.json")],
                            capture_output=True, check=True)
    elements = []
    for line in result.stdout.decode().splitlines():
        kind, hex_text = line.split(" ")
        assert kind == "element"
        elements.append(parse_delimited(classes["ConfigurationElement"], bytes.fromhex(hex_text)))
    by_id = {e.id: e for e in elements}
    configurations = {}
    for element in elements:
        if element.WhichOneof("element") != "compute_node":
            continue
        node = element.compute_node
        if node.WhichOneof("node") != "branch":
            continue
        branch = node.branch
        worker = branch.attestation_specification_id
        assert branch.protocol.version == V8_PROTOCOLS[worker], element.id
        name = V9_CONNECTORS[element.id] if worker == "io" else V8_WORKERS[worker]
        configurations[element.id] = (parse_delimited(classes[name], branch.config), list(branch.dependencies))

    # The environment and the program that runs in it.
    assert [i for i in by_id if i.startswith("env_")] == [
        "env_env_creation_script", "env_env_requirements", "env_env_create", "env_env_report",
        "env_env_activation_script"]
    task, dependencies = configurations["model_container"]
    assert list(task.task.command) == ["bash", "/input/env_activation.sh", "/input/script.py"]
    assert dependencies[-3:] == ["model_main_script_wrapped", "env_env_create", "env_env_activation_script"]

    imported, dependencies = configurations["import_gcs"]
    assert dependencies == ["credentials"]
    assert (imported.location.bucket, imported.location.region, imported.provider) == ("inbound_bucket", "", 1)
    azure, dependencies = configurations["import_azure"]
    assert azure.WhichOneof("direction") == "import" and azure.credentials_dependency == "credentials"

    exported, dependencies = configurations["export"]
    # An S3 export of one file lists the exported node once.
    assert dependencies == ["credentials", "match_match_node"]
    assert exported.user_credentials.dependency == "credentials"
    exported, dependencies = configurations["export_gcs"]
    assert dependencies == ["users_validation", "users_validation_check"]
    assert exported.endpoint == "https://outbound_bucket.storage.googleapis.com"
    assert exported.provider == 1 and exported.HasField("managed_credentials")
    assert exported.uploads[0].zip.WhichOneof("selection") == "all_files"
    azure, dependencies = configurations["export_azure"]
    assert dependencies == ["credentials", "model_container"]
    assert azure.export.azure.zip.single_file.file_name == "scores.csv"


def v9_branches(classes, elements, tables_on_python=False):
    """Each branch's configuration, decoded as its worker's message (and
    re-encoded byte for byte), by element id. With tables_on_python the
    validation sub-graphs run wholly on the python specification's
    protocol."""
    configurations = {}
    for element in elements:
        if element.WhichOneof("element") != "compute_node" or element.compute_node.WhichOneof("node") != "branch":
            continue
        branch = element.compute_node.branch
        worker = branch.attestation_specification_id
        in_table = element.id.startswith(("users_validation", "__validation"))
        protocol = V8_PROTOCOLS["python" if tables_on_python and in_table else worker]
        assert branch.protocol.version == protocol, element.id
        name = V9_CONNECTORS[element.id] if worker == "io" else V8_WORKERS[worker]
        configurations[element.id] = parse_delimited(classes[name], branch.config)
    return configurations


def grants(element):
    """(kind, id) per permission of a participant's element."""
    out = []
    for permission in element.user_permission.permissions:
        kind = permission.WhichOneof("permission")
        value = getattr(permission, kind)
        ids = [getattr(value, f.name) for f in value.DESCRIPTOR.fields]
        out.append((kind.replace("_permission", ""), ids[0] if ids else None))
    return out


def test_v9_room_of_every_kind(classes):
    """The whole v9 room of every node kind: the node elements are those of
    the node compiler, and the participants follow them."""
    room_bytes, commits = compile_room("v9", "every_kind_nodes_v9.json", "v9")
    assert commits == []
    room = parse_delimited(classes["DataRoom"], room_bytes)
    elements = room.initial_configuration.elements
    nodes = subprocess.run([TOOL, "v9-nodes", os.path.join(FIXTURES, "v9", "every_kind_nodes_v9.json")],
                           capture_output=True, check=True).stdout.decode().splitlines()
    assert [e.SerializeToString() for e in elements[:len(nodes)]] == \
        [proto_api.strip_length(bytes.fromhex(line.split(" ")[1])) for line in nodes]
    assert len(v9_branches(classes, elements)) > 20
    by_id = {e.id: e for e in elements}
    # The owner's table grants its validation right after its own.
    owner = grants(by_id["participant_owner@example.com"])
    owner = owner[owner.index(("leaf_crud", "users_leaf")):]
    assert owner[:7] == [("leaf_crud", "users_leaf"), ("execute_compute", "users_validation"),
                         ("retrieve_compute_result", "users_validation"),
                         ("retrieve_compute_result", "users_validation_check"),
                         ("execute_compute", "users_validation_check"),
                         ("retrieve_compute_result", "users_validation_report"),
                         ("execute_compute", "users_validation_report")]
    assert owner[7] == ("leaf_crud", "credentials")


def test_interactive_v9_room(classes):
    room_bytes, commits = compile_room("v9", "interactive_room_v9.json", "v9")
    room = parse_delimited(classes["DataRoom"], room_bytes)
    assert room.governance_protocol.WhichOneof("policy") == "affected_data_owners_approve_policy"
    elements = room.initial_configuration.elements
    configurations = v9_branches(classes, elements)
    assert configurations["users_validation"].task.command[-1] == "--force-spark"
    analyst = grants({e.id: e for e in elements}["participant_analyst@example.com"])
    assert ("execute_compute", "env_env_report") in analyst and ("retrieve_compute_result", "env_env_report") in analyst
    decoded = [parse_delimited(classes["ConfigurationCommit"], data) for data in commits]
    assert len(decoded) == 3
    initial_pin = hashlib.sha256(bytes.fromhex("00112233")).digest()
    assert [c.data_room_history_pin == initial_pin for c in decoded] == [True, False, True]
    for commit in decoded:
        changed = [getattr(m, m.WhichOneof("modification")).element for m in commit.modifications]
        v9_branches(classes, changed)
    # The stale commit adds a table leaf, never forced, and a participant
    # that joined later afresh.
    added = [m.add.element for m in decoded[2].modifications if m.WhichOneof("modification") == "add"]
    assert "--force-spark" not in v9_branches(classes, added)["visits_validation"].task.command
    assert "participant_new@example.com" in [e.id for e in added]


@pytest.mark.parametrize("version", ["v10", "v11", "v12", "v13"])
def test_v10_to_v13_rooms_of_every_kind(classes, version):
    """Versions 10 to 13 over the v9 kinds: every element decodes; version
    10 gives version 9's bytes, versions 11 to 13 differ only in the table's
    validation sub-graph, and from each other only in the validation
    package their environment installs."""
    name = "every_kind_room_%s.json" % version
    room_bytes, commits = compile_room(version, name, version)
    assert commits == []
    room = parse_delimited(classes["DataRoom"], room_bytes)
    elements = room.initial_configuration.elements
    V9_CONNECTORS["export_raw"] = "S3SinkWorkerConfiguration"
    configurations = v9_branches(classes, elements, tables_on_python=version != "v10")
    v9_bytes = compile_room("v9", name, version)[0]
    def outside(elements):
        return [e.SerializeToString() for e in elements if not e.id.startswith(("users_validation", "__validation"))]
    v9_elements = parse_delimited(classes["DataRoom"], v9_bytes).initial_configuration.elements
    if version == "v10":
        assert room_bytes == v9_bytes
    else:
        assert room_bytes != v9_bytes
        assert outside(elements) == outside(v9_elements)
    # An SQLite node over a raw leaf: run-sql-worker on the leaf's name.
    task = configurations["notes_sql_container"].task
    assert list(task.command) == ["run-sql-worker", "--input", "Key", "--config", "NotesSql_configuration"]
    assert [(m.path, m.dependency) for m in task.mount_points] == [
        ("Key", "key"), ("NotesSql_configuration", "notes_sql_configuration")]
    by_id = {e.id: e for e in elements}
    assert list(by_id["notes_sql_container"].compute_node.branch.dependencies) == ["key", "notes_sql_configuration"]
    # A raw S3 export of a table lists the table's ids twice.
    assert list(by_id["export_raw"].compute_node.branch.dependencies) == [
        "credentials", "users_validation", "users_validation_check", "users_validation", "users_validation_check"]
    if version != "v10":
        requirements = {"v11": b"pv_validation==0.1.2\n", "v12": b"pv_validation==0.1.3",
                        "v13": b"pv_validation==0.1.4"}[version]
        environment = configurations["__validation_python_env_env_requirements"]
        assert environment.content.content == requirements
        v11_elements = parse_delimited(classes["DataRoom"], compile_room("v11", name, version)[0]).initial_configuration.elements
        assert [e.id for e in elements] == [e.id for e in v11_elements]
        assert [e.SerializeToString() for e in elements if e.id != "__validation_python_env_env_requirements"] == \
            [e.SerializeToString() for e in v11_elements if e.id != "__validation_python_env_env_requirements"]


# --- versions 14 to 16 ------------------------------------------------------------------
# Compiled through _tamric_py: the module hands out the same length-delimited
# encodings as the tool.

NEWEST = ["v14", "v15", "v16"]
REQUIREMENTS = {"v14": b"pv_validation==0.1.7\n", "v15": b"pv_validation==0.1.8\n", "v16": b"pv_validation==0.2.1\n"}


def compiled(version, room):
    return m.compile_data_science_data_room(json.dumps({version: room}))


def newest_fixture(version):
    with open(os.path.join(FIXTURES, version, "every_kind_room_%s.json" % version), encoding="utf-8") as f:
        return json.load(f)


def outside_tables(elements, tables=("users",), also=()):
    """The encodings of the elements outside the tables' validation
    sub-graphs (and outside `also`), in order."""
    prefixes = tuple(t + "_validation" for t in tables) + ("__validation",)
    return [e.SerializeToString() for e in elements if not e.id.startswith(prefixes) and e.id not in also]


@pytest.mark.parametrize("version", NEWEST)
def test_v14_to_v16_rooms_of_every_kind(classes, version):
    """Every element decodes on the protocol of its own specification (the
    table's static files on the static one); outside the table's sub-graph
    and the one-file dataset sink the elements are version 9's; the table
    drops invalid rows; the versions differ only in the validation package."""
    room = newest_fixture(version)
    out = compiled(version, room)
    assert out.commits == []
    elements = parse_delimited(classes["DataRoom"], out.data_room).initial_configuration.elements
    V9_CONNECTORS.update(export_raw="S3SinkWorkerConfiguration", store_one="DatasetSinkWorkerConfiguration")
    configurations = v9_branches(classes, elements)
    ids = [e.id for e in elements]
    by_id = dict(zip(ids, elements))
    # The table leaf: its data element first, then its sub-graph.
    assert ids.index("users_leaf") < ids.index("users_validation")
    assert by_id["users_leaf"].compute_node.node_name == "Users_leaf"
    assert by_id["users_leaf"].compute_node.leaf.is_required
    args = configurations["users_validation_args"].content.content
    assert json.loads(args) == {"should_write_parquet": False, "force_spark_validation": True,
                                "should_drop_invalid_rows": True}
    assert configurations["__validation_python_env_env_requirements"].content.content == REQUIREMENTS[version]
    # One file of a zip output is stored under the data set's name; two are not named.
    [one] = configurations["store_one"].inputs
    assert [(f.path, f.dataset_name, f.HasField("dataset_name")) for f in one.zip.files.files] == \
        [("scores.csv", "Scores", True)]
    [two] = configurations["store"].inputs
    assert [(f.path, f.HasField("dataset_name")) for f in two.zip.files.files] == \
        [("scores.csv", False), ("more.csv", False)]
    # Version 9 keeps the rows and names no file; the rest is the same.
    for node in room["static"]["nodes"]:
        if "leaf" in node["kind"] and "table" in node["kind"]["leaf"]["kind"]:
            node["kind"]["leaf"]["kind"]["table"]["validationNode"]["dropInvalidRows"] = False
    v9 = parse_delimited(classes["DataRoom"], compiled("v9", room).data_room).initial_configuration.elements
    assert outside_tables(elements, also={"store_one"}) == outside_tables(v9, also={"store_one"})
    # Each version's text in its place: otherwise the same bytes.
    newest = compiled("v16", newest_fixture(version)).data_room
    assert out.data_room.replace(REQUIREMENTS[version], REQUIREMENTS["v16"]) == newest


# Nodes of the equality table: small builders over the v9 node model.
def raw_leaf(node_id):
    return {"id": node_id, "name": node_id.upper(), "kind": {"leaf": {"isRequired": False, "kind": {"raw": {}}}}}


def table_leaf(node_id, static="static", python="python", **validation_node):
    validation = {"staticContentSpecificationId": static, "pythonSpecificationId": python,
                  "validation": {"allowEmpty": False}, **validation_node}
    return {"id": node_id, "name": node_id.upper(), "kind": {"leaf": {"isRequired": True, "kind": {"table": {
        "columns": [{"name": "email", "dataFormat": {"isNullable": False, "dataType": "string"},
                     "validation": {"formatType": "EMAIL", "allowNull": False}}],
        "validationNode": validation}}}}}


def computation(node_id, kind, payload, name=None):
    return {"id": node_id, "name": name or node_id.upper(), "kind": {"computation": {"kind": {kind: payload}}}}


def sql(node_id, *over, privacy=None, spec="sql"):
    return computation(node_id, "sql", {"specificationId": spec, "statement": "SELECT 1", "privacyFilter": privacy,
                                        "dependencies": [{"tableName": "t_" + o, "nodeId": o} for o in over]})


def sqlite(node_id, *over):
    return computation(node_id, "sqlite", {
        "staticContentSpecificationId": "static", "sqliteSpecificationId": "sqlite", "statement": "SELECT 1",
        "dependencies": [{"tableName": "users", "nodeId": o} for o in over],
        "enableLogsOnError": True, "enableLogsOnSuccess": False})


def script(node_id, *over, language=None, scripts=(), spec="python", **extra):
    return computation(node_id, "scripting", {
        "staticContentSpecificationId": "static", "scriptingSpecificationId": spec,
        "scriptingLanguage": language or {"python": {"customVirtualEnvironmentId": None}}, "output": "/elsewhere",
        "mainScript": {"name": "main", "content": "print(1)\n"},
        "additionalScripts": [{"name": s, "content": "x = 1\n"} for s in scripts], "dependencies": list(over),
        "enableLogsOnError": False, "enableLogsOnSuccess": True, **extra})


def synthetic(node_id, over, masked=True, spec="synth", epsilon=1.0, statistics=False):
    columns = [{"index": 0, "name": "email", "shouldMaskColumn": masked,
                "dataFormat": {"isNullable": False, "dataType": "string"}, "maskType": "email"},
               {"index": 1, "name": "amount", "shouldMaskColumn": masked,
                "dataFormat": {"isNullable": True, "dataType": "float"}, "maskType": "iban"}]
    return computation(node_id, "syntheticData", {
        "staticContentSpecificationId": "static", "synthSpecificationId": spec, "columns": columns,
        "dependency": over, "outputOriginalDataStatistics": statistics, "epsilon": epsilon,
        "enableLogsOnError": False, "enableLogsOnSuccess": False})


def s3_sink(node_id, credentials, upload, **members):
    payload = {"specificationId": "io", "endpoint": "https://s3.example", "region": "eu-west-1",
               "credentialsDependencyId": credentials, "uploadDependencyId": upload, "s3Provider": "Aws"}
    payload.update(members)
    return computation(node_id, "s3Sink", {k: v for k, v in payload.items() if v is not None})


def match(node_id, *over, spec="python", query_round=10):
    config = json.dumps({"query": {"==": [{"var": "a.email"}, {"var": "b.email"}]}, "round": query_round,
                         "epsilon": 1.0, "sensitivity": 1})
    return computation(node_id, "match", {
        "staticContentSpecificationId": "static", "specificationId": spec, "output": "/output",
        "dependencies": list(over), "config": config, "enableLogsOnError": True, "enableLogsOnSuccess": True})


def export(node_id, kind, credentials, over, export_type, spec="io", bucket="outbound.bucket"):
    location = {"aws": {"objectKey": "out/x", "bucket": bucket, "region": "eu-central-1"},
                "aws_no_key": {"objectKey": None, "bucket": bucket, "region": "eu-central-1"},
                "aws_no_region": {"objectKey": "out/x", "bucket": bucket, "region": ""},
                "gcs": {"objectKey": "out/x", "bucket": bucket},
                "gcs_no_key": {"objectKey": None, "bucket": bucket}, "azure": []}[kind]
    kind = kind.split("_")[0]
    return computation(node_id, "exportConnector", {
        "kind": {kind: location},
        "credentialsDependency": credentials if credentials == "vavirudDsp" else {"user": credentials},
        "specificationId": spec, "dependency": {"name": over, "exportType": export_type}})


def dataset_sink(node_id, over, key, data_type, import_id="import-7", hex_key=True):
    return computation(node_id, "datasetSink", {
        "input": {"dependency": over, "datasetName": "Scores", "inputDataType": data_type},
        "encryptionKeyDependency": {"dependency": key, "isKeyHexEncoded": hex_key},
        "specificationId": "io", "datasetImportId": import_id})


def environment(node_id, static="static", scripting="python"):
    return computation(node_id, "environment", {"kind": {"python": {
        "staticContentSpecificationId": static, "scriptingSpecificationId": scripting,
        "requirementsTxtContent": "pandas\n"}}})


def import_aws(node_id, credentials):
    return computation(node_id, "importConnector", {
        "kind": {"aws": {"objectKey": "in/x", "bucket": "inbound-bucket", "region": "eu-west-1"}},
        "credentialsDependency": credentials, "specificationId": "io"})


def person(user, *grants):
    kinds = {"o": "dataOwner", "a": "analyst"}
    return {"user": user, "permissions": [{"manager": {}} if g == "manager" else {kinds[g[0]]: {"nodeId": g[2:]}}
                                          for g in grants]}


SPECIFICATIONS = [("static", 1), ("python", 2), ("sql", 3), ("sqlite", 4), ("synth", 5), ("io", 6)]
T, K, C = table_leaf("t"), raw_leaf("k"), raw_leaf("c")
ZIP_ONE = {"zip": {"files": ["scores.csv"]}}

# Rooms whose nodes compile in versions 14 to 16 as in version 9 (outside the
# tables' validation sub-graphs): (case, nodes, participants, the failure or
# None, specifications when not all).
SAME_AS_V9 = [
    ("raw leaf, one element", [K], [], None, None),
    ("one node id twice", [K, dict(K, name="K2"), sql("q", "k")], [person("o@x", "o:k")], None, None),
    ("table leaf", [T], [], None, None),
    ("no specifications: a SQL node", [K, sql("q", "k")], [], "No enclave specification found for 'sql'", []),
    ("SQL over a table leaf", [T, sql("q", "t")], [], None, None),
    ("SQL over SQL and SQLite", [K, sql("a", "k"), sqlite("b", "k"), sql("q", "a", "b")], [], None, None),
    ("SQL without and with a zero privacy filter",
     [K, sql("q", "k"), sql("z", "k", privacy={"minimumRowsCount": 0})], [], None, None),
    ("SQL with a negative privacy filter", [K, sql("q", "k", privacy={"minimumRowsCount": -1})], [],
     "Invalid minimumRowsCount '-1': it cannot be negative", None),
    ("SQL and SQLite without dependencies", [sql("q"), sqlite("l")], [], None, None),
    ("SQLite over a table leaf", [T, sqlite("l", "t")], [], None, None),
    ("preview with no quota", [K, sql("q", "k"), computation("p", "preview", {"dependency": "q", "quotaBytes": 0})],
     [], None, None),
    ("post", [K, computation("p", "post", {"specificationId": "sql", "dependency": "k", "useMockBackend": True})],
     [], "Post computation nodes no longer supported", None),
    ("Python script alone", [script("s")], [], None, None),
    ("R script with two additional scripts", [script("s", language="r", scripts=("a.py", "b.py"))], [],
     None, None),
    ("script over a table leaf, listed twice", [T, script("s", "t", "t")], [], None, None),
    ("script in an environment that does not exist",
     [script("s", language={"python": {"customVirtualEnvironmentId": "nowhere"}})], [], None, None),
    ("script with zero memory and ratio",
     [script("s", minimumContainerMemorySize=0, extraChunkCacheSizeToAvailableMemoryRatio=0.0)], [], None, None),
    ("script without its specification", [K, script("s", "k", spec="gone")], [],
     "No enclave specification found for 'gone'", None),
    ("script over a missing node", [script("s", "gone")], [], "Node not found", None),
    ("script file name unusable", [script("s", scripts=("../x",))], [],
     "Invalid name '../x': it cannot be used as a file name", None),
    ("script over a leaf whose name is no file name", [dict(K, name=".."), script("s", "k")], [],
     "Invalid name '..': it cannot be used as a file name", None),
    ("synthetic data over a table leaf", [T, synthetic("y", "t")], [], None, None),
    ("synthetic data, nothing masked, no epsilon", [K, synthetic("y", "k", masked=False, epsilon=0.0)], [],
     None, None),
    ("synthetic data: specification before dependency", [synthetic("y", "gone", spec="gone")], [],
     "No enclave specification found for 'gone'", None),
    ("S3 sink on GCS without region", [C, K, s3_sink("s", "c", "k", s3Provider="Gcs", region="")], [], None, None),
    ("S3 sink on AWS without region", [C, K, s3_sink("s", "c", "k", region="")], [],
     "AWS S3Sink Computation requires region to be set", None),
    ("S3 sink without region and provider", [C, K, s3_sink("s", "c", "k", region=None, s3Provider=None)], [],
     "AWS S3Sink Computation requires region to be set", None),
    ("S3 sink: credentials looked up first", [s3_sink("s", "gone1", "gone2")], [], "No node found for 'gone1'", None),
    ("S3 sink of its credentials, no endpoint", [C, s3_sink("s", "c", "c", endpoint="")], [], None, None),
    ("S3 sink of a table leaf and of SQLite", [C, T, sqlite("l", "t"), s3_sink("s", "c", "t"),
                                               s3_sink("s2", "c", "l")], [], None, None),
    ("match without dependencies, round 7", [match("m", query_round=7)], [], None, None),
    ("match over a table leaf twice", [T, match("m", "t", "t")], [], None, None),
    ("match on an unknown specification", [K, match("m", "k", spec="gone")], [],
     "No enclave specification found for 'gone'", None),
    ("Azure export of all files with platform credentials",
     [K, export("e", "azure", "vavirudDsp", "k", {"zipAllFiles": []})], [],
     "Exporting multiple zip files to Azure is not supported", None),
    ("Azure export without its specification", [C, K, export("e", "azure", "c", "k", {"raw": []}, spec="gone")],
     [], "No enclave specification found for 'gone'", None),
    ("export: credentials looked up first", [export("e", "aws", "gone1", "gone2", {"raw": []})], [],
     "No node found for 'gone1'", None),
    ("export with platform credentials: the exported node first",
     [export("e", "aws", "vavirudDsp", "gone2", {"raw": []})], [], "No node found for 'gone2'", None),
    ("exports of every location", [C, K, T, sqlite("l", "k"),
                                   export("e1", "aws_no_key", "c", "t", {"zipAllFiles": []}),
                                   export("e2", "aws_no_region", "c", "k", {"raw": []}),
                                   export("e3", "gcs", "c", "t", {"raw": []}),
                                   export("e4", "aws", "vavirudDsp", "l", {"zipSingleFile": "a.csv"}),
                                   export("e5", "gcs_no_key", "vavirudDsp", "k", {"zipAllFiles": []})], [], None, None),
    ("export to an unsafe bucket", [C, K, export("e", "gcs_no_key", "c", "k", {"zipAllFiles": []}, bucket="a/b?")], [],
     "Invalid bucket name 'a/b?': it cannot be used in an endpoint address", None),
    ("dataset sinks of one key and input, of a table leaf",
     [K, T, dataset_sink("d1", "k", "k", {"raw": []}, import_id=None, hex_key=False),
      dataset_sink("d2", "t", "k", {"zip": {"all": []}}, import_id=""),
      dataset_sink("d3", "t", "k", {"zip": {"files": ["a.csv", "b.csv"]}})], [], None, None),
    ("dataset sink: the key first", [dataset_sink("d", "gone2", "gone1", {"raw": []})], [],
     "No node found for 'gone1'", None),
    ("environment", [environment("e")], [], None, None),
    ("environment without either specification", [environment("e", static="gone1", scripting="gone2")], [],
     "no enclave specification found for 'gone1'", None),
    ("participants of every grant",
     [K, T, environment("e"), match("m", "k"), import_aws("i", "k"), sql("q", "k")],
     [person("none@x"), person("o@x", "o:k", "o:t"), person("a@x", "a:k", "a:t", "a:e", "a:m", "a:i", "a:q"),
      person("m@x", "manager", "manager")], None, None),
    ("a data owner of a SQL node", [K, sql("q", "k")], [person("o@x", "o:q")], "No node found for 'q'", None),
]


def configuration_of(nodes, participants, specifications, **flags):
    configuration = {"id": "r", "title": "", "description": "", "participants": participants, "nodes": nodes,
                     "enableDevelopment": True, "enclaveRootCertificatePem": "pem",
                     "enclaveSpecifications": [{"id": i, "attestationProtoBase64": "AA==", "workerProtocol": p}
                                               for i, p in (SPECIFICATIONS if specifications is None
                                                            else specifications)],
                     "dcrSecretIdBase64": None, "enableServersideWasmValidation": False, "enableTestDatasets": False,
                     "enablePostWorker": True, "enableSqliteWorker": False, "enableSafePythonWorkerStacktrace": False,
                     "enableAllowEmptyFilesInValidation": False, "enableAirlock": False,
                     "enableForceSparkValidation": False}
    configuration.update(flags)
    return configuration


def compile_or_fail(version, room):
    try:
        return compiled(version, room)
    except OSError as error:
        return str(error)


@pytest.mark.parametrize("version", NEWEST)
@pytest.mark.parametrize("case,nodes,participants,failure,specifications", SAME_AS_V9, ids=[c[0] for c in SAME_AS_V9])
def test_v14_to_v16_kinds_compile_as_in_v9(classes, version, case, nodes, participants, failure, specifications):
    room = {"static": configuration_of(nodes, participants, specifications)}
    reference, got = compile_or_fail("v9", room), compile_or_fail(version, room)
    if failure is None:
        assert not isinstance(got, str), got
        tables = [n["id"] for n in nodes if "table" in n["kind"].get("leaf", {}).get("kind", {})]
        elements = [parse_delimited(classes["DataRoom"], r.data_room).initial_configuration.elements
                    for r in (reference, got)]
        assert outside_tables(elements[1], tables) == outside_tables(elements[0], tables)
        assert any(e.id == nodes[-1]["id"] or e.id.startswith(nodes[-1]["id"] + "_") for e in elements[1])
    else:
        assert got == reference == "Failed to compile: " + failure


def permission_kinds(element):
    return [p.WhichOneof("permission").replace("_permission", "") for p in element.user_permission.permissions]


@pytest.mark.parametrize("version", NEWEST)
def test_v14_to_v16_room_frames(classes, version):
    def decoded_as(version, configuration, interactive=False):
        room = {"interactive": {"initialConfiguration": configuration, "commits": [],
                                "enableAutomergeFeature": False}} if interactive else {"static": configuration}
        out = compiled(version, room)
        assert out.commits == []
        return parse_delimited(classes["DataRoom"], out.data_room)

    def decoded(configuration, interactive=False):
        return decoded_as(version, configuration, interactive)

    empty = decoded(configuration_of([], [], [], enclaveRootCertificatePem=""))
    assert empty == decoded_as("v16", configuration_of([], [], [], enclaveRootCertificatePem=""))
    assert [e.id for e in empty.initial_configuration.elements] == ["authentication_method"]
    assert empty.governance_protocol.WhichOneof("policy") == "static_data_room_policy"
    method = empty.initial_configuration.elements[0].authentication_method
    assert method.HasField("pv_pki") and method.pv_pki.root_certificate_pem == b""
    assert not method.HasField("dcr_secret")
    without = configuration_of([], [], [])
    del without["dcrSecretIdBase64"]
    assert decoded(without) == decoded(configuration_of([], [], []))
    method = decoded(configuration_of([], [], [], dcrSecretIdBase64="")).initial_configuration.elements[0]
    assert method.authentication_method.HasField("dcr_secret")
    assert method.authentication_method.dcr_secret.dcr_secret_id == b""

    # Interactive: the policy, and two more base grants before the roles.
    people = [person("o@x", "o:k"), person("m@x", "manager")]
    static = decoded(configuration_of([K], people, None))
    interactive = decoded(configuration_of([K], people, None), interactive=True)
    assert interactive.governance_protocol.WhichOneof("policy") == "affected_data_owners_approve_policy"
    pairs = list(zip(static.initial_configuration.elements, interactive.initial_configuration.elements))
    assert len(pairs) == len(interactive.initial_configuration.elements)
    for before, after in pairs:
        if before.id.startswith("participant_"):
            kinds = permission_kinds(before)
            at = kinds.index("execute_development_compute") + 1
            assert kinds[at - 2] == "read_auxiliary_state"
            assert permission_kinds(after) == kinds[:at] + ["generate_merge_signature",
                                                            "merge_configuration_commit"] + kinds[at:]
        else:
            assert before == after
    assert permission_kinds(static.initial_configuration.elements[-1])[-1] == "update_data_room_status"

    # One specification id twice: two elements, and the node sees the later protocol.
    twice = decoded(configuration_of([K, sql("q", "k")], [], [("sql", 3), ("sql", 9)]))
    elements = twice.initial_configuration.elements
    assert [e.id for e in elements] == ["sql", "sql", "k", "q", "authentication_method"]
    assert elements[3].compute_node.branch.protocol.version == 9


def modifications(classes, commit):
    decoded = parse_delimited(classes["ConfigurationCommit"], commit)
    return [(m.WhichOneof("modification"), getattr(m, m.WhichOneof("modification")).element)
            for m in decoded.modifications]


@pytest.mark.parametrize("version", NEWEST)
def test_v14_to_v16_commits(classes, version):
    room_id = "00112233"
    pin = hashlib.sha256(bytes.fromhex(room_id)).hexdigest()
    start = compiled(version, {"interactive": {
        "initialConfiguration": configuration_of([K, sql("q", "k")], [person("a@x", "a:q")], None),
        "commits": [], "enableAutomergeFeature": True}})

    def commit(node, analysts=(), specifications=(), **members):
        payload = {"id": "c1", "name": "first", "enclaveDataRoomId": room_id, "historyPin": pin,
                   "kind": {"addComputation": {"node": node, "analysts": list(analysts), "enclaveSpecifications": [
                       {"id": i, "attestationProtoBase64": "AA==", "workerProtocol": p} for i, p in specifications]}}}
        payload.update(members)
        return json.dumps({version: payload})

    def compile_commit(text, context=start.commit_context):
        return m.compile_data_science_commit(text, context)

    # No analysts, no specifications: the node's elements, each added.
    plain = compile_commit(commit(sql("s", "k")))
    assert [(kind, e.id) for kind, e in modifications(classes, plain.commit)] == [("add", "s")]
    # A repeated specification id is added again; a new analyst named twice
    # is added with one grant and changed with two; a known one is changed.
    out = compile_commit(commit(sql("s", "k", spec="sql"), ["n@x", "a@x", "n@x"], [("sql", 7)]))
    found = modifications(classes, out.commit)
    assert [(kind, e.id) for kind, e in found] == [
        ("add", "sql"), ("add", "s"), ("add", "participant_n@x"), ("change", "participant_a@x"),
        ("change", "participant_n@x")]
    assert found[1][1].compute_node.branch.protocol.version == 7
    assert permission_kinds(found[2][1])[-2:] == ["execute_compute", "retrieve_compute_result"]
    assert permission_kinds(found[4][1])[-4:] == ["execute_compute", "retrieve_compute_result"] * 2
    assert permission_kinds(found[3][1])[-4:] == ["execute_compute", "retrieve_compute_result"] * 2
    # A commit's table leaf never forces Spark, whatever the room says.
    forced = compiled(version, {"interactive": {
        "initialConfiguration": configuration_of([K], [], None, enableForceSparkValidation=True),
        "commits": [], "enableAutomergeFeature": True}})
    leaf = compile_commit(commit(table_leaf("t")), forced.commit_context)
    assert b'"force_spark_validation":false' in leaf.commit and REQUIREMENTS[version] in leaf.commit
    added = [e for kind, e in modifications(classes, leaf.commit)]
    assert added[0].id == "t_leaf" and len(v9_branches(classes, added)) > 5

    # One user listed twice: the latest state grants on top of the first
    # entry; an older state looks the user up in the room's index by user,
    # which keeps the later entry.
    twice = compiled(version, {"interactive": {
        "initialConfiguration": configuration_of([K, sql("q", "k")], [person("a@x", "a:q"), person("a@x", "o:k")],
                                                 None),
        "commits": [], "enableAutomergeFeature": True}})
    first = compile_commit(commit(sql("s", "k"), ["a@x"]), twice.commit_context)
    second = compile_commit(commit(sql("s2", "k"), ["a@x"], id="c2"), first.commit_context)
    changed = [[permission_kinds(e) for kind, e in modifications(classes, c.commit) if kind == "change"]
               for c in (first, second)]
    assert changed[0][0][-4:] == ["execute_compute", "retrieve_compute_result"] * 2
    assert "leaf_crud" not in changed[0][0]
    assert changed[1][0][-5:] == ["leaf_crud"] + ["execute_compute", "retrieve_compute_result"] * 2

    # Upper-case digits give the same commit; a bad room id is reported first.
    assert compile_commit(commit(sql("s", "k"), enclaveDataRoomId=room_id.upper(),
                                 historyPin=pin.upper())).commit == plain.commit
    for members, message in (
            ({"enclaveDataRoomId": "0g", "historyPin": "zz"},
             "Failed to decode enclave_data_room_id: Invalid character 'g' at position 1"),
            ({"historyPin": pin[:63]}, "Failed to decode history_pin: Odd number of digits"),
            ({"historyPin": pin[:62]}, "History pin does not refer to an existing history")):
        with pytest.raises(OSError) as info:
            compile_commit(commit(sql("s", "k"), **members))
        assert str(info.value) == "Failed to compile: " + message
    # Another room id names its own first state, and chains from its bytes.
    other = compile_commit(commit(sql("s", "k"), enclaveDataRoomId="aabb",
                                  historyPin=hashlib.sha256(b"\xaa\xbb").hexdigest()))
    assert parse_delimited(classes["ConfigurationCommit"], other.commit).data_room_id == b"\xaa\xbb"
    after = hashlib.sha256(b"\xaa\xbb" + hashlib.sha256(proto_api.strip_length(other.commit)).digest()).hexdigest()
    assert compile_commit(commit(sql("s2", "k"), id="c2", enclaveDataRoomId="aabb", historyPin=after),
                          other.commit_context).commit

    # Verification compares the modifications in order.
    decoded = parse_delimited(classes["ConfigurationCommit"], out.commit)
    decoded.modifications[0].CopyFrom(parse_delimited(classes["ConfigurationCommit"], out.commit).modifications[1])
    decoded.modifications[1].CopyFrom(parse_delimited(classes["ConfigurationCommit"], out.commit).modifications[0])
    swapped = proto_api.delimited(decoded)
    with pytest.raises(OSError) as info:
        m.verify_configuration_commit(swapped, out.high_level, start.commit_context)
    assert str(info.value).startswith("Failed to verify: Expected: ConfigurationCommit { ")
    assert m.verify_configuration_commit(out.commit, out.high_level, start.commit_context) == \
        out.high_level.decode()


@pytest.mark.parametrize("version", NEWEST)
def test_v14_to_v16_room_verification(classes, version):
    room = {"interactive": {"initialConfiguration": configuration_of([K, sql("q", "k")], [person("a@x", "a:q")], None),
                            "commits": [], "enableAutomergeFeature": True}}
    pin = hashlib.sha256(bytes.fromhex("00112233")).hexdigest()
    room["interactive"]["commits"] = [{"id": "c1", "name": "first", "enclaveDataRoomId": "00112233",
                                       "historyPin": pin, "kind": {"addComputation": {
                                           "node": sql("s", "k"), "analysts": ["a@x"], "enclaveSpecifications": []}}}]
    whole = compiled(version, room)
    assert json.loads(whole.high_level) == {version: room}
    assert m.verify_data_room(whole.data_room, whole.commits, whole.high_level) == whole.high_level.decode()

    def mismatch(data_room, commits, high_level=whole.high_level):
        with pytest.raises(OSError) as info:
            m.verify_data_room(data_room, commits, high_level)
        assert str(info.value).startswith("Failed to verify: Expected: (DataRoom {"), str(info.value)

    mismatch(whole.data_room, [])
    decoded = parse_delimited(classes["DataRoom"], whole.data_room)
    elements = list(decoded.initial_configuration.elements)
    del decoded.initial_configuration.elements[:]
    decoded.initial_configuration.elements.extend([elements[1], elements[0]] + elements[2:])
    mismatch(proto_api.delimited(decoded), whole.commits)
    decoded = parse_delimited(classes["DataRoom"], whole.data_room)
    decoded.ClearField("governance_protocol")
    mismatch(proto_api.delimited(decoded), whole.commits)
    static = compiled(version, {"static": room["interactive"]["initialConfiguration"]})
    mismatch(static.data_room, whole.commits, static.high_level)
    # A room that does not compile, whatever low-level room is given (the
    # module decodes the given bytes first: an empty message here).
    room["interactive"]["commits"][0]["historyPin"] = "00"
    for data_room in (whole.data_room, static.data_room, b"\x00"):
        with pytest.raises(OSError) as info:
            m.verify_data_room(data_room, whole.commits, json.dumps({version: room}).encode())
        assert str(info.value) == ("Failed to verify: encoding to encoded type failed: "
                                   "History pin does not refer to an existing history")
