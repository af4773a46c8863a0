"""Lookalike media requests through _tamric_py: every request kind that
needs no room compiler compiles into a driver request that python3-protobuf
reads and re-encodes byte for byte, answers read back, and errors carry
their prefixes."""

import json

import pytest

import _tamric_py as m
import proto_api
from memory_growth import assert_no_growth
from proto_api import delimited, parse_delimited

COMPILE = "Failed to compile LMDCR request: "
DECOMPILE = "Failed to decompile LMDCR response: "
EMPTY_AUTH = b"\x00"


@pytest.fixture(scope="module")
def classes():
    return proto_api.classes()


def os_error(call):
    with pytest.raises(OSError) as info:
        call()
    assert type(info.value) is OSError
    return info.value.args[0]


ROOM_ID = {"dataRoomIdHex": "0A"}
DATASET = {"dataRoomIdHex": "0a", "datasetHashHex": "0B", "encryptionKeyHex": "0c", "scopeIdHex": "0d"}
COMPUTE = {"scopeIdHex": "0d", "dataRoomIdHex": "0a"}
AUDIENCE = dict(COMPUTE, requestedAudience={"audienceType": "A", "reach": 3})

# tag -> (payload, GcgRequest case, leaf or node)
KINDS = {
    "retrieveDataRoom": (ROOM_ID, "retrieve_data_room_request", None),
    "publishAdvertiserDataset": (DATASET, "publish_dataset_request", "audiences"),
    "publishPublisherUsersDataset": (DATASET, "publish_dataset_request", "matching"),
    "unpublishPublisherUsersDataset": (ROOM_ID, "unpublish_dataset_request", "matching"),
    "unpublishAdvertiserDataset": (ROOM_ID, "unpublish_dataset_request", "audiences"),
    "unpublishDemographicsDataset": (ROOM_ID, "unpublish_dataset_request", "demographics"),
    "unpublishEmbeddingsDataset": (ROOM_ID, "unpublish_dataset_request", "embeddings"),
    "unpublishSegmentsDataset": (ROOM_ID, "unpublish_dataset_request", "segments"),
    "retrievePublishedDatasets": (ROOM_ID, "retrieve_published_datasets_request", None),
    "calculateOverlapBasic": (COMPUTE, "execute_compute_request", "overlap_basic"),
    "calculateOverlapInsights": (COMPUTE, "execute_compute_request", "consentless_overlap_insights"),
    "publishDemographicsDataset": (DATASET, "publish_dataset_request", "demographics"),
    "publishSegmentsDataset": (DATASET, "publish_dataset_request", "segments"),
    "publishEmbeddingsDataset": (DATASET, "publish_dataset_request", "embeddings"),
    "publishActivatedAudiencesConfig": (DATASET, "publish_dataset_request", "activated_audiences.json"),
    "unpublishActivatedAudiencesConfig": (ROOM_ID, "unpublish_dataset_request", "activated_audiences.json"),
    "calculateModelledAudienceInsights": (COMPUTE, "execute_compute_request", "modelled_audience_insights"),
    "calculateModelledAudienceInsightsView": (COMPUTE, "execute_compute_request", "modelled_audience_insights_view"),
    "computeAudienceSizes": (COMPUTE, "execute_compute_request", "compute_audience_sizes"),
    "getLookalikeAudience": (AUDIENCE, "execute_compute_request", "get_lookalike_audience"),
    "viewPublishedActivatedAudiences": (COMPUTE, "execute_compute_request", "view_published_activated_audiences"),
    "viewActivatedAudiences": (COMPUTE, "execute_compute_request", "view_activated_audiences"),
    "ingestAudiencesReport": (COMPUTE, "execute_compute_request", "ingest_audiences_report"),
    "retrieveModelQualityReport": (COMPUTE, "execute_compute_request", "retrieve_model_quality_report"),
}


def test_functions_and_signatures():
    for name, second in [("compile_lookalike_media_request_serialized", "user_auth_serialized"),
                         ("decompile_lookalike_media_response_serialized", "gcg_response_serialized")]:
        assert name in m.__all__
        assert getattr(m, name).__module__ == "_tamric_py"
        assert getattr(m, name).__text_signature__ == f"(input, {second})"


@pytest.mark.parametrize("tag", list(KINDS))
def test_every_kind_decodes_with_python_protobuf(classes, tag):
    payload, case, target = KINDS[tag]
    auth = classes["UserAuth"]()
    auth.pki.cert_chain_pem = b"chain"
    auth.pki.id_mac = b"mac"
    request = parse_delimited(classes["GcgRequest"], m.compile_lookalike_media_request_serialized(
        input=json.dumps({tag: payload}), user_auth_serialized=delimited(auth)))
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
        assert inner.scope_id == b"\x0d" and not inner.spare_flag and not inner.spare_pairs
        expected = {"requested_audience.json": '{"audienceType":"A","reach":3.0}'} if tag == "getLookalikeAudience" \
            else {}
        assert dict(inner.parameters) == expected


def test_an_empty_identity_is_sent_as_two_bytes():
    assert m.compile_lookalike_media_request_serialized('{"retrieveDataRoom":["01"]}', EMPTY_AUTH + b"junk") == \
        bytes.fromhex("070a001a030a0101")


def test_errors_carry_the_prefixes():
    assert os_error(lambda: m.compile_lookalike_media_request_serialized(
        '{"retrieveDataRoom":{"dataRoomIdHex":"0g"}}', EMPTY_AUTH)) == COMPILE + "Invalid character 'g' at position 1"
    assert os_error(lambda: m.compile_lookalike_media_request_serialized(
        '{"retrieveDataRoom":{"dataRoomIdHex":"01"}}', b"")) == (
        COMPILE + "failed to decode Protobuf message: invalid varint")
    assert os_error(lambda: m.compile_lookalike_media_request_serialized('"retrieveDataRoom"', EMPTY_AUTH)) == (
        COMPILE + "invalid type: unit variant, expected struct variant")
    unknown_room = {"features": [], "consumes": {"optional": [], "required": []}, "compute": None}
    publish = json.dumps({"publishDataRoom": {"dataRoom": {"v3": unknown_room}, "showOrganizationLogo": False,
                                              "requirePassword": False}})
    assert os_error(lambda: m.compile_lookalike_media_request_serialized(publish, b"")) == (
        COMPILE + "Encountered an unknown compute version that is not known to this version of the compiler")
    assert os_error(lambda: m.decompile_lookalike_media_response_serialized(
        '{"calculateOverlapBasic":["",""]}', b"\x00")) == DECOMPILE + "gcg_response not set"
    assert os_error(lambda: m.decompile_lookalike_media_response_serialized(
        '{"calculateOverlapBasic":[""]}', b"")).startswith(DECOMPILE + "invalid length 1, expected struct variant "
                                                            "LookalikeMediaRequest::CalculateOverlapBasic with 2")


def test_arguments_are_checked_in_order():
    with pytest.raises(TypeError, match="user_auth_serialized"):
        m.compile_lookalike_media_request_serialized('{"retrieveDataRoom":["01"]}', bytearray(b"\x00"))
    with pytest.raises(TypeError, match="gcg_response_serialized"):
        m.decompile_lookalike_media_response_serialized('{"retrieveDataRoom":["01"]}', "\x00")
    with pytest.raises(TypeError, match="input"):
        m.compile_lookalike_media_request_serialized(b"{}", "not bytes")

    class Auth(bytes):
        pass

    assert m.compile_lookalike_media_request_serialized('{"retrieveDataRoom":["01"]}', Auth(EMPTY_AUTH)) == \
        bytes.fromhex("070a001a030a0101")


def test_answers(classes):
    response = classes["GcgResponse"]()
    response.execute_compute_response.job_id = b"\x01\xab"
    assert m.decompile_lookalike_media_response_serialized(
        '{"computeAudienceSizes":{"dataRoomIdHex":"zz","scopeIdHex":"zz"}}', delimited(response)) == \
        '{"computeAudienceSizes":{"computeNodeName":"compute_audience_sizes","jobIdHex":"01ab"}}'
    published = classes["GcgResponse"]()
    for leaf, digest in [("matching", b"\x01"), ("activated_audiences.json", b"\x02"), ("embeddings", b"\xff")]:
        dataset = published.retrieve_published_datasets_response.published_datasets.add()
        dataset.leaf_id, dataset.dataset_hash = leaf, digest
    assert json.loads(m.decompile_lookalike_media_response_serialized(
        '{"retrievePublishedDatasets":["01"]}', delimited(published))) == {"retrievePublishedDatasets": {
            "advertiserDatasetHashHex": None, "publisherDatasetHashHex": "01", "demographicsDatasetHashHex": None,
            "segmentsDatasetHashHex": None, "embeddingsDatasetHashHex": "ff"}}
    failure = classes["GcgResponse"]()
    failure.failure = "the driver says no"
    assert os_error(lambda: m.decompile_lookalike_media_response_serialized(
        '{"publishDataRoom":{}}', delimited(failure))).startswith(DECOMPILE + "missing field `dataRoom`")
    assert os_error(lambda: m.decompile_lookalike_media_response_serialized(
        '{"unpublishSegmentsDataset":["01"]}', delimited(failure))) == DECOMPILE + "the driver says no"


def test_no_memory_growth_over_many_calls(classes):
    response = classes["GcgResponse"]()
    response.execute_compute_response.job_id = b"\x01"
    answer = delimited(response)
    audience = json.dumps({"getLookalikeAudience": AUDIENCE})

    def run(n):
        for _ in range(n):
            m.compile_lookalike_media_request_serialized(audience, EMPTY_AUTH)
            m.decompile_lookalike_media_response_serialized(audience, answer)
            try:
                m.compile_lookalike_media_request_serialized('{"retrieveDataRoom":["0"]}', EMPTY_AUTH)
            except OSError:
                pass

    assert_no_growth(run, warm_up=100, rounds=3_000, rss_limit=24 * 1024 * 1024)
