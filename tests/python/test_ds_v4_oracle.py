"""Compiled v4 to v9 data science rooms read with python3-protobuf: the room,
its commits and every worker configuration inside them parse, and the values
that matter to the enclave are where the compiler put them."""

import hashlib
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
