"""Media insights requests through _tamric_py: every request kind compiles
into a driver request that python3-protobuf reads, a compiled v0 room is
published and verified when retrieved, and errors carry their prefixes."""

import base64
import json

import pytest

import _tamric_py as m
import proto_api
from proto_api import delimited, parse_delimited

COMPILE = "Failed to compile MIDCR request: "
DECOMPILE = "Failed to decompile MIDCR response: "
EMPTY_AUTH = b"\x00"


@pytest.fixture(scope="module")
def classes():
    return proto_api.classes()


def os_error(call):
    with pytest.raises(OSError) as info:
        call()
    assert type(info.value) is OSError
    return info.value.args[0]


def v0_room(classes, **flags):
    spec = classes["AttestationSpecification"]
    driver, python = spec(), spec()
    driver.intel_dcap.mrenclave = bytes(range(32))
    python.aws_nitro.pcr0 = b"\x01\x02"
    request = {
        "id": "room-7", "name": "Shoes", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
        "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x"], "observerEmails": [], "agencyEmails": [],
        "enableDebugMode": False, "enableInsights": True, "enableLookalike": False, "enableRetargeting": False,
        "authenticationRootCertificatePem": "pem",
        "driverEnclaveSpecification": {"id": "driver:1", "workerProtocol": 1,
                                       "attestationProtoBase64": base64.b64encode(delimited(driver)).decode()},
        "pythonEnclaveSpecification": {"id": "python:2", "workerProtocol": 3,
                                       "attestationProtoBase64": base64.b64encode(delimited(python)).decode()},
        "matchingIdFormat": "EMAIL",
    }
    request.update(flags)
    return m.create_media_insights_dcr_serialized(json.dumps({"v0": request}))


DATASET = {"dataRoomIdHex": "0a", "datasetHashHex": "0B", "encryptionKeyHex": "0c", "scopeIdHex": "0d"}
COMPUTE = {"dataRoomIdHex": "0a", "scopeIdHex": "0d"}
AUDIENCE = dict(COMPUTE, requestedAudience={"audience_type": "A", "activation_type": "B", "reach": 22})

# tag -> (payload, GcgRequest case, leaf or node)
KINDS = {
    "retrieveDataRoom": ({"dataRoomIdHex": "0a"}, "retrieve_data_room_request", None),
    "retrievePublishedDatasets": ({"dataRoomIdHex": "0a"}, "retrieve_published_datasets_request", None),
    "publishAdvertiserDataset": (DATASET, "publish_dataset_request", "audiences"),
    "publishPublisherUsersDataset": (DATASET, "publish_dataset_request", "matching"),
    "publishDemographicsDataset": (DATASET, "publish_dataset_request", "demographics"),
    "publishSegmentsDataset": (DATASET, "publish_dataset_request", "segments"),
    "publishEmbeddingsDataset": (DATASET, "publish_dataset_request", "embeddings"),
    "publishActivatedAudiencesConfig": (DATASET, "publish_dataset_request", "activated_audiences.json"),
    "unpublishAdvertiserDataset": ({"dataRoomIdHex": "0a"}, "unpublish_dataset_request", "audiences"),
    "unpublishPublisherUsersDataset": ({"dataRoomIdHex": "0a"}, "unpublish_dataset_request", "matching"),
    "unpublishDemographicsDataset": ({"dataRoomIdHex": "0a"}, "unpublish_dataset_request", "demographics"),
    "unpublishSegmentsDataset": ({"dataRoomIdHex": "0a"}, "unpublish_dataset_request", "segments"),
    "unpublishEmbeddingsDataset": ({"dataRoomIdHex": "0a"}, "unpublish_dataset_request", "embeddings"),
    "unpublishActivatedAudiencesConfig": ({"dataRoomIdHex": "0a"}, "unpublish_dataset_request",
                                          "activated_audiences.json"),
    "computeInsights": (COMPUTE, "execute_compute_request", "compute_insights"),
    "computeAvailableAudiences": (COMPUTE, "execute_compute_request", "compute_available_audiences"),
    "computeOverlapStatistics": (COMPUTE, "execute_compute_request", "compute_overlap_statistics"),
    "getAudienceUserList": (AUDIENCE, "execute_compute_request", "get_audience_user_list"),
    "getAudienceUserListForAdvertiser": (AUDIENCE, "execute_compute_request", "get_audience_user_list_for_advertiser"),
    "getAudiencesForPublisher": (COMPUTE, "execute_compute_request", "get_audiences_for_publisher"),
    "getAudiencesForAdvertiser": (COMPUTE, "execute_compute_request", "get_audiences_for_advertiser"),
    "ingestAudiencesReport": (COMPUTE, "execute_compute_request", "ingest_audiences_report"),
    "retrieveModelQualityReport": (COMPUTE, "execute_compute_request", "retrieve_model_quality_report"),
}


def test_functions_and_signatures():
    for name, second in [("compile_media_insights_request_serialized", "user_auth_serialized"),
                         ("decompile_media_insights_response_serialized", "gcg_response_serialized")]:
        assert name in m.__all__
        assert getattr(m, name).__text_signature__ == f"(input, {second})"


@pytest.mark.parametrize("tag", sorted(KINDS))
def test_every_kind_decodes_with_python_protobuf(classes, tag):
    payload, case, target = KINDS[tag]
    auth = classes["UserAuth"]()
    auth.pki.cert_chain_pem = b"chain"
    auth.pki.id_mac = b"mac"
    request = parse_delimited(classes["GcgRequest"],
                              m.compile_media_insights_request_serialized(json.dumps({tag: payload}), delimited(auth)))
    assert request.user_auth == auth
    assert request.WhichOneof("gcg_request") == case
    inner = getattr(request, case)
    assert inner.data_room_id == b"\x0a"
    if case == "publish_dataset_request":
        assert (inner.dataset_hash, inner.leaf_id, inner.encryption_key, inner.scope_id) == (
            b"\x0b", target, b"\x0c", b"\x0d")
    elif case == "unpublish_dataset_request":
        assert inner.leaf_id == target
    elif case == "execute_compute_request":
        assert list(inner.compute_node_ids) == [target]
        assert inner.scope_id == b"\x0d"
        expected = {}
        if "requestedAudience" in payload:
            expected = {"requested_audience.json": '{"audience_type":"A","activation_type":"B","reach":22.0}'}
        assert dict(inner.parameters) == expected


def test_errors_carry_the_prefixes():
    assert os_error(lambda: m.compile_media_insights_request_serialized(
        '{"retrieveDataRoom":{"dataRoomIdHex":"0g"}}', EMPTY_AUTH)) == COMPILE + "Invalid character 'g' at position 1"
    assert os_error(lambda: m.compile_media_insights_request_serialized(
        '{"retrieveDataRoom":{"dataRoomIdHex":"01"}}', b"")) == (
        COMPILE + "failed to decode Protobuf message: invalid varint")
    assert os_error(lambda: m.compile_media_insights_request_serialized('"retrieveDataRoom"', EMPTY_AUTH)) == (
        COMPILE + "invalid type: unit variant, expected struct variant")
    assert os_error(lambda: m.decompile_media_insights_response_serialized(
        '{"computeInsights":["",""]}', b"\x00")) == DECOMPILE + "gcg_response not set"
    with pytest.raises(TypeError, match="user_auth_serialized"):
        m.compile_media_insights_request_serialized('{"retrieveDataRoom":["01"]}', bytearray(b"\x00"))
    with pytest.raises(TypeError, match="gcg_response_serialized"):
        m.decompile_media_insights_response_serialized('{"retrieveDataRoom":["01"]}', "\x00")


def test_compute_answer(classes):
    response = classes["GcgResponse"]()
    response.execute_compute_response.job_id = b"\x01\xab"
    assert m.decompile_media_insights_response_serialized(
        '{"computeInsights":{"computeNodeName":"x","dataRoomIdHex":"zz","scopeIdHex":"zz"}}',
        delimited(response)) == '{"computeInsights":{"computeNodeName":"compute_insights","jobIdHex":"01ab"}}'


@pytest.mark.parametrize("logo,password,metadata", [
    (False, False, b"\x02\x20\x04"),
    (True, False, b"\x04\x10\x01\x20\x04"),
    (True, True, b"\x06\x10\x01\x18\x01\x20\x04"),
])
def test_published_room_is_the_compiled_room(classes, logo, password, metadata):
    room_text = v0_room(classes)
    room = json.loads(room_text)
    room["v0"]["unknownMember"] = [1, 2]
    request = {"publishDataRoom": {"dataRoom": room, "showOrganizationLogo": logo, "requirePassword": password}}
    gcg = parse_delimited(classes["GcgRequest"],
                          m.compile_media_insights_request_serialized(json.dumps(request, indent=1), EMPTY_AUTH))
    create = gcg.create_data_room_request
    compiled = parse_delimited(classes["DataRoom"], m.compile_media_insights_dcr_serialized(room_text))
    assert create.data_room == compiled
    assert create.high_level_representation == room_text.encode()
    assert create.data_room_metadata == metadata


def test_retrieved_room_is_verified(classes):
    room_text = v0_room(classes, enableLookalike=True)
    compiled = parse_delimited(classes["DataRoom"], m.compile_media_insights_dcr_serialized(room_text))
    request = '{"retrieveDataRoom":{"dataRoomIdHex":"not hex"}}'
    stored_text = json.dumps(json.loads(room_text), indent=2)
    result = m.decompile_media_insights_response_serialized(request, proto_api.retrieved_room_answer(compiled, stored_text))
    assert result == '{"retrieveDataRoom":{"dataRoom":' + room_text + "}}"

    changed = classes["DataRoom"]()
    changed.CopyFrom(compiled)
    changed.name = "Other"
    text = os_error(lambda: m.decompile_media_insights_response_serialized(
        request, proto_api.retrieved_room_answer(changed, stored_text)))
    head = DECOMPILE + "The recompiled Media DCR representation did not reproduce, verification failed\nGot:\n"
    assert text.startswith(head)
    got, recompiled = text[len(head):].split("\nRecompiled:\n")
    assert '    name: "Other",\n' in got and '    name: "Shoes",\n' in recompiled
    assert got.replace('"Other"', '"Shoes"') == recompiled


def test_no_memory_growth_over_many_calls(classes):
    from memory_growth import assert_no_growth

    room_text = v0_room(classes)
    compiled = parse_delimited(classes["DataRoom"], m.compile_media_insights_dcr_serialized(room_text))
    answer = proto_api.retrieved_room_answer(compiled, room_text)
    publish = json.dumps({"publishDataRoom": {"dataRoom": json.loads(room_text), "showOrganizationLogo": True,
                                              "requirePassword": False}})
    audience = json.dumps({"getAudienceUserList": AUDIENCE})

    def run(n):
        for _ in range(n):
            m.compile_media_insights_request_serialized(audience, EMPTY_AUTH)
            m.compile_media_insights_request_serialized(publish, EMPTY_AUTH)
            m.decompile_media_insights_response_serialized('{"retrieveDataRoom":["01"]}', answer)
            try:
                m.decompile_media_insights_response_serialized('{"retrieveDataRoom":["01"]}', b"")
            except OSError:
                pass

    assert_no_growth(run, warm_up=50, rounds=1_000, rss_limit=24 * 1024 * 1024)
