"""v0 media insights rooms created and compiled through _tamric_py, read back
with python3-protobuf: the room, every worker configuration and static file
inside it, and the compile errors as Python sees them."""

import os
import json

import pytest

import _tamric_py as m
import proto_api
import support_archives
from proto_api import parse_delimited

PREFIX = "Failed to compile Media Insights DCR: "
ALL_FLAGS = dict(enableDebugMode=True, enableInsights=True, enableLookalike=True, enableRetargeting=True)


@pytest.fixture(scope="module")
def classes():
    return proto_api.classes()


def request(classes, **changes):
    driver, python = proto_api.enclave_specifications()
    value = {
        "id": "room-7", "name": "Shoes", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
        "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x", "adv2@x"], "observerEmails": ["obs@x"],
        "agencyEmails": ["agency@x"], "enableDebugMode": False, "enableInsights": False, "enableLookalike": False,
        "enableRetargeting": False, "authenticationRootCertificatePem": "-----BEGIN CERTIFICATE-----",
        "driverEnclaveSpecification": driver, "pythonEnclaveSpecification": python,
        "matchingIdFormat": "EMAIL",
        "modelEvaluation": {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["JACCARD"]},
    }
    value.update(changes)
    return value


def create(classes, **changes):
    return m.create_media_insights_dcr_serialized(json.dumps({"v0": request(classes, **changes)}))


def compiled(classes, room_text):
    return parse_delimited(classes["DataRoom"], m.compile_media_insights_dcr_serialized(room_text))


def read_branch(classes, branch):
    """The branch's worker configuration, parsed as the message its enclave runs."""
    if branch.attestation_specification_id == "attestation_specification-driver:1":
        return parse_delimited(classes["StaticContentConfiguration"], branch.config)
    return parse_delimited(classes["ContainerWorkerConfiguration"], branch.config)


@pytest.mark.parametrize("flags", [{}, ALL_FLAGS], ids=["no flags", "all flags"])
def test_created_rooms_compile_and_read_back(classes, flags):
    text = create(classes, **flags)
    room = compiled(classes, text)
    assert m.compile_media_insights_dcr_serialized(text) == m.compile_media_insights_dcr_serialized(input=text)
    assert (room.id, room.name, room.description) == ("room-7", "Shoes", "Shoes")
    assert room.governance_protocol.WhichOneof("policy") == "affected_data_owners_approve_policy"

    elements = room.initial_configuration.elements
    ids = [e.id for e in elements]
    driver, python = proto_api.attestations()
    assert elements[2].attestation_specification == driver
    assert elements[3].attestation_specification == python
    assert ids[2:4] == ["attestation_specification-driver:1", "attestation_specification-python:2"]

    files = {}
    containers = {}
    for element in elements:
        if element.WhichOneof("element") != "compute_node":
            continue
        node = element.compute_node
        assert node.node_name == element.id
        if node.WhichOneof("node") != "branch":
            continue
        config = read_branch(classes, node.branch)
        if node.branch.output_format == 0:
            assert node.branch.protocol.version == 1
            files[element.id] = config.content.content
        else:
            assert node.branch.attestation_specification_id == "attestation_specification-python:2"
            assert node.branch.protocol.version == 3
            containers[element.id] = (node.branch, config.task)
    assert files["pv_media_dcr"] == support_archives.archive_bytes("media_insights_v0")
    assert json.loads(files["lm_dcr_config.json"]) == {
        "modelEvaluation": {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["JACCARD"]},
        "enableDebugMode": bool(flags), "enableRetargeting": bool(flags), "enableInsights": bool(flags),
        "enableLookalike": bool(flags)}

    branch, task = containers["get_audience_user_list" if flags else "overlap_basic"]
    assert list(task.command) == ["python3", "/input/run.py"]
    assert task.output_path == "/output"
    assert task.include_logs_on_error == task.include_logs_on_success == bool(flags)
    assert [(p.path, p.dependency) for p in task.mount_points][0][0] == "run.py"
    assert list(branch.dependencies) == [p.dependency for p in task.mount_points]
    _, ingest = containers["ingest_audiences"]
    assert ingest.minimum_container_memory_size == 2147483648
    assert ingest.extra_chunk_cache_size_to_available_memory_ratio == 1.0
    assert not ingest.HasField("network_access")

    python_nodes = [name for name, (_, t) in containers.items() if list(t.command)[:1] == ["python3"]]
    debug_nodes = [name for name in containers if name.endswith(("_log", "_timer_report"))]
    assert len(python_nodes) == (17 if flags else 8)
    assert len(debug_nodes) == (34 if flags else 0)

    users = {e.id: e.user_permission for e in elements if e.WhichOneof("element") == "user_permission"}
    assert list(users) == ["permission_advertiser_adv@x", "permission_advertiser_adv2@x",
                           "permission_publisher_pub@x", "permission_observer_obs@x",
                           "permission_agency_agency@x"]
    counts = [len(u.permissions) for u in users.values()]
    assert counts == ([11, 11, 11, 5, 8] if not flags else [68 + 11 + 2 + 5 + 2, 68 + 11 + 2 + 5 + 2,
                                                               68 + 11 + 2 + 5 + 2, 68 + 5 + 2 + 1 + 2,
                                                               68 + 8 + 2 + 5 + 2])
    assert all(u.authentication_method_id == "authentication_method" for u in users.values())
    method = elements[ids.index("authentication_method")].authentication_method
    assert method.pv_pki.root_certificate_pem == b"-----BEGIN CERTIFICATE-----"
    assert not method.HasField("personal_pki") and not method.HasField("dcr_secret")


def test_rate_limits_and_the_parameter(classes):
    text = create(classes, enableLookalike=True, rateLimitPublishDataWindowSeconds=60,
                  rateLimitPublishDataNumPerWindow=3)
    elements = {e.id: e for e in compiled(classes, text).initial_configuration.elements}
    for leaf in ("audiences", "matching", "segments", "demographics", "embeddings"):
        window = elements[leaf].compute_node.rate_limiting.window
        assert (window.time_window_seconds, window.num_max_executions) == (60, 3)
    assert not elements["activated_audiences.json"].compute_node.HasField("rate_limiting")
    parameter = elements["requested_audience.json"].compute_node
    assert parameter.WhichOneof("node") == "parameter" and parameter.parameter.is_required


@pytest.mark.parametrize("changes, message", [
    ({"advertiserEmails": []},
     "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"),
    ({"publisherEmails": ['a"b']},
     'User pub@x is set as the main publisher, however is not listed in the publisher list ["a\\"b"]'),
    ({"agencyEmails": ["obs@x"]}, "User obs@x cannot have multiple roles"),
])
def test_participant_errors(classes, changes, message):
    with pytest.raises(OSError) as info:
        m.compile_media_insights_dcr_serialized(create(classes, **changes))
    assert type(info.value) is OSError
    assert info.value.args == (PREFIX + message,)


def test_attestation_errors(classes):
    bad = dict(request(classes)["driverEnclaveSpecification"], attestationProtoBase64="%%%")
    with pytest.raises(OSError) as info:
        m.compile_media_insights_dcr_serialized(create(classes, driverEnclaveSpecification=bad))
    assert info.value.args[0].startswith(PREFIX + "Failed to decode attestation specification: ")
    empty = dict(bad, attestationProtoBase64="")
    with pytest.raises(OSError) as info:
        m.compile_media_insights_dcr_serialized(create(classes, pythonEnclaveSpecification=empty))
    assert info.value.args[0].startswith(PREFIX)
    assert "Failed to decode attestation specification" not in info.value.args[0]


def test_the_example_creation_request_compiles(classes):
    examples = os.path.join(proto_api.SOURCE_DIR, "examples")
    with open(os.path.join(examples, "create_media_insights_v0.json"), encoding="utf-8") as f:
        room_text = m.create_media_insights_dcr_serialized(f.read())
    room = compiled(classes, room_text)
    assert room.id == "media-insights-demo"
    first = room.initial_configuration.elements[2].attestation_specification
    assert first.WhichOneof("attestation_specification") == "intel_dcap" and first.intel_dcap.accept_debug
