"""The validation sub-graphs read back with python3-protobuf: the element
lists that the builders append (two tables per version, printed by
tests/tools/validation_graph) parsed with the data room and worker messages of
api/, and checked against the node tables."""
import os
import subprocess
from pathlib import Path

import pytest

import proto_api
from proto_api import strip_length

SOURCE_DIR = Path(os.environ.get("TAMRIC_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BUILD_DIR = Path(os.environ.get("TAMRIC_BUILD_DIR", SOURCE_DIR / "build" / "release"))
TOOL = BUILD_DIR / "tools" / "validation_graph"
TEMPLATES = SOURCE_DIR / "tamric" / "templates"


@pytest.fixture(scope="module")
def pb():
    modules = proto_api.modules()
    return modules["data_room.data_room_pb2"], modules["worker.worker_pb2"]


def graph(pb, version):
    data_room_pb2, _ = pb
    out = subprocess.run([str(TOOL), version], capture_output=True, text=True, check=True).stdout
    return data_room_pb2.DataRoomConfiguration.FromString(strip_length(bytes.fromhex(out.strip())))


def environment(env):
    return [f"{env}_env_creation_script", f"{env}_env_requirements", f"{env}_env_create",
            f"{env}_env_report", f"{env}_env_activation_script"]


def table(t, args, log=None):
    log = args if log is None else log
    return ([f"{t}_validation_args"] if args else []) + [
        f"{t}_validation_config", f"{t}_validation"] + (
        [f"{t}_validation_log"] if log else []) + [f"{t}_validation_report", f"{t}_validation_check"]


SHARED = ["__validation_script", "__validation_check"]
SHARED_ENV = "__validation_python_env"
EXPECTED_IDS = {
    "2": SHARED + table("t1", False) + table("t2", False),
    "8": environment("t1_validation") + SHARED + table("t1", True)
    + environment("t2_validation") + table("t2", True),
    "9": environment(SHARED_ENV) + SHARED + table("t1", True) + table("t2", True),
}
EXPECTED_IDS["3"] = EXPECTED_IDS["2"]
for v in range(4, 8):
    EXPECTED_IDS[str(v)] = SHARED + table("t1", False, True) + table("t2", False, True)
for v in range(10, 16):
    EXPECTED_IDS[str(v)] = EXPECTED_IDS["9"]
VERSIONS = [str(v) for v in range(2, 16)]
SUBPROCESS_VERSIONS = ("4", "5", "6", "7")


@pytest.mark.parametrize("version", VERSIONS)
def test_elements_read_back(pb, version):
    _, worker = pb
    configuration = graph(pb, version)
    ids = [e.id for e in configuration.elements]
    assert ids == EXPECTED_IDS[version]
    nodes = {}
    for element in configuration.elements:
        assert element.WhichOneof("element") == "compute_node", element.id
        node = element.compute_node
        assert node.node_name == element.id
        assert node.WhichOneof("node") == "branch" and not node.HasField("rate_limiting")
        branch = node.branch
        assert branch.HasField("protocol")
        if branch.output_format == 0:
            assert (branch.attestation_specification_id, branch.protocol.version) == ("static-spec", 3)
            assert list(branch.dependencies) == []
            static = worker.StaticContentConfiguration.FromString(strip_length(branch.config))
            assert static.WhichOneof("configuration") == "content"
            nodes[element.id] = static.content.content
        else:
            assert branch.output_format == 1
            assert (branch.attestation_specification_id, branch.protocol.version) == ("python-spec", 7)
            task = worker.ContainerWorkerConfiguration.FromString(strip_length(branch.config)).task
            assert task.output_path == "/output"
            mounted = [m.dependency for m in task.mount_points]
            assert set(mounted) <= set(branch.dependencies), element.id
            is_env_create = element.id.endswith("_env_create")
            assert task.HasField("network_access") == is_env_create
            if is_env_create:
                assert task.network_access.WhichOneof("rule") == "unrestricted"
            assert not task.HasField("minimum_container_memory_size")
            assert not task.HasField("extra_chunk_cache_size_to_available_memory_ratio")
            nodes[element.id] = (task, list(branch.dependencies))

    if version in SUBPROCESS_VERSIONS:
        # One script text for the four versions, stamped with the version.
        text = (TEMPLATES / "validation" / "v4" / "run_validation.py").read_text(encoding="utf-8")
        assert nodes["__validation_script"] == text.replace("⟦version⟧", f"v{version}").encode()
    else:
        script = "v2" if version in ("2", "3") else "v8"
        assert nodes["__validation_script"] == (
            TEMPLATES / "validation" / script / "run_validation.py").read_bytes()
    assert nodes["__validation_check"] == (
        TEMPLATES / "validation" / "shared" / "check_validation.py").read_bytes()

    task, dependencies = nodes["t1_validation"]
    mounts = [(m.path, m.dependency) for m in task.mount_points]
    if version in ("2", "3"):
        assert list(task.command)[:2] == ["python", "/input/run_validation.py"]
        assert mounts == [("run_validation.py", "__validation_script"),
                          ("validation_config", "t1_validation_config"), ("input_data", "t1_leaf")]
        assert dependencies == ["t1_leaf", "__validation_script", "t1_validation_config"]
        assert (task.include_logs_on_error, task.include_logs_on_success) == (True, False)
    elif version in SUBPROCESS_VERSIONS:
        # The tool asks for Parquet and, where the version has the option, Spark.
        assert list(task.command) == [
            "python", "/input/run_validation.py", "--input", "/input/input_data", "--config",
            "/input/validation_config", "--bin", "/bin/validate", "--output", "/output/dataset.parquet",
            "--report", "/output/validation-report.json", "--types", "/output/types"] + (
            ["--force-spark"] if version != "4" else [])
        assert mounts == [("run_validation.py", "__validation_script"),
                          ("validation_config", "t1_validation_config"), ("input_data", "t1_leaf")]
        assert dependencies == ["t1_leaf", "__validation_script", "t1_validation_config"]
        assert (task.include_logs_on_error, task.include_logs_on_success) == (True, True)
    else:
        env = "t1_validation" if version == "8" else SHARED_ENV
        assert list(task.command) == ["bash", "/input/env_activation.sh", "/input/run_validation.py"]
        assert mounts == [("run_validation.py", "__validation_script"),
                          ("validation_config", "t1_validation_config"), ("input_data", "t1_leaf"),
                          ("args.json", "t1_validation_args"),
                          ("custom_environment", f"{env}_env_create"),
                          ("env_activation.sh", f"{env}_env_activation_script")]
        assert dependencies == ["t1_leaf"] + [m[1] for m in mounts[:2] + mounts[3:]]
        assert (task.include_logs_on_error, task.include_logs_on_success) == (True, True)
        assert nodes["t1_validation_args"] == (
            b'{"should_write_parquet":true,"force_spark_validation":false,"should_drop_invalid_rows":true}')
        requirements = (TEMPLATES / "validation" / f"v{version}" / "requirements.txt").read_bytes()
        assert nodes[f"{env}_env_requirements"] == requirements
