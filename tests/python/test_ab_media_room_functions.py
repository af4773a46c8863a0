"""The AB media room functions of _tamric_py (features, requirements,
upgrade) and the compatibility checks between data labs and media rooms,
end to end through the module."""

import json

import pytest

import _tamric_py as m
from memory_growth import assert_no_growth

DRIVER = {"id": "driver", "attestationProtoBase64": "AA==", "workerProtocol": 1}
PYTHON = {"id": "python", "attestationProtoBase64": "AQ==", "workerProtocol": 2}

PAYLOAD = {
    "id": "room-1", "name": "Room", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
    "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x"], "observerEmails": [], "agencyEmails": [],
    "matchingIdFormat": "EMAIL", "authenticationRootCertificatePem": "pem",
    "driverEnclaveSpecification": DRIVER, "pythonEnclaveSpecification": PYTHON,
}


def _flag(name, details=None):
    return {"name": name, "details": details or {"type": "DATASET"}}


CONSUMES = {"optional": [_flag("SEGMENTS_DATA")], "required": {"and": [{"has": _flag("MATCHING_DATA")}]}}


def _compact(value):
    return json.dumps(value, separators=(",", ":"))


def _room(compute, features=("ENABLE_INSIGHTS", "X", "ENABLE_INSIGHTS"), consumes=CONSUMES):
    return {"v0": {"features": list(features), "consumes": consumes, "compute": compute}}


def _lab(optional=(), required=()):
    return {"v0": {"features": [], "provides": {"optional": list(optional), "required": list(required)},
                   "compute": None}}


def _os_error(call):
    with pytest.raises(OSError) as info:
        call()
    assert type(info.value) is OSError
    assert len(info.value.args) == 1
    return info.value.args[0]


REQUEST = {
    "id": "room-1", "name": "Room", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
    "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x"], "observerEmails": [], "agencyEmails": [],
    "enableDebugMode": False, "enableInsights": True, "enableLookalikeAudiences": False,
    "enableRemarketing": False, "enableDataPartner": False, "enableHideAbsoluteValuesFromInsights": False,
    "enableRuleBasedAudiences": False, "authenticationRootCertificatePem": "pem",
    "driverEnclaveSpecification": DRIVER, "pythonEnclaveSpecification": PYTHON, "matchingIdFormat": "EMAIL",
}


def test_functions_are_registered_with_their_parameters():
    signatures = {
        "is_data_lab_compatible_with_lookalike_media_dcr_serialized": "(serialized_data_lab, serialized_lm_dcr)",
        "is_data_lab_compatible_with_media_insights_dcr_serialized": "(serialized_data_lab, serialized_mi_dcr)",
        "create_ab_media_dcr_serialized": "(input)",
        "is_data_lab_compatible_with_ab_media_dcr_serialized": "(serialized_data_lab, serialized_ab_media_dcr)",
        "get_ab_media_dcr_features_serialized": "(input)",
        "upgrade_ab_media_dcr_to_latest": "(input)",
        "get_ab_media_data_room_requirements_serialized": "(input)",
    }
    assert [n for n in m.__all__ if n in signatures] == list(signatures)
    for name, signature in signatures.items():
        assert getattr(m, name).__text_signature__ == signature


def test_created_room_text():
    def format_flag(name, value):
        return {"has": {"name": name, "details": {"type": "PROPERTY", "value": value}}}

    room = m.create_ab_media_dcr_serialized(json.dumps({"v0": REQUEST}, indent=2))
    payload = {
        "id": "room-1", "name": "Room", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
        "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x"], "observerEmails": [], "agencyEmails": [],
        "dataPartnerEmails": None, "matchingIdFormat": "EMAIL", "hashMatchingIdWith": None,
        "modelEvaluation": None, "authenticationRootCertificatePem": "pem",
        "driverEnclaveSpecification": DRIVER, "pythonEnclaveSpecification": PYTHON,
        "rateLimitPublishDataWindowSeconds": 604800, "rateLimitPublishDataNumPerWindow": 10,
    }
    expected = {"v0": {
        "features": ["ENABLE_INSIGHTS", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_TIMER_REPORT",
                     "ENABLE_EXCLUDE_SEED_AUDIENCE"],
        "consumes": {
            "optional": [_flag("DEMOGRAPHICS_DATA"), _flag("EMBEDDINGS_DATA"), _flag("SEGMENTS_DATA"),
                         _flag("MULTIPLE_MATCHING_ID", {"type": "SUPPORTED"})],
            "required": {"and": [{"has": _flag("MATCHING_DATA")}, {"has": _flag("SEGMENTS_DATA")},
                                 format_flag("MATCHING_DATA_USER_ID_FORMAT", "EMAIL"),
                                 format_flag("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", "UNHASHED")]},
        },
        "compute": {"v0": payload},
    }}
    assert room == _compact(expected)
    # As "v1" only the payload's version key differs.
    assert m.create_ab_media_dcr_serialized(input=json.dumps({"v1": REQUEST})) == room.replace(
        '"compute":{"v0":', '"compute":{"v1":')
    assert m.get_ab_media_dcr_features_serialized(room) == expected["v0"]["features"]


def test_creation_failures():
    prefix = "Failed to create Audience Builder DCR: "
    assert _os_error(lambda: m.create_ab_media_dcr_serialized('{"v0":{}}')) == (
        prefix + "missing field `id` at line 1 column 8")
    assert _os_error(lambda: m.create_ab_media_dcr_serialized('{"v8":{}}')) == (
        prefix + "unknown variant `v8`, expected one of `v0`, `v1`, `v2`, `v3`, `v4`, `v5`, `v6`, `v7` "
        "at line 1 column 5")
    request = dict(REQUEST, rateLimitPublishDataWindowSeconds=-1)
    for tag in ("v1", "v3", "v4", "v7"):
        assert _os_error(lambda: m.create_ab_media_dcr_serialized(json.dumps({tag: request}))).startswith(
            prefix + "invalid value: integer `-1`, expected u32 at line 1 column ")
    for tag in ("v2", "v3", "v4", "v5", "v6", "v7"):
        name = "CreateAbMediaV" + tag[1:]
        assert _os_error(lambda: m.create_ab_media_dcr_serialized(
            json.dumps({tag: dict(REQUEST, enableDropInvalidRows=None)}, separators=(",", ":")))) == (
            prefix + "invalid type: null, expected a boolean at line 1 column 686")
        assert _os_error(lambda: m.create_ab_media_dcr_serialized(json.dumps({tag: [1]}))) == (
            prefix + "invalid type: integer `1`, expected a string at line 1 column 9")
        assert _os_error(lambda: m.create_ab_media_dcr_serialized('{"%s":["a"]}' % tag)) == (
            prefix + f"invalid length 1, expected struct {name} with 27 elements at line 1 column 11")
        assert _os_error(lambda: m.create_ab_media_dcr_serialized('{"%s":7}' % tag)) == (
            prefix + f"invalid type: integer `7`, expected struct {name} at line 1 column 7")


def test_created_v2_and_v3_room_text():
    def format_flag(name, value):
        return {"has": {"name": name, "details": {"type": "PROPERTY", "value": value}}}

    request = dict(REQUEST, enableDataPartner=True, enableDropInvalidRows=False,
                   enableAdvertiserAudienceDownload=True, rateLimitPublishDataNumPerWindow=0,
                   modelEvaluation={"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": []})
    payload = {
        "id": "room-1", "name": "Room", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
        "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x"], "observerEmails": [], "agencyEmails": [],
        "dataPartnerEmails": None, "matchingIdFormat": "EMAIL", "hashMatchingIdWith": None,
        "modelEvaluation": {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": []},
        "authenticationRootCertificatePem": "pem",
        "driverEnclaveSpecification": DRIVER, "pythonEnclaveSpecification": PYTHON,
        "rateLimitPublishDataWindowSeconds": 604800, "rateLimitPublishDataNumPerWindow": 0,
    }
    features = ["ENABLE_INSIGHTS", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_MODEL_PERFORMANCE_EVALUATION",
                "ENABLE_DATA_PARTNER", "ENABLE_TIMER_REPORT", "ENABLE_EXCLUDE_SEED_AUDIENCE",
                "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_PUBLISHER_DATASET_VALIDATION"]
    consumes = {
        "optional": [_flag("DROP_INVALID_ROWS", {"type": "SUPPORTED"}), _flag("DEMOGRAPHICS_DATA"),
                     _flag("EMBEDDINGS_DATA"), _flag("SEGMENTS_DATA"),
                     _flag("MULTIPLE_MATCHING_ID", {"type": "SUPPORTED"})],
        "required": {"and": [{"has": _flag("MATCHING_DATA")}, {"has": _flag("SEGMENTS_DATA")},
                             format_flag("MATCHING_DATA_USER_ID_FORMAT", "EMAIL"),
                             format_flag("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", "UNHASHED")]},
    }
    for tag, extra in (("v2", []), ("v3", ["FIXED_VALIDATION_DROP_DUPLICATES_BUG"])):
        room = m.create_ab_media_dcr_serialized(json.dumps({tag: request}, indent=1))
        expected = {"v0": {"features": features + extra, "consumes": consumes, "compute": {tag: payload}}}
        assert room == _compact(expected)
        assert m.get_ab_media_dcr_features_serialized(room) == features + extra
        assert m.get_ab_media_data_room_requirements_serialized(room) == _compact(consumes)


def test_created_v4_to_v7_room_text():
    def format_flag(name, value):
        return {"has": {"name": name, "details": {"type": "PROPERTY", "value": value}}}

    payload = {
        "id": "room-1", "name": "Room", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
        "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x"], "observerEmails": [], "agencyEmails": [],
        "dataPartnerEmails": None, "matchingIdFormat": "EMAIL", "hashMatchingIdWith": None,
        "modelEvaluation": None, "authenticationRootCertificatePem": "pem",
        "driverEnclaveSpecification": DRIVER, "pythonEnclaveSpecification": PYTHON,
        "rateLimitPublishDataWindowSeconds": 604800, "rateLimitPublishDataNumPerWindow": 10,
    }
    # "enableDropInvalidRows" left out counts as on.
    features = ["ENABLE_INSIGHTS", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_TIMER_REPORT",
                "ENABLE_EXCLUDE_SEED_AUDIENCE", "ENABLE_DROP_INVALID_ROWS", "ENABLE_PUBLISHER_DATASET_VALIDATION",
                "FIXED_VALIDATION_DROP_DUPLICATES_BUG"]
    consumes = {
        "optional": [_flag("DROP_INVALID_ROWS", {"type": "SUPPORTED"}), _flag("DEMOGRAPHICS_DATA"),
                     _flag("EMBEDDINGS_DATA"), _flag("SEGMENTS_DATA"),
                     _flag("MULTIPLE_MATCHING_ID", {"type": "SUPPORTED"})],
        "required": {"and": [{"has": _flag("MATCHING_DATA")}, {"has": _flag("SEGMENTS_DATA")},
                             format_flag("MATCHING_DATA_USER_ID_FORMAT", "EMAIL"),
                             format_flag("MATCHING_DATA_USER_ID_HASHING_ALGORITHM", "UNHASHED")]},
    }
    for tag, extra in (("v4", []), ("v5", ["FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS"]),
                       ("v6", ["FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS"]),
                       ("v7", ["FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS"])):
        room = m.create_ab_media_dcr_serialized(json.dumps({tag: REQUEST}))
        expected = {"v0": {"features": features + extra, "consumes": consumes, "compute": {tag: payload}}}
        assert room == _compact(expected)
        assert m.get_ab_media_dcr_features_serialized(room) == features + extra
        assert m.get_ab_media_data_room_requirements_serialized(room) == _compact(consumes)
        # Upgrading moves the payload to v7 and keeps the rest.
        assert m.upgrade_ab_media_dcr_to_latest(room) == room.replace(
            '"compute":{"%s":' % tag, '"compute":{"v7":')


def test_features_and_requirements_of_a_room_of_any_compute():
    for compute in (None, {"v5": PAYLOAD}):
        text = json.dumps(_room(compute), indent=1)
        assert m.get_ab_media_dcr_features_serialized(text) == ["ENABLE_INSIGHTS", "X", "ENABLE_INSIGHTS"]
        assert m.get_ab_media_data_room_requirements_serialized(input=text) == _compact(CONSUMES)


def test_upgrade_moves_the_payload_to_v7_and_keeps_the_rest():
    upgraded = m.upgrade_ab_media_dcr_to_latest(json.dumps(_room({"v0": PAYLOAD})))
    expected_payload = dict(PAYLOAD, dataPartnerEmails=None, hashMatchingIdWith=None, modelEvaluation=None,
                            rateLimitPublishDataWindowSeconds=604800, rateLimitPublishDataNumPerWindow=10)
    assert json.loads(upgraded) == _room({"v7": expected_payload})
    assert upgraded.startswith('{"v0":{"features":[') and '"compute":{"v7":{"id":' in upgraded
    # A v7 room comes back as it was read, written compactly.
    assert m.upgrade_ab_media_dcr_to_latest(json.dumps(json.loads(upgraded), indent=4)) == upgraded


@pytest.mark.parametrize("function,prefix", [
    (m.get_ab_media_dcr_features_serialized, "Failed to get features for Audience Builder DCR: "),
    (m.get_ab_media_data_room_requirements_serialized, "Failed to get requirements for Audience Builder DCR: "),
])
def test_read_failures_carry_the_prefix_and_the_display_form(function, prefix):
    assert _os_error(lambda: function('{"v1":{}}')) == prefix + "unknown variant `v1`, expected `v0` at line 1 column 5"
    assert _os_error(lambda: function('"v0"')) == prefix + "invalid type: unit variant, expected newtype variant"
    message = _os_error(lambda: function(json.dumps(_room({"v8": PAYLOAD}))))
    assert message.startswith(prefix + "data did not match any variant of untagged enum AbMediaComputeOrUnknown at line 1")


def test_upgrade_failures():
    assert _os_error(lambda: m.upgrade_ab_media_dcr_to_latest(json.dumps(_room(None)))) == (
        "Failed to upgrade Audience Builder DCR: Cannot convert an unknown compute payload to a next version")
    assert _os_error(lambda: m.upgrade_ab_media_dcr_to_latest('{"v1":{}}')) == (
        'Failed to decode input: Error("unknown variant `v1`, expected `v0`", line: 1, column: 5)')
    assert _os_error(lambda: m.upgrade_ab_media_dcr_to_latest('"v0"')) == (
        'Failed to decode input: Error("invalid type: unit variant, expected newtype variant", line: 0, column: 0)')


def test_compatibility_checks():
    ab_room = json.dumps(_room(None))
    mi_room = json.dumps(_room({"v9": 1}))
    compatible = json.dumps(_lab(optional=[_flag("MATCHING_DATA")], required=[_flag("SEGMENTS_DATA")]))
    incompatible = json.dumps(_lab(optional=[_flag("MATCHING_DATA")], required=[_flag("EMBEDDINGS_DATA")]))
    for check, room in ((m.is_data_lab_compatible_with_ab_media_dcr_serialized, ab_room),
                        (m.is_data_lab_compatible_with_media_insights_dcr_serialized, mi_room)):
        assert check(compatible, room) is True
        assert check(incompatible, room) is False
        # The data lab is read first.
        assert _os_error(lambda: check("{", "[")) == (
            "Failed to perform compatibility check: EOF while parsing a value at line 1 column 1")
        assert _os_error(lambda: check(compatible, room + "x")).startswith(
            "Failed to perform compatibility check: trailing characters at line 1 column ")
    # A v3 lookalike room states plain requirements: each side must know
    # what the other requires.
    lm_room = json.dumps({"v3": {"features": [], "consumes": {"optional": [_flag("MATCHING_DATA")],
                                                              "required": [_flag("SEGMENTS_DATA")]},
                                 "compute": None}})
    check = m.is_data_lab_compatible_with_lookalike_media_dcr_serialized
    assert check(compatible, lm_room) is True
    assert check(incompatible, lm_room) is False
    assert _os_error(lambda: check("{", "[")) == (
        "Failed to perform compatibility check: EOF while parsing a value at line 1 column 1")
    assert _os_error(lambda: check(compatible, '{"v4":{}}')) == (
        "Failed to perform compatibility check: unknown variant `v4`, expected one of `v0`, `v1`, `v2`, `v3` "
        "at line 1 column 5")
    with pytest.raises(TypeError, match="serialized_ab_media_dcr"):
        m.is_data_lab_compatible_with_ab_media_dcr_serialized(compatible, b"{}")


def test_no_memory_growth_over_many_calls():
    room = json.dumps(_room({"v2": PAYLOAD}))
    lab = json.dumps(_lab())
    request = json.dumps({"v1": REQUEST})

    def run(count):
        for _ in range(count):
            m.create_ab_media_dcr_serialized(request)
            m.get_ab_media_dcr_features_serialized(room)
            m.get_ab_media_data_room_requirements_serialized(room)
            m.upgrade_ab_media_dcr_to_latest(room)
            m.is_data_lab_compatible_with_ab_media_dcr_serialized(lab, room)
            with pytest.raises(OSError):
                m.upgrade_ab_media_dcr_to_latest("{")

    assert_no_growth(run, warm_up=100, rounds=3_000, rss_limit=24 * 1024 * 1024)
