"""compile_data_lab_serialized: data lab documents compiled into data rooms,
read back with python3-protobuf from the .proto files of api/.

A room holds the two attestation elements, per present data set its leaf and
validation sub-graph, the statistics script, its configuration and container,
the authentication method and the publisher's permission. From v3 on it
carries the support package first and validates into Parquet files; from v7
on the data sets have short node ids, their validation runs in a Python
environment (one per table in v7, one shared from v8) whose report the
publisher may read, and "DROP_INVALID_ROWS" reaches the validation. From v13
on the statistics run in a Python environment of their own, built first,
with a second (API) package archive."""
import base64
import copy
import io
import json
import os
import subprocess
import tarfile

import pytest

import _tamric_py as m
import proto_api
from proto_api import parse_delimited, strip_length
from support_archives import archive_bytes

SOURCE_DIR = os.environ.get("TAMRIC_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
TEMPLATES = os.path.join(SOURCE_DIR, "tamric", "templates")
STUBS = os.path.join(SOURCE_DIR, "tests", "python", "stubs")

# The data sets by their statistics configuration members; node_id() gives
# their node ids in a version.
USERS, SEGMENTS, DEMOGRAPHICS, EMBEDDINGS = (
    "dataset_users", "dataset_segments", "dataset_demographics", "dataset_embeddings")
ALL_DATA_SETS = (USERS, SEGMENTS, DEMOGRAPHICS, EMBEDDINGS)
SHORT_IDS = {USERS: "matching", SEGMENTS: "segments", DEMOGRAPHICS: "demographics", EMBEDDINGS: "embeddings"}
VERSIONS = tuple(f"v{n}" for n in range(16))
PACKAGE_VERSIONS = VERSIONS[3:]
ENVIRONMENT_VERSIONS = VERSIONS[7:]
# The versions whose statistics run in an environment of their own.
STATISTICS_ENVIRONMENT_VERSIONS = VERSIONS[13:]
STATISTICS_ENVIRONMENT = "__data_lab_python_env"
ARCHIVES = {"v3": "data_lab_v3", "v4": "data_lab_v3", "v5": "data_lab_v5",
            **{v: "data_lab_v6" for v in VERSIONS[6:11]}, "v11": "data_lab_v11", "v12": "data_lab_v11",
            "v13": "data_lab_v13", "v14": "data_lab_v13", "v15": "data_lab_v15"}
SCRIPT_FOLDERS = {"v3": "v3", "v4": "v3", "v5": "v5", **{v: "v6" for v in VERSIONS[6:11]}, "v11": "v11",
                  "v12": "v11", **{v: "v13" for v in STATISTICS_ENVIRONMENT_VERSIONS}}
# The validation format of each version's sub-graphs, as its script is stamped.
VALIDATION_SCRIPT_VERSION = {"v3": "v4", "v4": "v5", "v5": "v6", "v6": "v6"}
SHARED_ENVIRONMENT = "__validation_python_env"
ENVIRONMENT_NODES = ("_env_creation_script", "_env_requirements", "_env_create", "_env_report",
                     "_env_activation_script")
# The validation package that each environment version's environment installs.
VALIDATION_PACKAGES = {"v7": "pv_validation==0.1.1-rc2", "v8": "pv_validation==0.1.2",
                       "v9": "pv_validation==0.1.3", "v10": "pv_validation==0.1.4", "v11": "pv_validation==0.1.5",
                       "v12": "pv_validation==0.1.7", "v13": "pv_validation==0.1.7", "v14": "pv_validation==0.1.8",
                       "v15": "pv_validation==0.2.1"}


def number(version):
    return int(version[1:])


def has_package(version):
    return version in PACKAGE_VERSIONS


def has_environment(version):
    return version in ENVIRONMENT_VERSIONS


def has_statistics_environment(version):
    return version in STATISTICS_ENVIRONMENT_VERSIONS


def leading_ids(version):
    """The elements before the attestation specifications."""
    if has_statistics_environment(version):
        return [STATISTICS_ENVIRONMENT + suffix for suffix in ENVIRONMENT_NODES] + ["pv_media_dcr", "pv_media_dcr_api"]
    return ["pv_media_dcr"] if has_package(version) else []


def node_id(version, data_set):
    return SHORT_IDS[data_set] if has_environment(version) else data_set


def env_report(version, data_set):
    """The report node of the environment that validates the data set."""
    base = node_id(version, data_set) + "_validation" if version == "v7" else SHARED_ENVIRONMENT
    return base + "_env_report"


def statistics_script(version):
    if has_package(version):
        folder = SCRIPT_FOLDERS[version]
        with open(os.path.join(TEMPLATES, "data_lab", folder, "publisher_data_statistics.py"), "rb") as f:
            return f.read()
    with open(os.path.join(TEMPLATES, "data_lab", "v0", "publisher_data_statistics.py"), encoding="utf-8") as f:
        return f.read().replace("⟦version⟧", version).encode()


@pytest.fixture(scope="module")
def pb():
    modules = proto_api.modules()
    return modules["data_room.data_room_pb2"], modules["worker.worker_pb2"], modules[
        "attestation.attestation_pb2"]


def attestation_base64(pb, mrenclave):
    _, _, attestation = pb
    spec = attestation.AttestationSpecification()
    spec.intel_dcap.mrenclave = mrenclave
    body = spec.SerializeToString()
    return base64.b64encode(bytes([len(body)]) + body).decode()


def compute(pb, **changes):
    payload = {
        "id": "lab-1", "name": "Publisher lab", "publisherEmail": "pub@example.com", "numEmbeddings": 3,
        "matchingIdFormat": "EMAIL", "matchingIdHashingAlgorithm": None,
        "authenticationRootCertificatePem": "-----BEGIN CERTIFICATE-----",
        "driverEnclaveSpecification": {"id": "driver:1", "attestationProtoBase64": attestation_base64(pb, b"D"),
                                       "workerProtocol": 5},
        "pythonEnclaveSpecification": {"id": "python:2", "attestationProtoBase64": attestation_base64(pb, b"P"),
                                       "workerProtocol": 7},
    }
    payload.update(changes)
    return payload


def flag(name, details="DATASET"):
    return {"name": name, "details": {"type": details} if details != "PROPERTY" else {
        "type": "PROPERTY", "value": "x"}}


def document(version, payload, optional=(), required=(), features=()):
    return json.dumps({"v0": {"features": list(features),
                              "provides": {"optional": [flag(*f) if isinstance(f, tuple) else flag(f)
                                                        for f in optional],
                                           "required": [flag(f) for f in required]},
                              "compute": {version: payload}}})


class Room:
    """A compiled room: elements by id and in order, decoded configurations."""

    def __init__(self, pb, data):
        data_room, worker, _ = pb
        self.data = data
        self.room = parse_delimited(data_room.DataRoom, data)
        self.elements = list(self.room.initial_configuration.elements)
        self.ids = [e.id for e in self.elements]
        self.by_id = {}
        for e in self.elements:
            self.by_id.setdefault(e.id, e)
        self.worker = worker

    def branch(self, id):
        node = self.by_id[id].compute_node
        assert node.node_name == id and node.WhichOneof("node") == "branch"
        assert not node.HasField("rate_limiting")
        return node.branch

    def static(self, id):
        branch = self.branch(id)
        assert branch.output_format == 0 and list(branch.dependencies) == []
        assert (branch.attestation_specification_id, branch.protocol.version) == (
            "attestation_specification-driver:1", 5)
        config = self.worker.StaticContentConfiguration.FromString(strip_length(branch.config))
        assert config.WhichOneof("configuration") == "content"
        return config.content.content

    def container(self, id):
        branch = self.branch(id)
        assert branch.output_format == 1
        assert (branch.attestation_specification_id, branch.protocol.version) == (
            "attestation_specification-python:2", 7)
        return self.worker.ContainerWorkerConfiguration.FromString(strip_length(branch.config)).task, list(
            branch.dependencies)

    def permissions(self):
        user = self.elements[-1].user_permission
        out = []
        for p in user.permissions:
            case = p.WhichOneof("permission")
            value = getattr(p, case)
            node = next((getattr(value, f) for f in ("compute_node_id", "leaf_node_id") if hasattr(value, f)), None)
            out.append((case, node) if node is not None else (case,))
        return out

    def validation_config_bytes(self, node):
        return self.static(node + "_validation_config")

    def validation_config(self, node):
        return json.loads(self.validation_config_bytes(node))

    def validation_args(self, node):
        return json.loads(self.static(node + "_validation_args"))


class VersionRoom(Room):
    """A room of a known version, whose data sets are named by their
    configuration members."""

    def __init__(self, pb, data, version):
        super().__init__(pb, data)
        self.version = version

    def validation_config_bytes(self, data_set):
        return super().validation_config_bytes(node_id(self.version, data_set))

    def validation_args(self, data_set):
        return super().validation_args(node_id(self.version, data_set))


def compile_room(pb, version, payload, **provides):
    return VersionRoom(pb, m.compile_data_lab_serialized(document(version, payload, **provides)), version)


def error_of(text):
    with pytest.raises(OSError) as info:
        m.compile_data_lab_serialized(text)
    assert type(info.value) is OSError
    return str(info.value)


def validation_ids(version, node):
    log = [f"{node}_validation_log"] if has_package(version) else []
    args = [f"{node}_validation_args"] if has_environment(version) else []
    return args + [f"{node}_validation_config", f"{node}_validation"] + log + [
        f"{node}_validation_report", f"{node}_validation_check"]


def expected_ids(version, data_sets):
    ids = leading_ids(version)
    ids += ["attestation_specification-driver:1", "attestation_specification-python:2"]
    for index, d in enumerate(data_sets):
        node = node_id(version, d)
        ids.append(node)
        if version == "v7":
            ids += [node + "_validation" + suffix for suffix in ENVIRONMENT_NODES]
        elif has_environment(version) and index == 0:
            ids += [SHARED_ENVIRONMENT + suffix for suffix in ENVIRONMENT_NODES]
        if index == 0:
            ids += ["__validation_script", "__validation_check"]
        ids += validation_ids(version, node)
    return ids + ["publisher_data_statistics_script", "data_lab_config", "publisher_data_statistics",
                  "authentication_method", "permission_publisher_pub@example.com"]


def expected_permissions(version, data_sets):
    permissions = []
    suffixes = ("_validation_check", "_validation_report") + (("_validation_log",) if has_package(version) else ())
    for data_set in data_sets:
        d = node_id(version, data_set)
        permissions += [("leaf_crud_permission", d), ("execute_compute_permission", d)]
        if has_environment(version):
            permissions += [("execute_compute_permission", env_report(version, data_set)),
                            ("retrieve_compute_result_permission", env_report(version, data_set))]
        for suffix in suffixes:
            permissions += [("execute_compute_permission", d + suffix),
                            ("retrieve_compute_result_permission", d + suffix)]
    permissions += [("execute_compute_permission", "publisher_data_statistics"),
                    ("retrieve_compute_result_permission", "publisher_data_statistics")]
    if has_statistics_environment(version):
        permissions += [("execute_compute_permission", STATISTICS_ENVIRONMENT + "_env_report"),
                        ("retrieve_compute_result_permission", STATISTICS_ENVIRONMENT + "_env_report")]
    return permissions + [
        ("update_data_room_status_permission",), ("retrieve_data_room_permission",),
        ("retrieve_audit_log_permission",)]


# (version, provided data types, data sets of the room)
SHAPES = [
    ("v0", [], [USERS, SEGMENTS]),
    ("v0", ["SEGMENTS_DATA"], [USERS, SEGMENTS]),
    ("v0", ["EMBEDDINGS_DATA", "DEMOGRAPHICS_DATA"], [USERS, SEGMENTS, DEMOGRAPHICS, EMBEDDINGS]),
    ("v1", [], [USERS, SEGMENTS]),
    ("v1", ["EMBEDDINGS_DATA"], [USERS, SEGMENTS, EMBEDDINGS]),
    ("v2", [], [USERS]),
    ("v2", ["DEMOGRAPHICS_DATA"], [USERS, DEMOGRAPHICS]),
    ("v2", ["EMBEDDINGS_DATA", "SEGMENTS_DATA", "DEMOGRAPHICS_DATA"], [USERS, SEGMENTS, DEMOGRAPHICS, EMBEDDINGS]),
    ("v3", [], [USERS]),
    ("v3", ["EMBEDDINGS_DATA", "SEGMENTS_DATA", "DEMOGRAPHICS_DATA"], [USERS, SEGMENTS, DEMOGRAPHICS, EMBEDDINGS]),
    ("v4", [], [USERS]),
    ("v4", ["EMBEDDINGS_DATA"], [USERS, EMBEDDINGS]),
    ("v5", [], [USERS]),
    ("v5", ["DEMOGRAPHICS_DATA", "SEGMENTS_DATA", "EMBEDDINGS_DATA"], [USERS, SEGMENTS, DEMOGRAPHICS, EMBEDDINGS]),
] + [(v, provided, data_sets) for v in VERSIONS[6:] for provided, data_sets in (
    ([], [USERS]),
    (["EMBEDDINGS_DATA"], [USERS, EMBEDDINGS]),
    (["SEGMENTS_DATA", "DEMOGRAPHICS_DATA"], [USERS, SEGMENTS, DEMOGRAPHICS]),
    (["EMBEDDINGS_DATA", "DEMOGRAPHICS_DATA", "SEGMENTS_DATA"], [USERS, SEGMENTS, DEMOGRAPHICS, EMBEDDINGS]),
)]


@pytest.mark.parametrize("version,provided,data_sets", SHAPES)
def test_room_shape(pb, version, provided, data_sets):
    room = compile_room(pb, version, compute(pb), optional=provided)
    r = room.room
    assert (r.id, r.name, r.description) == ("lab-1", "Publisher lab", "Publisher lab")
    assert r.governance_protocol.WhichOneof("policy") == "static_data_room_policy"
    assert room.ids == expected_ids(version, data_sets)

    package = has_package(version)
    if package:
        assert room.static("pv_media_dcr") == archive_bytes(ARCHIVES[version])
    first = len(leading_ids(version))
    driver, python = room.elements[first], room.elements[first + 1]
    assert driver.attestation_specification.intel_dcap.mrenclave == b"D"
    assert python.attestation_specification.intel_dcap.mrenclave == b"P"
    nodes = [node_id(version, d) for d in data_sets]
    for d in nodes:
        leaf = room.by_id[d].compute_node
        assert leaf.node_name == d and leaf.WhichOneof("node") == "leaf" and leaf.leaf.is_required

    assert room.static("publisher_data_statistics_script") == statistics_script(version)
    config = room.static("data_lab_config").decode()
    if package:
        # Every member, in data set order, null when absent; the paths name
        # the data sets' nodes.
        assert config == json.dumps(
            {d: {"path": f"/input/{node_id(version, d)}/dataset.parquet"} if d in data_sets else None
             for d in ALL_DATA_SETS}, separators=(",", ":"))
    else:
        assert config == json.dumps({d: {"path": "/input/" + d} for d in data_sets}, separators=(",", ":"))
    archive_mount = [("pv_media_dcr.tar.gz", "pv_media_dcr")] if package else []

    task, dependencies = room.container("publisher_data_statistics")
    mounts = [(p.path, p.dependency) for p in task.mount_points]
    if has_statistics_environment(version):
        # In the statistics environment; the dependencies are the mounts' nodes.
        assert room.static("pv_media_dcr_api") == archive_bytes("data_lab_api")
        assert room.static(STATISTICS_ENVIRONMENT + "_env_requirements") == b"pydantic==2.9.2"
        assert list(task.command) == ["bash", "/input/env_activation.sh", "/input/publisher_data_statistics.py"]
        assert mounts == [
            ("publisher_data_statistics.py", "publisher_data_statistics_script"),
            ("datalab_config.json", "data_lab_config"), ("pv_media_dcr.tar.gz", "pv_media_dcr"),
            ("pv_media_dcr_api.tar.gz", "pv_media_dcr_api")] + [(d, d + "_validation") for d in nodes] + [
            ("custom_environment", STATISTICS_ENVIRONMENT + "_env_create"),
            ("env_activation.sh", STATISTICS_ENVIRONMENT + "_env_activation_script")]
        assert dependencies == [node for _, node in mounts]
    else:
        assert list(task.command) == ["python3", "/input/publisher_data_statistics.py"]
        assert mounts == [
            ("publisher_data_statistics.py", "publisher_data_statistics_script"),
            ("datalab_config.json", "data_lab_config")] + archive_mount + [(d, d + "_validation") for d in nodes]
        assert dependencies == ["data_lab_config", "publisher_data_statistics_script"] + [
            node for _, node in archive_mount] + [d + "_validation" for d in nodes] + [
            d + "_validation_check" for d in nodes]
    assert task.output_path == "/output"
    assert task.include_logs_on_error and task.include_logs_on_success
    assert not task.HasField("minimum_container_memory_size")
    assert not task.HasField("extra_chunk_cache_size_to_available_memory_ratio")
    assert not task.HasField("network_access")

    authentication = room.by_id["authentication_method"].authentication_method
    assert authentication.pv_pki.root_certificate_pem == b"-----BEGIN CERTIFICATE-----"
    assert not authentication.HasField("personal_pki") and not authentication.HasField("dcr_secret")
    user = room.elements[-1].user_permission
    assert (user.email, user.authentication_method_id) == ("pub@example.com", "authentication_method")
    assert room.permissions() == expected_permissions(version, data_sets)
    per_data_set = 10 if has_environment(version) else 8 if package else 6
    closing = 7 if has_statistics_environment(version) else 5
    assert len(room.permissions()) == per_data_set * len(data_sets) + closing

    if has_environment(version):
        # The environment installs the version's validation package.
        environments = [version == "v7" and node + "_validation" or SHARED_ENVIRONMENT for node in nodes]
        for environment in set(environments):
            assert room.static(environment + "_env_requirements").strip() == VALIDATION_PACKAGES[version].encode()
        for data_set in data_sets:
            assert room.validation_args(data_set) == {
                "should_write_parquet": True, "force_spark_validation": False, "should_drop_invalid_rows": False}
        return
    validation = room.static("__validation_script")
    task, _ = room.container(USERS + "_validation")
    output = list(task.command)[list(task.command).index("--output") + 1]
    if package:
        with open(os.path.join(TEMPLATES, "validation", "v4", "run_validation.py"), encoding="utf-8") as f:
            assert validation == f.read().replace("⟦version⟧", VALIDATION_SCRIPT_VERSION[version]).encode()
        assert output == "/output/dataset.parquet"
    else:
        with open(os.path.join(TEMPLATES, "validation", "v2", "run_validation.py"), "rb") as f:
            assert validation == f.read()
        assert output == "/output/dataset.csv"


@pytest.mark.parametrize("version,provided,text", [
    ("v6", ["EMBEDDINGS_DATA"],
     '{"dataset_users":{"path":"/input/dataset_users/dataset.parquet"},"dataset_segments":null,'
     '"dataset_demographics":null,"dataset_embeddings":{"path":"/input/dataset_embeddings/dataset.parquet"}}'),
    ("v9", ["SEGMENTS_DATA"],
     '{"dataset_users":{"path":"/input/matching/dataset.parquet"},"dataset_segments":{"path":'
     '"/input/segments/dataset.parquet"},"dataset_demographics":null,"dataset_embeddings":null}'),
    ("v7", [], '{"dataset_users":{"path":"/input/matching/dataset.parquet"},"dataset_segments":null,'
               '"dataset_demographics":null,"dataset_embeddings":null}'),
    ("v11", [], '{"dataset_users":{"path":"/input/matching/dataset.parquet"},"dataset_segments":null,'
                '"dataset_demographics":null,"dataset_embeddings":null}'),
])
def test_statistics_configuration_texts(pb, version, provided, text):
    assert compile_room(pb, version, compute(pb), optional=provided).static("data_lab_config") == text.encode()


@pytest.mark.parametrize("version", VERSIONS)
def test_layouts(pb, version):
    room = compile_room(pb, version, compute(pb), optional=["SEGMENTS_DATA", "DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA"])

    def columns(data_set):
        return [(c["name"], c["formatType"], c["allowNull"]) for c in room.validation_config(data_set)["config"][
            "columns"]]

    def keys(data_set):
        return [k["columns"] for k in room.validation_config(data_set)["config"]["table"]["uniqueness"]["uniqueKeys"]]

    assert columns(USERS) == [("user_id", "STRING", False), ("matching_id", "EMAIL", False)]
    # v0: each user and each matching id once; later versions: the pair once.
    assert keys(USERS) == ([[0], [1]] if version == "v0" else [[0, 1]])
    assert room.validation_config_bytes(SEGMENTS) == (
        b'{"version":"v0","config":{"columns":[{"name":"user_id","formatType":"STRING","allowNull":false},'
        b'{"name":"segment","formatType":"STRING","allowNull":false}],'
        b'"table":{"uniqueness":{"uniqueKeys":[{"columns":[0,1]}]}}}}')
    assert columns(DEMOGRAPHICS) == [("user_id", "STRING", False), ("age", "STRING", True),
                                     ("gender", "STRING", True)]
    assert keys(DEMOGRAPHICS) == [[0]]
    # From v13 on every embedding has a scope.
    scope_nullable = not has_statistics_environment(version)
    assert columns(EMBEDDINGS) == [("user_id", "STRING", False), ("scope", "STRING", scope_nullable)] + [
        (f"e{i}", "FLOAT", True) for i in range(3)]
    assert keys(EMBEDDINGS) == [[0, 1]]


@pytest.mark.parametrize("version", ("v0", "v1"))
def test_a_user_with_two_matching_ids(pb, tmp_path, version):
    # The users layout of the room, checked by the room's own validation
    # script (with the stand-in validation program).
    from test_validation_scripts import Pipeline

    room = compile_room(pb, version, compute(pb, matchingIdFormat="STRING"))
    config = tmp_path / "validation_config"
    config.write_bytes(room.validation_config_bytes(USERS))
    table = tmp_path / "users.csv"
    table.write_text("u1,m1\nu1,m2\nu2,m3\n")
    (tmp_path / "run").mkdir()
    pipeline = Pipeline(tmp_path / "run")
    result = pipeline.run(table, config)
    assert result.returncode == 0, result.stderr
    report = pipeline.report()["report"]
    assert report["outcome"] == ("FAILED" if version == "v0" else "PASSED")
    if version == "v0":
        assert report["uniqueness"]["recordedErrors"] == [
            {"code": "DUPLICATE_KEY", "location": {"row": 1, "columns": [0]}}]


@pytest.mark.parametrize("version", VERSIONS)
def test_hashing_and_embedding_counts(pb, version):
    hashed = compile_room(pb, version, compute(pb, matchingIdHashingAlgorithm="SHA256_HEX", numEmbeddings=0),
                          optional=["EMBEDDINGS_DATA"])
    assert hashed.validation_config(USERS)["config"]["columns"][1]["formatType"] == "HASH_SHA256_HEX"
    assert [c["name"] for c in hashed.validation_config(EMBEDDINGS)["config"]["columns"]] == ["user_id", "scope"]
    # Without embeddings the count is not used, whatever its size.
    plain = compile_room(pb, version, compute(pb, numEmbeddings=3))
    huge = compile_room(pb, version, compute(pb, numEmbeddings=18446744073709551615))
    assert plain.data == huge.data


@pytest.mark.parametrize("version", VERSIONS)
def test_embedding_count_bound(pb, version):
    widest = compile_room(pb, version, compute(pb, numEmbeddings=65536), optional=["EMBEDDINGS_DATA"])
    assert widest.validation_config(EMBEDDINGS)["config"]["columns"][-1]["name"] == "e65535"
    for count in (65537, 18446744073709551615):
        # The attestation elements are decoded first.
        assert error_of(document(version, compute(pb, numEmbeddings=count), optional=["EMBEDDINGS_DATA"])) == (
            f"Failed to compile DataLab: Invalid numEmbeddings '{count}': a data lab supports at most 65536 "
            "embedding columns")
    bad_driver = compute(pb, numEmbeddings=65537)
    bad_driver["driverEnclaveSpecification"]["attestationProtoBase64"] = "!"
    assert "attestation" in error_of(document(version, bad_driver, optional=["EMBEDDINGS_DATA"]))


@pytest.mark.parametrize("version", VERSIONS)
def test_what_does_not_count_as_provided(pb, version):
    base = compile_room(pb, version, compute(pb), optional=["SEGMENTS_DATA"]).data
    same = [
        dict(optional=["SEGMENTS_DATA"], features=["DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA", "FIXED_DEMOGRAPHICS_NA_BUG"]),
        dict(optional=["SEGMENTS_DATA", ("DEMOGRAPHICS_DATA", "SUPPORTED"), ("EMBEDDINGS_DATA", "PROPERTY")]),
        dict(required=["SEGMENTS_DATA"], optional=[("demographics_data", "DATASET")]),
        dict(optional=["SEGMENTS_DATA", "SEGMENTS_DATA"], features=["A", "A", "B"]),
    ]
    for provides in same:
        assert compile_room(pb, version, compute(pb), **provides).data == base, provides
    with_required = compile_room(pb, version, compute(pb), optional=["SEGMENTS_DATA"], required=["DEMOGRAPHICS_DATA"])
    assert node_id(version, DEMOGRAPHICS) in with_required.ids
    without_segments = compile_room(pb, version, compute(pb), optional=[("SEGMENTS_DATA", "SUPPORTED")])
    assert (node_id(version, SEGMENTS) in without_segments.ids) == (version in ("v0", "v1"))


def without(room, ids):
    return [e.SerializeToString() for e in room.elements if e.id not in ids]


def test_versions_differ_only_where_they_should(pb):
    provides = dict(optional=["SEGMENTS_DATA", "DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA"])
    v0, v1, v2 = (compile_room(pb, v, compute(pb), **provides) for v in ("v0", "v1", "v2"))
    assert v0.ids == v1.ids == v2.ids
    assert v0.permissions() == v1.permissions() == v2.permissions()
    script = "publisher_data_statistics_script"
    assert without(v0, {script, USERS + "_validation_config"}) == without(v1, {script, USERS + "_validation_config"})
    assert without(v1, {script}) == without(v2, {script})
    scripts = {room.static(script) for room in (v0, v1, v2)}
    assert len(scripts) == 3


def validation_commands(room):
    return {id: list(room.container(id)[0].command) for id in room.ids if id.endswith("_validation")}


@pytest.mark.parametrize("version", ("v3", "v4", "v5", "v6"))
def test_force_spark_reaches_every_validation(pb, version):
    provides = dict(optional=["SEGMENTS_DATA", "DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA"])
    plain = compile_room(pb, version, compute(pb), **provides)
    assert all("--force-spark" not in c for c in validation_commands(plain).values())
    forced = compile_room(pb, version, compute(pb), features=["FORCE_SPARK_VALIDATION"], **provides)
    commands = validation_commands(forced)
    assert len(commands) == 4
    if version == "v3":
        assert forced.data == plain.data
    else:
        assert all(c[-1] == "--force-spark" for c in commands.values()), commands
        assert [c[:-1] for c in commands.values()] == list(validation_commands(plain).values())
        # Only the validation nodes changed.
        assert without(forced, set(commands)) == without(plain, set(commands))
    for features in (["force_spark_validation"], ["FORCE_SPARK_VALIDATION "], ["FIXED_DEMOGRAPHICS_NA_BUG", "A"],
                     ["DROP_INVALID_ROWS", "MDCR_DATA_NODE_NAMES", "FIXED_SEGMENTS_DIST_DEDUPE_BUG"]):
        assert compile_room(pb, version, compute(pb), features=features, **provides).data == plain.data


# (features, should_drop_invalid_rows of users, segments and demographics;
# force_spark_validation of every data set). Embeddings never drop rows.
VALIDATION_ARGUMENTS = [
    ([], False, False),
    (["DROP_INVALID_ROWS"], True, False),
    (["FORCE_SPARK_VALIDATION"], False, True),
    (["FORCE_SPARK_VALIDATION", "DROP_INVALID_ROWS", "MDCR_DATA_NODE_NAMES", "COMPUTE_STATISTICS",
      "VALIDATE_MATCHING"], True, True),
    (["drop_invalid_rows", "DROP_INVALID_ROWS ", "SEGMENTS_DATA"], False, False),
]


@pytest.mark.parametrize("version", ENVIRONMENT_VERSIONS)
def test_features_reach_the_validation_arguments(pb, version):
    provides = dict(optional=["SEGMENTS_DATA", "DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA"])
    plain = compile_room(pb, version, compute(pb), **provides)
    for features, drop, force in VALIDATION_ARGUMENTS:
        room = compile_room(pb, version, compute(pb), features=features, **provides)
        for data_set in ALL_DATA_SETS:
            assert room.validation_args(data_set) == {
                "should_write_parquet": True, "force_spark_validation": force,
                "should_drop_invalid_rows": drop and data_set != EMBEDDINGS}, (features, data_set)
        # Nothing else changes: the node ids whatever "MDCR_DATA_NODE_NAMES" says.
        arguments = {id for id in room.ids if id.endswith("_validation_args")}
        assert len(arguments) == 4
        assert without(room, arguments) == without(plain, arguments)


def test_package_versions_differ_only_where_they_should(pb):
    provides = dict(optional=["SEGMENTS_DATA", "DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA"])
    v3, v4, v5 = (compile_room(pb, v, compute(pb), features=["FORCE_SPARK_VALIDATION"], **provides)
                  for v in ("v3", "v4", "v5"))
    assert v3.ids == v4.ids == v5.ids
    assert v3.permissions() == v4.permissions() == v5.permissions()
    # v3 and v4 carry one archive and one script.
    archive, script = "pv_media_dcr", "publisher_data_statistics_script"
    assert v3.static(archive) == v4.static(archive) != v5.static(archive)
    assert v3.static(script) == v4.static(script) != v5.static(script)
    # Outside the validation sub-graphs, v4 and v5 differ in the archive and
    # the script only.
    validation = {id for id in v4.ids if "_validation" in id}
    assert len(validation) == 2 + 4 * 5
    assert without(v4, validation | {archive, script}) == without(v5, validation | {archive, script})


def test_versions_from_v5_differ_only_where_they_should(pb):
    provides = dict(optional=["SEGMENTS_DATA", "DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA"])
    features = ["FORCE_SPARK_VALIDATION", "DROP_INVALID_ROWS"]
    rooms = {v: compile_room(pb, v, compute(pb), features=features, **provides) for v in VERSIONS[5:]}
    archive, script = "pv_media_dcr", "publisher_data_statistics_script"
    # v6 is v5 with its archive and script.
    assert without(rooms["v5"], {archive, script}) == without(rooms["v6"], {archive, script})
    assert rooms["v5"].static(archive) != rooms["v6"].static(archive)
    # v6 to v10 carry one archive and one script.
    assert len({rooms[v].static(archive) for v in VERSIONS[6:11]}) == 1
    assert len({rooms[v].static(script) for v in VERSIONS[6:11]}) == 1
    # v7 and v8 differ only in the validation sub-graphs and in permissions 3
    # and 4 of each data set.
    v7, v8 = rooms["v7"], rooms["v8"]
    validation = {id for room in (v7, v8) for id in room.ids if "_validation" in id}
    assert without(v7, validation | {v7.ids[-1]}) == without(v8, validation | {v8.ids[-1]})
    differing = [i for i, (a, b) in enumerate(zip(v7.permissions(), v8.permissions())) if a != b]
    assert differing == [i + 10 * k for k in range(4) for i in (2, 3)]
    assert [p[1] for p in v8.permissions() if "env_report" in p[-1]] == [
        SHARED_ENVIRONMENT + "_env_report"] * 8
    # v8 to v11 keep the ids and permissions; v8, v9 and v10 differ only in
    # the environment's package, v11 in that, its archive and its script.
    assert v8.ids == rooms["v9"].ids == rooms["v10"].ids == rooms["v11"].ids
    assert v8.permissions() == rooms["v9"].permissions() == rooms["v11"].permissions()
    requirements = SHARED_ENVIRONMENT + "_env_requirements"
    for older, newer in (("v8", "v9"), ("v9", "v10")):
        assert without(rooms[older], {requirements}) == without(rooms[newer], {requirements})
        assert rooms[older].static(requirements) != rooms[newer].static(requirements)
    assert without(rooms["v10"], {requirements, archive, script}) == without(
        rooms["v11"], {requirements, archive, script})
    assert rooms["v11"].static(archive) != rooms["v10"].static(archive)
    # v12 is v11 with the next validation package; v14 is v13 with the next
    # one, and v15 v14 with the next one and its media archive.
    for older, newer, changed in (("v11", "v12", {requirements}), ("v13", "v14", {requirements}),
                                  ("v14", "v15", {requirements, archive})):
        assert rooms[older].ids == rooms[newer].ids
        assert without(rooms[older], changed) == without(rooms[newer], changed), (older, newer)
        assert all(rooms[older].static(id) != rooms[newer].static(id) for id in changed)
    assert rooms["v12"].static(script) == rooms["v11"].static(script)
    assert rooms["v13"].static(script) == rooms["v15"].static(script) != rooms["v12"].static(script)
    api = "pv_media_dcr_api"
    assert rooms["v13"].static(api) == rooms["v15"].static(api)


@pytest.mark.parametrize("version", ["v11", "v12"])
def test_the_v11_package_holds_the_data_lab_and_the_ab_media_functions(pb, version, tmp_path):
    # Data labs v11 and v12 carry the package that AB media v7 rooms carry.
    data = compile_room(pb, version, compute(pb)).static("pv_media_dcr")
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:gz") as archive:
        assert all(name.startswith("pv_media_dcr/") for name in archive.getnames())
        archive.extractall(tmp_path)
    program = ("import pv_media_dcr as pv\n"
               "print(pv.data_lab.compute_report.__name__, pv.spark_session.__name__, pv.overlap_basic.__name__,"
               " pv.create_audience_user_list.__name__, pv.ModelType.HOWSO.name)\n")
    env = {"PATH": "/usr/bin:/bin", "PYTHONPATH": os.pathsep.join([str(tmp_path), STUBS]),
           "PYTHONDONTWRITEBYTECODE": "1"}
    result = subprocess.run(["/usr/bin/python3", "-c", program], capture_output=True, text=True, env=env,
                            cwd=tmp_path, timeout=300)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "compute_report spark_session overlap_basic create_audience_user_list HOWSO\n"


@pytest.mark.parametrize("version,provided,elements,permissions", [
    ("v12", [], 22, 15),
    ("v12", ["SEGMENTS_DATA", "DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA"], 43, 45),
    ("v13", [], 28, 17),
    ("v15", [], 28, 17),
    ("v15", ["SEGMENTS_DATA", "DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA"], 49, 47),
])
def test_element_and_permission_counts(pb, version, provided, elements, permissions):
    room = compile_room(pb, version, compute(pb), optional=provided)
    assert (len(room.ids), len(room.permissions())) == (elements, permissions)


def test_edge_values_are_used_as_given(pb):
    same_ids = compute(pb, publisherEmail="", name="")
    same_ids["pythonEnclaveSpecification"]["id"] = "driver:1"
    for version, first in (("v1", 0), ("v5", 1), ("v7", 1), ("v11", 1), ("v15", 7)):
        room = compile_room(pb, version, same_ids)
        # Two elements with one id, both kept; the permission without an e-mail.
        assert room.ids[first:first + 2] == ["attestation_specification-driver:1"] * 2
        assert room.elements[first + 1].attestation_specification.intel_dcap.mrenclave == b"P"
        assert room.ids[-1] == "permission_publisher_"
        assert room.elements[-1].user_permission.email == ""
        assert (room.room.name, room.room.description) == ("", "")
    text = document("v2", compute(pb), optional=["SEGMENTS_DATA"])
    assert m.compile_data_lab_serialized(text) == m.compile_data_lab_serialized(input=text)
    for version in ("v6", "v8", "v11", "v15"):
        # Bytes after the length-delimited specification are ignored, and a
        # specification without a kind is placed as it is.
        plain = compile_room(pb, version, compute(pb))
        payload = compute(pb)
        spec = payload["driverEnclaveSpecification"]
        spec["attestationProtoBase64"] = base64.b64encode(
            base64.b64decode(spec["attestationProtoBase64"]) + b"\xff\x00trailing").decode()
        assert compile_room(pb, version, payload).data == plain.data
        payload["pythonEnclaveSpecification"]["attestationProtoBase64"] = "AA=="
        empty = compile_room(pb, version, payload).elements[len(leading_ids(version)) + 1]
        assert empty.id == "attestation_specification-python:2"
        assert empty.WhichOneof("element") == "attestation_specification"
        assert empty.attestation_specification.WhichOneof("attestation_specification") is None


def test_errors(pb):
    def with_spec(which, value):
        payload = compute(pb)
        payload[which]["attestationProtoBase64"] = value
        return payload

    prefix = "Failed to compile DataLab: "
    for version in VERSIONS:
        # The driver's specification is decoded first.
        both_bad = with_spec("driverEnclaveSpecification", "A")
        both_bad["pythonEnclaveSpecification"]["attestationProtoBase64"] = "!!"
        message = error_of(document(version, both_bad))
        assert message.startswith(prefix + "Failed to decode attestation specification: ")
        assert message == error_of(document(version, with_spec("driverEnclaveSpecification", "A")))
        assert error_of(document(version, with_spec("pythonEnclaveSpecification", "!!"))).startswith(
            prefix + "Failed to decode attestation specification: ")
        # Decoded bytes that are no attestation specification: the decoder's text alone.
        not_a_message = base64.b64encode(b"\x05\x0a").decode()
        assert error_of(document(version, with_spec("pythonEnclaveSpecification", not_a_message))).startswith(
            prefix + "failed to decode Protobuf message: ")
        # No bytes at all: no length.
        assert error_of(document(version, with_spec("pythonEnclaveSpecification", ""))) == (
            prefix + "failed to decode Protobuf message: invalid varint")
    assert error_of("{") == prefix + "EOF while parsing a value at line 1 column 1"
    assert error_of(json.dumps({"v0": {"features": [], "provides": {"optional": [], "required": []},
                                       "compute": {"v0": {}}}})) == prefix + (
        "Encountered an unknown compute version that is not known to this version of the compiler")


def test_compiling_is_repeatable(pb):
    text = document("v0", compute(pb), optional=["DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA"])
    first = m.compile_data_lab_serialized(text)
    assert isinstance(first, bytes)
    assert first == m.compile_data_lab_serialized(text)
    # A copy of the payload in another member order gives the same room.
    payload = compute(pb)
    reordered = dict(reversed(list(copy.deepcopy(payload).items())))
    assert m.compile_data_lab_serialized(document("v1", payload)) == m.compile_data_lab_serialized(
        document("v1", reordered))


@pytest.mark.parametrize("version", VERSIONS)
@pytest.mark.parametrize("switch", (True, False))
def test_created_data_labs_compile(pb, version, switch):
    request = dict(compute(pb), **{name: switch for name in (
        "hasSegments", "hasDemographics", "hasEmbeddings", "forceSparkValidation", "dropInvalidRows")})
    if version in ("v0", "v1"):
        del request["hasSegments"]
    if number(version) < 4:
        del request["forceSparkValidation"]
    if number(version) < 7:
        del request["dropInvalidRows"]
    lab = m.create_data_lab_serialized(json.dumps({version: request}))
    room = VersionRoom(pb, m.compile_data_lab_serialized(lab), version)
    assert m.compile_data_lab_serialized(lab) == room.data
    present = [d for d in ALL_DATA_SETS if node_id(version, d) in room.ids]
    segments = switch or version in ("v0", "v1")
    assert present == [USERS] + ([SEGMENTS] if segments else []) + ([DEMOGRAPHICS, EMBEDDINGS] if switch else [])
    forced = switch and number(version) >= 4
    if has_environment(version):
        assert [(room.validation_args(d)["force_spark_validation"], room.validation_args(d)["should_drop_invalid_rows"])
                for d in present] == [(forced, switch and d != EMBEDDINGS) for d in present]
    else:
        assert all(("--force-spark" in c) == forced for c in validation_commands(room).values())
