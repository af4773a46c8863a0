"""The lookalike media room functions of _tamric_py: create, features and
consumed data sets, end to end through the module."""

import json

import pytest

import _tamric_py as m
from memory_growth import assert_no_growth

FUNCTIONS = {
    "compile_lookalike_media_data_room_serialized": ("input", "Failed to compile LAL DCR: "),
    "create_lookalike_media_data_room_serialized": ("input", "Failed to create LAL DCR: "),
    "get_lookalike_media_data_room_features_serialized": ("input", "Failed to get features for LMDCR: "),
    "get_lookalike_media_data_room_consumed_datasets_serialized": (
        "lm_dcr_serialized", "Failed to get consumed datasets for LMDCR: "),
}

DRIVER = {"id": "driver", "attestationProtoBase64": "AA==", "workerProtocol": 1}
PYTHON = {"id": "python", "attestationProtoBase64": "AQ==", "workerProtocol": 2}
PARTICIPANTS = {
    "id": "room-1", "name": "Room", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
    "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x"], "observerEmails": [], "agencyEmails": [],
}
ROOM = dict(PARTICIPANTS, enableDownloadByPublisher=True, enableDownloadByAdvertiser=True,
            enableDownloadByAgency=True, enableOverlapInsights=True, enableAuditLogRetrieval=True,
            enableDevComputations=True, authenticationRootCertificatePem="pem", driverEnclaveSpecification=DRIVER,
            pythonEnclaveSpecification=PYTHON, matchingIdFormat="EMAIL")
CREATE_V3 = dict(PARTICIPANTS, enableAuditLogRetrieval=True, enableDevComputations=False, enableDebugMode=True,
                 authenticationRootCertificatePem="pem", driverEnclaveSpecification=DRIVER,
                 pythonEnclaveSpecification=PYTHON, matchingIdFormat="STRING", hashMatchingIdWith="SHA256_HEX")
LEGACY_DATASETS = '{"optional":["DEMOGRAPHICS_DATA","EMBEDDINGS_DATA"],"required":["MATCHING_DATA","SEGMENTS_DATA"]}'


def _os_error(call):
    with pytest.raises(OSError) as info:
        call()
    assert type(info.value) is OSError
    assert len(info.value.args) == 1
    return info.value.args[0]


def test_functions_are_registered_in_order_with_their_signatures():
    assert [name for name in m.__all__ if name in FUNCTIONS] == list(FUNCTIONS)
    for name, (parameter, _) in FUNCTIONS.items():
        f = getattr(m, name)
        assert f.__module__ == "_tamric_py"
        assert f.__text_signature__ == f"({parameter})"


@pytest.mark.parametrize("version", ["v0", "v1", "v2"])
def test_flat_rooms_are_created_as_given_and_report_fixed_features(version):
    request = json.dumps({version: dict(ROOM, dataPartnerEmails=["d@x"])}, indent=2)
    created = m.create_lookalike_media_data_room_serialized(request)
    assert created == json.dumps({version: dict(ROOM, hashMatchingIdWith=None)}, separators=(",", ":"))
    assert m.get_lookalike_media_data_room_features_serialized(created) == ["GENERATE_INSIGHTS_COMPUTATION"]
    assert m.get_lookalike_media_data_room_consumed_datasets_serialized(lm_dcr_serialized=created) == \
        LEGACY_DATASETS


@pytest.mark.parametrize("compute", ["v0", "v1", "v2", "v3"])
def test_v3_rooms_are_created_with_features_consumes_and_compute(compute):
    created = m.create_lookalike_media_data_room_serialized(json.dumps({"v3": {compute: CREATE_V3}}))
    room = json.loads(created)["v3"]
    assert list(room) == ["features", "consumes", "compute"]
    later = ["ENABLE_TIMER_REPORT", "ENABLE_DEBUG_MODE"] if compute != "v0" else []
    assert room["features"] == ["ENABLE_AUDIT_LOG_RETRIEVAL", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"] + later + \
        ["GENERATE_INSIGHTS_COMPUTATION"] + (["NOISY_OUTPUTS"] if compute == "v3" else [])
    assert [f["name"] for f in room["consumes"]["optional"]] == \
        ["DEMOGRAPHICS_DATA", "EMBEDDINGS_DATA"] + (["MULTIPLE_MATCHING_ID"] if compute != "v0" else [])
    assert room["consumes"]["required"][2:] == [
        {"name": "MATCHING_DATA_USER_ID_FORMAT", "details": {"type": "PROPERTY", "value": "STRING"}},
        {"name": "MATCHING_DATA_USER_ID_HASHING_ALGORITHM", "details": {"type": "PROPERTY", "value": "SHA256_HEX"}},
    ]
    payload = room["compute"][compute]
    assert payload["rateLimitPublishDataWindowSeconds"] == 604800
    assert payload["rateLimitPublishDataNumPerWindow"] == 10
    assert "enableAuditLogRetrieval" not in payload
    assert m.get_lookalike_media_data_room_features_serialized(created) == room["features"]
    assert m.get_lookalike_media_data_room_consumed_datasets_serialized(created) == LEGACY_DATASETS


def test_a_room_of_unknown_compute_still_reports():
    text = json.dumps({"v3": {"features": ["B", "A", "B"], "consumes": {"optional": [], "required": []},
                              "compute": None}})
    assert m.get_lookalike_media_data_room_features_serialized(text) == ["B", "A", "B"]
    assert m.get_lookalike_media_data_room_consumed_datasets_serialized(text) == '{"optional":[],"required":[]}'


@pytest.mark.parametrize("function", list(FUNCTIONS))
def test_read_failures_carry_the_prefix_and_the_plain_message(function):
    prefix = FUNCTIONS[function][1]
    assert _os_error(lambda: getattr(m, function)('{"v7": {}} ')) == \
        prefix + "unknown variant `v7`, expected one of `v0`, `v1`, `v2`, `v3` at line 1 column 5"
    assert _os_error(lambda: getattr(m, function)('"v0"')) == \
        prefix + "invalid type: unit variant, expected newtype variant"


def test_rooms_with_a_compute_that_is_not_null_nor_known_do_not_read():
    text = json.dumps({"v3": {"features": [], "consumes": {"optional": [], "required": []}, "compute": {"v4": {}}}})
    end_of_compute = text.index('{"v4": {}}') + len('{"v4": {}}')
    assert _os_error(lambda: m.get_lookalike_media_data_room_features_serialized(text)) == \
        "Failed to get features for LMDCR: data did not match any variant of untagged enum " \
        f"LookalikeMediaDcrComputeOrUnknown at line 1 column {end_of_compute}"


def test_creation_request_arrays_must_be_complete():
    values = list(CREATE_V3.values())
    eleven = values[:11]
    assert _os_error(lambda: m.create_lookalike_media_data_room_serialized(json.dumps({"v3": {"v1": eleven}}))) \
        .startswith("Failed to create LAL DCR: invalid length 12, expected struct CreateLookalikeMediaDcrComputeV1 "
                    "with 20 elements at line 1 column ")


@pytest.mark.parametrize("function", list(FUNCTIONS))
def test_arguments_are_checked_before_the_core_runs(function):
    f = getattr(m, function)
    parameter = FUNCTIONS[function][0]
    with pytest.raises(TypeError, match=parameter):
        f(b'{"v0": {}}')
    with pytest.raises(TypeError):
        f()
    with pytest.raises(UnicodeEncodeError):
        f("\ud800")


def test_no_memory_growth_over_many_calls():
    request = json.dumps({"v3": {"v2": CREATE_V3}})
    room = m.create_lookalike_media_data_room_serialized(request)
    flat = json.dumps({"v0": dict(ROOM, pythonEnclaveSpecification=DRIVER)})

    def run(n):
        for _ in range(n):
            m.create_lookalike_media_data_room_serialized(request)
            m.get_lookalike_media_data_room_features_serialized(room)
            m.get_lookalike_media_data_room_consumed_datasets_serialized(room)
            m.compile_lookalike_media_data_room_serialized(flat)
            try:
                m.get_lookalike_media_data_room_features_serialized("[")
            except OSError:
                pass

    assert_no_growth(run, warm_up=100, rounds=3_000, rss_limit=24 * 1024 * 1024)
