"""compile_ab_media_dcr_serialized: AB media rooms of every version read back
with python3-protobuf. Every Python node carries the script and mounts of the
script table, the package archive is the embedded one (v7: the data lab v11
one), and the room's participants and errors come through the module."""
import json

import pytest
from ab_media_room import room_archive
from ab_media_script_table import NODES, assemble, mounts
import ab_media_v2_script_table as v2_table
from support_archives import archive_bytes

import _tamric_py as m
import proto_api
from proto_api import parse_delimited, strip_length

SPEC = {"id": "driver", "attestationProtoBase64": "AA==", "workerProtocol": 1}
PYTHON_SPEC = {"id": "python", "attestationProtoBase64": "AA==", "workerProtocol": 2}
FEATURE_SETS = [
    [],
    ["ENABLE_REMARKETING", "ENABLE_INSIGHTS", "ENABLE_DEBUG_MODE"],
    ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_RULE_BASED_AUDIENCES", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD",
     "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DATA_PARTNER", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"],
]


def compute(**changes):
    payload = {"id": "room-1", "name": "Room", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
               "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x"], "observerEmails": ["obs@x"],
               "agencyEmails": [], "dataPartnerEmails": ["dp@x"], "matchingIdFormat": "STRING",
               "authenticationRootCertificatePem": "pem", "driverEnclaveSpecification": SPEC,
               "pythonEnclaveSpecification": PYTHON_SPEC}
    payload.update(changes)
    return payload


def room_text(version, features, **changes):
    consumes = {"optional": [], "required": None}
    return json.dumps({"v0": {"features": features, "consumes": consumes,
                              "compute": {version: compute(**changes)}}})


@pytest.fixture(scope="module")
def pb():
    modules = proto_api.modules()
    return modules["data_room.data_room_pb2"], modules["worker.worker_pb2"]


def decode(pb, data):
    data_room, _ = pb
    return parse_delimited(data_room.DataRoom, data)


def branches(room):
    return {e.id: e.compute_node.branch for e in room.initial_configuration.elements
            if e.WhichOneof("element") == "compute_node" and e.compute_node.WhichOneof("node") == "branch"}


@pytest.mark.parametrize("features", FEATURE_SETS)
def test_rooms_decode_with_the_scripts_and_mounts_of_the_table(pb, features):
    _, worker = pb
    v0 = m.compile_ab_media_dcr_serialized(room_text("v0", features))
    assert v0 == m.compile_ab_media_dcr_serialized(room_text("v1", features))
    room = decode(pb, v0)
    assert room.id == "room-1" and room.description == "Room"
    nodes = branches(room)

    def static(node):
        config = worker.StaticContentConfiguration.FromString(strip_length(nodes[node].config))
        return config.content.content

    assert static("pv_media_dcr") == room_archive()
    python_nodes = [n for n in nodes if n in NODES]
    assert python_nodes, "no Python node"
    for node in python_nodes:
        task = worker.ContainerWorkerConfiguration.FromString(strip_length(nodes[node].config)).task
        wanted = mounts(node, features)
        assert [(p.path, p.dependency) for p in task.mount_points] == wanted, node
        assert list(task.command) == ["python3", "/input/" + wanted[0][0]]
        assert task.include_logs_on_success == ("ENABLE_DEBUG_MODE" in features)
        assert list(nodes[node].dependencies)[:len(wanted)] == [d for _, d in wanted]
        assert nodes[node].attestation_specification_id == "attestation_specification-python"
        assert static(wanted[0][1]).decode() == assemble(node), node
    users = {e.id: e.user_permission for e in room.initial_configuration.elements
             if e.WhichOneof("element") == "user_permission"}
    assert ("permission_data_partner_dp@x" in users) == ("ENABLE_DATA_PARTNER" in features)
    assert all(u.authentication_method_id == "authentication_method" for u in users.values())


def test_errors_carry_the_module_prefix():
    prefix = "Failed to compile Audience Builder DCR: "
    with pytest.raises(Exception) as error:
        m.compile_ab_media_dcr_serialized(room_text("v0", [], agencyEmails=["pub@x"]))
    assert str(error.value) == prefix + "User pub@x cannot have multiple roles"
    # No bytes lack the length: the decoder's message, without the base64
    # prefix, and the driver's before the Python specification's.
    empty = dict(SPEC, attestationProtoBase64="")
    with pytest.raises(Exception) as error:
        m.compile_ab_media_dcr_serialized(room_text("v7", [], driverEnclaveSpecification=empty,
                                                    pythonEnclaveSpecification=dict(PYTHON_SPEC,
                                                                                    attestationProtoBase64="A")))
    assert str(error.value).startswith(prefix + "failed to decode Protobuf message")
    # The attestation specifications are read before the participants are checked.
    bad = dict(PYTHON_SPEC, attestationProtoBase64="A")
    with pytest.raises(Exception) as error:
        m.compile_ab_media_dcr_serialized(room_text("v3", [], agencyEmails=["pub@x"], pythonEnclaveSpecification=bad))
    assert str(error.value).startswith(prefix + "Failed to decode attestation specification: ")
    with pytest.raises(Exception) as error:
        m.compile_ab_media_dcr_serialized(room_text("v3", ["ENABLE_DATA_PARTNER"], dataPartnerEmails=None))
    assert str(error.value) == prefix + "Data partner emails not provided"


V3_FEATURE_SETS = [
    [],
    ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_INSIGHTS", "ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES",
     "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_DEBUG_MODE",
     "ENABLE_DATA_PARTNER", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_DROP_INVALID_ROWS"],
    ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_REMARKETING"],
    ["ENABLE_INSIGHTS"],
    ["ENABLE_DEBUG_MODE", "ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_MODEL_PERFORMANCE_EVALUATION"],
    ["ENABLE_DATA_PARTNER"],
]


@pytest.mark.parametrize("version", ["v2", "v3", "v4", "v5", "v6", "v7"])
@pytest.mark.parametrize("features", V3_FEATURE_SETS)
def test_v2_to_v7_rooms_decode_with_the_scripts_and_mounts_of_the_v2_table(pb, features, version):
    _, worker = pb
    compiled = m.compile_ab_media_dcr_serialized(room_text(version, features))
    room = decode(pb, compiled)
    # Our field order is the oracle's: the room re-encodes byte for byte.
    assert room.SerializeToString() == strip_length(compiled)
    assert room.id == "room-1" and room.name == "Room" and room.description == "Room"
    nodes = branches(room)

    def static(node):
        config = worker.StaticContentConfiguration.FromString(strip_length(nodes[node].config))
        return config.content.content

    assert static("pv_media_dcr") == archive_bytes("data_lab_v11" if version == "v7" else "ab_media_v2")
    assert static("pv_media_dcr_python_env_requirements") == (
        b"# Last version that works with typing_extensions v4.7.1.\n"
        b"# With version 30.1.0 or later they start importinv ReadOnly from typing_extensions\n"
        b"# which does not exist in v4.7.1\nhowso-engine==30.0.8")
    config = json.loads(static("config.json"))
    assert config["enableDebugMode"] == ("ENABLE_DEBUG_MODE" in features)
    assert config["enableLookalikeAudiences"] == ("ENABLE_LOOKALIKE_AUDIENCES" in features)
    python_nodes = [n for n in nodes if n in v2_table.NODES]
    assert "compute_overlap" in python_nodes
    for node in python_nodes:
        task = worker.ContainerWorkerConfiguration.FromString(strip_length(nodes[node].config)).task
        wanted = v2_table.mounts(node, features) + [
            ("custom_environment", "pv_media_dcr_python_env_create"),
            ("env_activation.sh", node + "_env_activation_script")]
        assert [(p.path, p.dependency) for p in task.mount_points] == wanted, node
        assert list(task.command) == ["bash", "/input/env_activation.sh", "/input/" + wanted[0][0]]
        assert task.include_logs_on_success == task.include_logs_on_error == ("ENABLE_DEBUG_MODE" in features)
        assert not task.HasField("minimum_container_memory_size")
        assert list(nodes[node].dependencies) == [d for _, d in wanted]
        assert nodes[node].attestation_specification_id == "attestation_specification-python"
        assert static(wanted[0][1]).decode() == v2_table.assemble(node, "v7" if version == "v7" else "v2"), node
    debug_copies = [n for n in nodes if n.endswith("_log") and n[:-4] in python_nodes]
    assert len(debug_copies) == (len(python_nodes) if "ENABLE_DEBUG_MODE" in features else 0)
    users = {e.id: e.user_permission for e in room.initial_configuration.elements
             if e.WhichOneof("element") == "user_permission"}
    assert ("permission_data_partner_dp@x" in users) == ("ENABLE_DATA_PARTNER" in features)
    # The model-quality participant is in every v2 to v7 room.
    assert [u for u in users if u.startswith("permission_parvel_")]
    assert room.initial_configuration.elements[-1].id.startswith("permission_parvel_")


# The validation package of each version's shared validation environment.
VALIDATION_REQUIREMENTS = {"v6": b"pv_validation==0.1.4", "v7": b"pv_validation==0.1.5\n"}


def elements(pb, compiled):
    return {e.id: e for e in decode(pb, compiled).initial_configuration.elements}


@pytest.mark.parametrize("features", V3_FEATURE_SETS)
def test_v7_is_v6_with_validation_v12_the_v7_scripts_and_the_data_lab_package(pb, features):
    _, worker = pb
    v6 = decode(pb, m.compile_ab_media_dcr_serialized(room_text("v6", features)))
    v7 = decode(pb, m.compile_ab_media_dcr_serialized(room_text("v7", features)))
    v6_elements = {e.id: e for e in v6.initial_configuration.elements}
    v7_elements = {e.id: e for e in v7.initial_configuration.elements}
    assert [e.id for e in v6.initial_configuration.elements] == [e.id for e in v7.initial_configuration.elements]
    scripts = {node + ("_script" if node == "ingest_embeddings" else "_script.py") for node in v2_table.V7_BODIES}
    differing = {id for id in v7_elements if v6_elements[id] != v7_elements[id]}
    present = {id for id in scripts if id in v7_elements}
    assert differing == {"__validation_python_env_env_requirements", "pv_media_dcr"} | present

    def static(elements, node):
        branch = elements[node].compute_node.branch
        return worker.StaticContentConfiguration.FromString(strip_length(branch.config)).content.content

    requirements = "__validation_python_env_env_requirements"
    assert static(v6_elements, requirements) == VALIDATION_REQUIREMENTS["v6"]
    assert static(v7_elements, requirements) == VALIDATION_REQUIREMENTS["v7"]
    for id in present:
        assert b"spark_session()" in static(v7_elements, id), id


def test_v7_package_is_the_one_of_data_lab_v11_and_v12_rooms(pb):
    from test_data_lab_compile import compile_room as compile_data_lab, compute as data_lab_compute
    modules = proto_api.modules()
    lab_pb = pb + (modules["attestation.attestation_pb2"],)
    v7 = elements(pb, m.compile_ab_media_dcr_serialized(room_text("v7", [])))
    _, worker = pb
    package = worker.StaticContentConfiguration.FromString(
        strip_length(v7["pv_media_dcr"].compute_node.branch.config)).content.content
    for version in ("v11", "v12"):
        lab = compile_data_lab(lab_pb, version, data_lab_compute(lab_pb))
        assert lab.static("pv_media_dcr") == package, version


def test_a_room_created_as_v4_compiles_once_upgraded_to_v7(pb):
    from test_ab_media_room_functions import REQUEST
    driver, python = proto_api.enclave_specifications()
    created = m.create_ab_media_dcr_serialized(json.dumps({"v4": dict(
        REQUEST, driverEnclaveSpecification=driver, pythonEnclaveSpecification=python)}))
    upgraded = m.upgrade_ab_media_dcr_to_latest(created)
    assert list(json.loads(upgraded)["v0"]["compute"]) == ["v7"]
    compiled = m.compile_ab_media_dcr_serialized(upgraded)
    assert compiled == m.compile_ab_media_dcr_serialized(upgraded)
    room = decode(pb, compiled)
    assert room.SerializeToString() == strip_length(compiled)
    as_v4 = elements(pb, m.compile_ab_media_dcr_serialized(created))
    as_v7 = elements(pb, compiled)
    assert as_v4.keys() == as_v7.keys()
    assert as_v4["pv_media_dcr"] != as_v7["pv_media_dcr"]
    assert as_v4["config.json"] == as_v7["config.json"]
