"""The custom environment nodes through the protobuf oracle: the elements our
builders append, decoded by python3-protobuf from the .proto files under api/,
field by field; and the two scripts they place, checked as programs."""

import os
import subprocess
import sys

import pytest

import proto_api
from proto_api import strip_length

SOURCE_DIR = os.environ.get(
    "TAMRIC_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_DIR = os.environ.get(
    "TAMRIC_BUILD_DIR", os.path.join(SOURCE_DIR, "build", "release"))
TOOL = os.path.join(BUILD_DIR, "tools", "env_nodes")
SCRIPTS_DIR = os.path.join(SOURCE_DIR, "tamric", "templates", "environment")
CREATION = os.path.join(SCRIPTS_DIR, "env_creation.py")
ACTIVATION = os.path.join(SCRIPTS_DIR, "env_activation.sh")


@pytest.fixture(scope="module")
def pb():
    modules = proto_api.modules()
    return {"data_room": modules["data_room.data_room_pb2"], "worker": modules["worker.worker_pb2"]}


def elements(pb, mode):
    out = subprocess.run([TOOL, mode], capture_output=True, check=True).stdout.decode()
    result = []
    for line in out.splitlines():
        element_id, hex_text = line.split("\t")
        element = pb["data_room"].ConfigurationElement()
        element.ParseFromString(strip_length(bytes.fromhex(hex_text)))
        assert element.id == element_id
        result.append(element)
    return result


def branch_of(element):
    assert element.WhichOneof("element") == "compute_node"
    node = element.compute_node
    assert node.node_name == element.id
    assert not node.HasField("rate_limiting")
    assert node.WhichOneof("node") == "branch"
    return node.branch


def static_content(pb, element):
    branch = branch_of(element)
    assert list(branch.dependencies) == []
    assert branch.output_format == 0
    assert branch.protocol.version == 3
    assert branch.attestation_specification_id == "static-spec"
    config = pb["worker"].StaticContentConfiguration()
    config.ParseFromString(strip_length(branch.config))
    assert config.WhichOneof("configuration") == "content"
    return config.content.content


def container(pb, element, dependencies):
    branch = branch_of(element)
    assert list(branch.dependencies) == dependencies
    assert branch.output_format == 1
    assert branch.protocol.version == 7
    assert branch.attestation_specification_id == "python-spec"
    config = pb["worker"].ContainerWorkerConfiguration()
    config.ParseFromString(strip_length(branch.config))
    assert config.HasField("task")
    task = config.task
    assert task.output_path == "/output"
    assert task.include_logs_on_error and task.include_logs_on_success
    return task


def mounts(task):
    return [(m.path, m.dependency) for m in task.mount_points]


@pytest.mark.parametrize("mode", ["with-memory", "plain"])
def test_elements_match_the_tables(pb, mode):
    els = elements(pb, mode)
    assert [e.id for e in els] == [
        "env__env_creation_script", "env__env_requirements", "env__env_create", "env__env_report",
        "act_env_activation_script"]

    with open(CREATION, "rb") as f:
        assert static_content(pb, els[0]) == f.read()
    assert static_content(pb, els[1]) == b"pandas==2.2.2\n"
    with open(ACTIVATION, "rb") as f:
        assert static_content(pb, els[4]) == f.read()

    create = container(pb, els[2], ["env__env_creation_script", "env__env_requirements"])
    assert list(create.command) == ["python", "/input/env_creation.py"]
    assert mounts(create) == [("env_creation.py", "env__env_creation_script"),
                              ("requirements.txt", "env__env_requirements")]
    assert create.HasField("network_access")
    assert create.network_access.WhichOneof("rule") == "unrestricted"

    report = container(pb, els[3], ["env__env_create"])
    assert list(report.command) == ["cp", "/input/custom_environment/report.json", "/output/report.json"]
    assert mounts(report) == [("custom_environment", "env__env_create")]
    assert not report.HasField("network_access")

    for task in (create, report):
        if mode == "with-memory":
            assert task.HasField("minimum_container_memory_size")
            assert task.minimum_container_memory_size == 1024
            assert task.HasField("extra_chunk_cache_size_to_available_memory_ratio")
            assert task.extra_chunk_cache_size_to_available_memory_ratio == 0.5
        else:
            assert not task.HasField("minimum_container_memory_size")
            assert not task.HasField("extra_chunk_cache_size_to_available_memory_ratio")


def test_scripts_are_exact_programs(tmp_path):
    with open(CREATION, "rb") as f:
        creation = f.read()
    with open(ACTIVATION, "rb") as f:
        activation = f.read()
    assert (len(creation), len(activation)) == (2351, 1362)
    assert not creation.endswith(b"\n") and not activation.endswith(b"\n")
    assert creation.count(b"\n") == 57 and activation.count(b"\n") == 27
    target = tmp_path / "env_creation.py"
    target.write_bytes(creation)
    subprocess.run([sys.executable, "-m", "py_compile", str(target)], check=True)
    subprocess.run(["bash", "-n", ACTIVATION], check=True)
