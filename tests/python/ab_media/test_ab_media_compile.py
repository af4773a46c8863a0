"""compile_ab_media_dcr_serialized: v0 and v1 AB media rooms read back with
python3-protobuf. Every Python node carries the script and mounts of the
script table, the package archive is the embedded one, and the room's
participants and errors come through the module."""
import json

import pytest
from ab_media_room import room_archive
from ab_media_script_table import NODES, assemble, mounts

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
    with pytest.raises(Exception) as error:
        m.compile_ab_media_dcr_serialized(room_text("v2", []))
    assert str(error.value) == prefix + "AB media data rooms of compute version 'v2' are not supported by this build"
