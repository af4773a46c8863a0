"""AB media requests through the module: one request of each driver case,
read with python3-protobuf, refused with its prefix and answered; the driver
request of a created room, and the retrieved room read back and verified by
recompiling it."""

import json

import pytest

import _tamric_py as m
import proto_api
from proto_api import delimited, parse_delimited
from test_ab_media_room_functions import REQUEST

COMPILE = "Failed to compile Audience Builder request: "
DECOMPILE = "Failed to decompile Audience Builder response: "
EMPTY_AUTH = b"\x00"


@pytest.fixture(scope="module")
def classes():
    return proto_api.classes()


def os_error(call):
    with pytest.raises(OSError) as info:
        call()
    assert type(info.value) is OSError
    return info.value.args[0]


def test_signatures_and_prefixes(classes):
    assert m.compile_ab_media_request_serialized.__text_signature__ == "(input, user_auth_serialized)"
    assert m.decompile_ab_media_response_serialized.__text_signature__ == "(input, gcg_response_serialized)"
    assert os_error(lambda: m.compile_ab_media_request_serialized(
        '{"retrieveDataRoom":{"dataRoomIdHex":"abc"}}', EMPTY_AUTH)) == COMPILE + "Odd number of digits"
    wrong = classes["GcgResponse"]()
    wrong.unpublish_dataset_response.SetInParent()
    assert os_error(lambda: m.decompile_ab_media_response_serialized(
        '{"computeInsights":{"dataRoomIdHex":"01","scopeIdHex":"02"}}', delimited(wrong))) == (
        DECOMPILE + "Unexpected GcgResponse, cannot decompile as AbMediaResponse")


@pytest.mark.parametrize("version", ["v0", "v2", "v3", "v4", "v5", "v6", "v7"])
def test_published_room_carries_its_metadata_and_retrieved_room_verifies(classes, version):
    driver, python = proto_api.enclave_specifications()
    created = dict(REQUEST, driverEnclaveSpecification=driver, pythonEnclaveSpecification=python)
    room_text = m.create_ab_media_dcr_serialized(json.dumps({version: created}))
    room = json.loads(room_text)
    publish = json.dumps({"publishDataRoom": {"dataRoom": room, "showOrganizationLogo": True,
                                              "requirePassword": False}})
    request = parse_delimited(classes["GcgRequest"], m.compile_ab_media_request_serialized(publish, EMPTY_AUTH))
    create = request.create_data_room_request
    # {spare 0, logo true, password false, kind 5}, length-delimited
    assert create.data_room_metadata == bytes([4, 0x10, 0x01, 0x20, 0x05])
    compiled = classes["DataRoom"]()
    compiled.ParseFromString(proto_api.strip_length(m.compile_ab_media_dcr_serialized(room_text)))
    assert create.data_room == compiled

    response = classes["GcgResponse"]()
    response.retrieve_data_room_response.data_room.CopyFrom(create.data_room)
    response.retrieve_data_room_response.high_level_representation = create.high_level_representation
    result = m.decompile_ab_media_response_serialized('{"retrieveDataRoom":{"dataRoomIdHex":"01"}}',
                                                      delimited(response))
    assert json.loads(result) == {"retrieveDataRoom": {"dataRoom": json.loads(create.high_level_representation)}}

    elements = response.retrieve_data_room_response.data_room.initial_configuration.elements
    first, second = elements[0].__deepcopy__(), elements[1].__deepcopy__()
    elements[0].CopyFrom(second)
    elements[1].CopyFrom(first)
    assert os_error(lambda: m.decompile_ab_media_response_serialized(
        '{"retrieveDataRoom":{"dataRoomIdHex":"01"}}', delimited(response))).startswith(
        DECOMPILE + "The recompiled Audience Builder DCR representation did not reproduce, verification failed\nGot:\n")


def test_published_datasets_last_of_a_leaf_wins_and_audiences_json_is_ignored(classes):
    published = classes["GcgResponse"]()
    for leaf, digest in [("matching", b"\x01"), ("audiences.json", b"\x02"), ("matching", b"\x0a\x0b"),
                         ("audiences", b"\xff")]:
        dataset = published.retrieve_published_datasets_response.published_datasets.add()
        dataset.leaf_id, dataset.dataset_hash = leaf, digest
    assert m.decompile_ab_media_response_serialized(
        '{"retrievePublishedDatasets":{"dataRoomIdHex":""}}', delimited(published)) == (
        '{"retrievePublishedDatasets":{"audiencesDatasetHashHex":"ff","matchingDatasetHashHex":"0a0b",'
        '"demographicsDatasetHashHex":null,"segmentsDatasetHashHex":null,"embeddingsDatasetHashHex":null}}')


ROOM_ID = {"dataRoomIdHex": "0A"}
DATASET = {"dataRoomIdHex": "0a", "datasetHashHex": "0B", "encryptionKeyHex": "0c", "scopeIdHex": "0d"}
COMPUTE = {"scopeIdHex": "0d", "dataRoomIdHex": "0a"}
GENERATE = {"target_ref": "a", "audiences": [{"kind": "advertiser", "id": "a", "audience_type": "t"}]}
GENERATE_JSON = ('{"target_ref":"a","audiences":[{"kind":"advertiser","id":"a","audience_type":"t",'
                 '"audience_size":null,"mutable":null}]}')
LAL = {"target_ref": "l", "audiences": []}
AUDIENCE = dict(COMPUTE, generateAudience=GENERATE)
LOOKALIKE = dict(AUDIENCE, lalAudience=LAL)
ROOM = object()  # stands for a created room with both flags set


def _answer(classes, case, **fields):
    response = classes["GcgResponse"]()
    getattr(response, case).SetInParent()
    for name, value in fields.items():
        setattr(getattr(response, case), name, value)
    return delimited(response)


def _node(node, files=None):
    return {"compute_node_ids": [node], "data_room_id": b"\x0a", "scope_id": b"\x0d", "spare_flag": False,
            "parameters": files or {}, "spare_pairs": {}}


# One sample of each driver request: (tag, payload, GcgRequest case, its fields;
# a failing payload and its message; the driver's answer and the result).
DRIVER_CASES = [
    ("publishDataRoom", ROOM, "create_data_room_request",
     {"data_room_metadata": bytes.fromhex("06100118012005")},
     ("null room", "Unknown media insights computation definition"),
     ("create_data_room_response", {"data_room_id": b"\x0a\x0b\x0c"}),
     '{"publishDataRoom":{"dataRoomId":"0a0b0c"}}'),
    ("retrieveDataRoom", ROOM_ID, "retrieve_data_room_request", {"data_room_id": b"\x0a"},
     ({"dataRoomIdHex": "0x12"}, "Invalid character 'x' at position 1"),
     ("retrieve_data_room_response", {}), DECOMPILE + "data_room not set"),
    ("publishEmbeddingsDataset", DATASET, "publish_dataset_request",
     {"dataset_hash": b"\x0b", "data_room_id": b"\x0a", "leaf_id": "embeddings", "encryption_key": b"\x0c",
      "scope_id": b"\x0d"},
     (dict(DATASET, datasetHashHex="0g", dataRoomIdHex="zz"), "Invalid character 'g' at position 1"),
     ("publish_dataset_response", {}), '{"publishEmbeddingsDataset":{}}'),
    ("unpublishAudiencesJson", ROOM_ID, "unpublish_dataset_request", {"data_room_id": b"\x0a",
                                                                      "leaf_id": "audiences.json"},
     ({"dataRoomIdHex": "abc"}, "Odd number of digits"),
     ("publish_dataset_response", {}), DECOMPILE + "Unexpected GcgResponse, cannot decompile as AbMediaResponse"),
    ("retrievePublishedDatasets", ROOM_ID, "retrieve_published_datasets_request", {"data_room_id": b"\x0a"},
     ({}, "missing field `dataRoomIdHex` at line 1 column 32"),
     ("retrieve_published_datasets_response", {}),
     '{"retrievePublishedDatasets":{"audiencesDatasetHashHex":null,"matchingDatasetHashHex":null,'
     '"demographicsDatasetHashHex":null,"segmentsDatasetHashHex":null,"embeddingsDatasetHashHex":null}}'),
    ("getAudiencesValidationReport", COMPUTE, "execute_compute_request", _node("audiences_validation_report"),
     ({"dataRoomIdHex": "0q", "scopeIdHex": "zz"}, "Invalid character 'q' at position 1"),
     ("execute_compute_response", {"job_id": b"\x01\xab"}),
     '{"getAudiencesValidationReport":{"computeNodeName":"audiences_validation_report","jobIdHex":"01ab"}}'),
    ("getLookalikeAudienceStatistics", AUDIENCE, "execute_compute_request",
     _node("get_lookalike_audience_statistics_id", {"generate_audience.json": GENERATE_JSON}),
     (COMPUTE, "missing field `generateAudience` at line 1 column 78"),
     ("execute_compute_response", {}),
     '{"getLookalikeAudienceStatistics":{"computeNodeName":"get_lookalike_audience_statistics_id","jobIdHex":""}}'),
    ("estimateAudienceSizeForAdvertiserLal", LOOKALIKE, "execute_compute_request",
     _node("estimate_audience_size_for_advertiser_lal",
           {"generate_audience.json": GENERATE_JSON, "lal_audience.json": '{"target_ref":"l","audiences":[]}'}),
     (AUDIENCE, "missing field `lalAudience` at line 1 column 197"),
     ("unpublish_dataset_response", {}), DECOMPILE + "Unexpected GcgResponse, cannot decompile as AbMediaResponse"),
    ("pythonEnvReport", COMPUTE, "execute_compute_request", _node("pv_media_dcr_python_env_report"),
     ({"dataRoomIdHex": "", "scopeIdHex": "z"}, "Odd number of digits"),
     ("execute_compute_response", {"job_id": b"\xff"}),
     '{"pythonEnvReport":{"computeNodeName":"pv_media_dcr_python_env_report","jobIdHex":"ff"}}'),
]


@pytest.fixture(scope="module")
def created_room():
    driver, python = proto_api.enclave_specifications()
    return json.loads(m.create_ab_media_dcr_serialized(
        json.dumps({"v0": dict(REQUEST, driverEnclaveSpecification=driver, pythonEnclaveSpecification=python)})))


def _payload(payload, room):
    if payload is ROOM:
        return {"dataRoom": room, "showOrganizationLogo": True, "requirePassword": True}
    if payload == "null room":
        return {"dataRoom": dict(room, v0=dict(room["v0"], compute=None)), "showOrganizationLogo": False,
                "requirePassword": False}
    return payload


@pytest.mark.parametrize("tag,payload,case,fields,failing,answer,result", DRIVER_CASES,
                         ids=[row[0] for row in DRIVER_CASES])
def test_each_driver_case(classes, created_room, tag, payload, case, fields, failing, answer, result):
    auth = classes["UserAuth"]()
    auth.pki.cert_chain_pem = b"chain"
    auth.pki.id_mac = b"mac"
    text = json.dumps({tag: _payload(payload, created_room)})
    request = parse_delimited(classes["GcgRequest"], m.compile_ab_media_request_serialized(text, delimited(auth)))
    assert request.user_auth == auth
    assert request.WhichOneof("gcg_request") == case
    inner = getattr(request, case)
    for name, expected in fields.items():
        value = getattr(inner, name)
        if isinstance(expected, list):
            value = list(value)
        elif isinstance(expected, dict):
            value = dict(value)
        assert value == expected, name

    bad_text = json.dumps({tag: _payload(failing[0], created_room)})
    message = os_error(lambda: m.compile_ab_media_request_serialized(bad_text, b""))
    assert message == COMPILE + failing[1]

    response_case, response_fields = answer
    answer_bytes = _answer(classes, response_case, **response_fields)
    if result.startswith(DECOMPILE):
        assert os_error(lambda: m.decompile_ab_media_response_serialized(text, answer_bytes)) == result
    else:
        assert m.decompile_ab_media_response_serialized(text, answer_bytes) == result
