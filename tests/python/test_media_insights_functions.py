"""The media insights room functions of _tamric_py: create, features,
requirements and upgrade, end to end through the module."""

import copy
import json

import pytest

import _tamric_py as m
from memory_growth import assert_no_growth

FUNCTIONS = [
    "compile_media_insights_dcr_serialized",
    "create_media_insights_dcr_serialized",
    "get_media_insights_dcr_features_serialized",
    "upgrade_media_insights_dcr_to_latest",
    "get_media_insights_data_room_requirements_serialized",
]

DRIVER = {"id": "driver", "attestationProtoBase64": "AA==", "workerProtocol": 1}
PYTHON = {"id": "python", "attestationProtoBase64": "AQ==", "workerProtocol": 2}

REQUEST = {
    "id": "room-1", "name": "Room", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
    "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x"], "observerEmails": [], "agencyEmails": [],
    "enableDebugMode": False, "enableInsights": True, "enableLookalike": False, "enableRetargeting": False,
    "authenticationRootCertificatePem": "pem", "driverEnclaveSpecification": DRIVER,
    "pythonEnclaveSpecification": PYTHON, "matchingIdFormat": "EMAIL",
}


def _compact(value):
    return json.dumps(value, separators=(",", ":"))


def _create(**changes):
    request = dict(REQUEST, **changes)
    return m.create_media_insights_dcr_serialized(json.dumps({"v0": request}))


def _os_error(call):
    with pytest.raises(OSError) as info:
        call()
    assert type(info.value) is OSError
    assert len(info.value.args) == 1
    return info.value.args[0]


def _with_compute(room_text, compute):
    room = json.loads(room_text)
    room["v0"]["compute"] = compute
    return json.dumps(room, indent=2)


def test_functions_are_registered_in_order_with_their_signatures():
    registered = [name for name in m.__all__ if name in FUNCTIONS]
    assert registered == FUNCTIONS
    for name in FUNCTIONS:
        f = getattr(m, name)
        assert f.__module__ == "_tamric_py"
        assert f.__text_signature__ == "(input)"


def test_created_room_reports_its_features_and_requirements():
    text = _create(hashMatchingIdWith="SHA256_HEX", rateLimitPublishDataNumPerWindow=0)
    assert type(text) is str
    room = json.loads(text)["v0"]
    assert list(room) == ["features", "consumes", "compute"]
    assert room["features"] == ["ENABLE_INSIGHTS", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_TIMER_REPORT",
                                "NOISY_OUTPUTS"]
    payload = room["compute"]["v0"]
    assert payload["rateLimitPublishDataWindowSeconds"] == 604800
    assert payload["rateLimitPublishDataNumPerWindow"] == 0
    assert payload["hashMatchingIdWith"] == "SHA256_HEX" and payload["modelEvaluation"] is None

    assert m.get_media_insights_dcr_features_serialized(text) == room["features"]
    requirements = m.get_media_insights_data_room_requirements_serialized(input=text)
    assert requirements == _compact(room["consumes"])
    required = json.loads(requirements)["required"]["and"]
    assert [r["has"]["name"] for r in required] == [
        "MATCHING_DATA", "SEGMENTS_DATA", "MATCHING_DATA_USER_ID_FORMAT", "MATCHING_DATA_USER_ID_HASHING_ALGORITHM"]
    assert required[2]["has"]["details"] == {"type": "PROPERTY", "value": "EMAIL"}


def test_queries_work_on_a_room_of_unknown_compute():
    text = _with_compute(_create(), {"v6": {"future": True}})
    assert m.get_media_insights_dcr_features_serialized(text)[0] == "ENABLE_INSIGHTS"
    assert json.loads(m.get_media_insights_data_room_requirements_serialized(text))["optional"][0]["name"] == \
        "DEMOGRAPHICS_DATA"
    empty = json.dumps({"v0": {"features": [], "consumes": {"optional": []}, "compute": None}})
    assert m.get_media_insights_dcr_features_serialized(empty) == []
    assert m.get_media_insights_data_room_requirements_serialized(empty) == '{"optional":[],"required":null}'


def test_upgrade_raises_the_compute_to_v5_and_keeps_features_and_requirements():
    created = json.loads(_create(modelEvaluation={"preScopeMerge": ["JACCARD"], "postScopeMerge": []}))
    text = m.upgrade_media_insights_dcr_to_latest(json.dumps(created))
    upgraded = json.loads(text)
    assert upgraded["v0"]["features"] == created["v0"]["features"]
    assert upgraded["v0"]["consumes"] == created["v0"]["consumes"]
    assert list(upgraded["v0"]["compute"]) == ["v5"]
    v0, v5 = created["v0"]["compute"]["v0"], upgraded["v0"]["compute"]["v5"]
    assert v5.pop("dataPartnerEmails") is None
    assert v5 == v0 and list(v5) == list(v0)

    # A v5 room comes back unchanged, written compactly in declaration order.
    assert m.upgrade_media_insights_dcr_to_latest(json.dumps(json.loads(text), indent=4, sort_keys=True)) == text


def test_upgrade_keeps_data_partners_of_later_versions():
    room = json.loads(_create())
    payload = copy.deepcopy(room["v0"]["compute"]["v0"])
    payload["dataPartnerEmails"] = ["d2@x", "d1@x"]
    for version in ("v2", "v3", "v4"):
        upgraded = json.loads(m.upgrade_media_insights_dcr_to_latest(_with_compute(json.dumps(room),
                                                                                   {version: payload})))
        assert upgraded["v0"]["compute"]["v5"]["dataPartnerEmails"] == ["d2@x", "d1@x"]


@pytest.mark.parametrize("function,prefix", [
    ("create_media_insights_dcr_serialized", "Failed to create Media Insights DCR: "),
    ("get_media_insights_dcr_features_serialized", "Failed to get features for MIDCR: "),
    ("get_media_insights_data_room_requirements_serialized", "Failed to get requirements for MIDCR: "),
])
def test_read_failures_carry_the_prefix_and_the_plain_message(function, prefix):
    assert _os_error(lambda: getattr(m, function)('{"v7": {}} ')) == \
        prefix + "unknown variant `v7`, expected " + \
        ("one of `v0`, `v1`, `v2`, `v3`, `v4`, `v5`" if function.startswith("create") else "`v0`") + \
        " at line 1 column 5"


def test_creation_failures():
    assert _os_error(lambda: m.create_media_insights_dcr_serialized(json.dumps({"v3": REQUEST}))) == \
        "Failed to create Media Insights DCR: missing field `enableDataPartner` at line 1 column 587"
    request = dict(REQUEST)
    del request["name"], request["matchingIdFormat"]
    assert _os_error(lambda: m.create_media_insights_dcr_serialized(json.dumps({"v0": request}))).startswith(
        "Failed to create Media Insights DCR: missing field `name` at line 1 column ")


LATER = dict(REQUEST, hideAbsoluteValuesFromInsights=False, enableDataPartner=False, enableExclusionTargeting=True,
             dataPartnerEmails=["d@x"])


@pytest.mark.parametrize("version,extra", [
    ("v3", []),
    ("v4", ["ENABLE_BATCHED_XGB_TRAINING", "ENABLE_UPDATED_INSIGHTS_PRIVACY_POLICY"]),
    ("v5", ["ENABLE_BATCHED_XGB_TRAINING", "ENABLE_UPDATED_INSIGHTS_PRIVACY_POLICY"]),
])
def test_rooms_of_v3_to_v5_are_created(version, extra):
    room = m.create_media_insights_dcr_serialized(json.dumps({version: LATER}))
    inner = json.loads(room)["v0"]
    assert inner["features"] == ["ENABLE_INSIGHTS", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_TIMER_REPORT",
                                 "NOISY_OUTPUTS", "ENABLE_EXCLUDE_SEED_AUDIENCE"] + extra + \
        ["ENABLE_EXCLUSION_TARGETING", "ENABLE_EXTENDED_LAL_QUALITY_STATS"] + \
        (["FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG"] if version == "v5" else [])
    assert list(inner["compute"]) == [version]
    assert inner["compute"][version]["dataPartnerEmails"] == ["d@x"]
    assert m.get_media_insights_dcr_features_serialized(room) == inner["features"]
    upgraded = json.loads(m.upgrade_media_insights_dcr_to_latest(room))["v0"]
    assert upgraded["features"] == inner["features"]
    assert upgraded["compute"]["v5"] == inner["compute"][version]


def test_upgrade_failures():
    room = _create()
    # The reader's error in its debug form, with the place of the trailing text.
    assert _os_error(lambda: m.upgrade_media_insights_dcr_to_latest(room + "\n {}")) == \
        'Failed to decode input: Error("trailing characters", line: 2, column: 2)'
    assert _os_error(lambda: m.upgrade_media_insights_dcr_to_latest('{"v0": {"features": "x"}}')) == \
        'Failed to decode input: Error("invalid type: string \\"x\\", expected a sequence", line: 1, column: 23)'
    for compute in (None, {"v6": {}}, "v0"):
        assert _os_error(lambda: m.upgrade_media_insights_dcr_to_latest(_with_compute(room, compute))) == \
            "Failed to upgrade Media Insights DCR: Cannot convert an unknown compute payload to a next version"


@pytest.mark.parametrize("function", FUNCTIONS)
def test_arguments_are_checked_before_the_core_runs(function):
    f = getattr(m, function)
    with pytest.raises(TypeError, match="input"):
        f(b'{"v0": {}}')
    with pytest.raises(TypeError):
        f()
    with pytest.raises(UnicodeEncodeError):
        f("\ud800")


def test_no_memory_growth_over_many_calls():
    room = _create(enableLookalike=True)
    old = _with_compute(room, {"v1": json.loads(room)["v0"]["compute"]["v0"]})
    request = json.dumps({"v0": REQUEST})

    def run(n):
        for _ in range(n):
            m.create_media_insights_dcr_serialized(request)
            m.get_media_insights_dcr_features_serialized(room)
            m.get_media_insights_data_room_requirements_serialized(room)
            m.upgrade_media_insights_dcr_to_latest(old)
            try:
                m.upgrade_media_insights_dcr_to_latest("[")
            except OSError:
                pass

    assert_no_growth(run, warm_up=100, rounds=3_000, rss_limit=24 * 1024 * 1024)
