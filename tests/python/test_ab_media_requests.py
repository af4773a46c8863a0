"""AB media requests through the module: the driver request of a created
room, and the retrieved room read back and verified by recompiling it."""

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


def test_published_room_carries_its_metadata_and_retrieved_room_verifies(classes):
    driver, python = proto_api.enclave_specifications()
    created = dict(REQUEST, driverEnclaveSpecification=driver, pythonEnclaveSpecification=python)
    room_text = m.create_ab_media_dcr_serialized(json.dumps({"v0": created}))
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
