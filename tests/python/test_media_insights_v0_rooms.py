"""Media insights rooms of every version created and compiled through _tamric_py,
read back with python3-protobuf: the room, every worker configuration and
static file inside it, and the creation and compile errors as Python sees
them."""

import hashlib
import os
import json
import re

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


# --- v0 rooms stay as they were ----------------------------------------------

HASHED_REQUEST = {
    "id": "room-1", "name": "Room", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
    "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x"], "observerEmails": ["obs@x"], "agencyEmails": ["ag@x"],
    "enableDebugMode": False, "enableInsights": False, "enableLookalike": False, "enableRetargeting": False,
    "authenticationRootCertificatePem": "pem",
    "driverEnclaveSpecification": {"id": "driver", "attestationProtoBase64": "AA==", "workerProtocol": 1},
    "pythonEnclaveSpecification": {"id": "python", "attestationProtoBase64": "AA==", "workerProtocol": 2},
    "matchingIdFormat": "EMAIL",
}
HASHED_ALL = dict(enableDebugMode=True, enableInsights=True, enableLookalike=True, enableRetargeting=True,
                  modelEvaluation={"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": []},
                  hashMatchingIdWith="SHA256_HEX")


@pytest.mark.parametrize("changes, digest", [
    ({}, "de956a25f91b43d21c2ea507098015c31aafbed6e96e8badbaf77b682ae93373"),
    (HASHED_ALL, "de9863bd796e201dcbe744407f2811bfd65ecea74fe1b1bff4d00a075524abe5"),
])
def test_v0_rooms_keep_their_bytes(changes, digest):
    room = m.create_media_insights_dcr_serialized(json.dumps({"v0": dict(HASHED_REQUEST, **changes)}))
    assert hashlib.sha256(m.compile_media_insights_dcr_serialized(room)).hexdigest() == digest


# --- v1 rooms -------------------------------------------------------------------

CREATE_PREFIX = "Failed to create Media Insights DCR: "
POSITION = re.compile(r" at line [0-9]+ column [0-9]+$")


def create_v1(classes, tag="v1", **changes):
    value = request(classes, hideAbsoluteValuesFromInsights=False)
    if tag == "v2":
        value["enableDataPartner"] = False
    value.update(changes)
    return m.create_media_insights_dcr_serialized(json.dumps({tag: value}))


def elements_of(classes, room_text):
    return {e.id: e for e in compiled(classes, room_text).initial_configuration.elements}


def node_ids(classes, room_text):
    return [e.id for e in compiled(classes, room_text).initial_configuration.elements
            if e.WhichOneof("element") == "compute_node"]


def content_of(classes, element):
    return parse_delimited(classes["StaticContentConfiguration"], element.compute_node.branch.config).content.content


def task_of(classes, element):
    return parse_delimited(classes["ContainerWorkerConfiguration"], element.compute_node.branch.config).task


def permissions(classes, room_text):
    """Role e-mail -> the kinds (and nodes) of its permissions, in order."""
    out = {}
    for element in compiled(classes, room_text).initial_configuration.elements:
        if element.WhichOneof("element") != "user_permission":
            continue
        listed = []
        for permission in element.user_permission.permissions:
            kind = permission.WhichOneof("permission")
            value = getattr(permission, kind)
            node = getattr(value, "compute_node_id", None) or getattr(value, "leaf_node_id", None)
            listed.append(kind + (":" + node if node else ""))
        out[element.id] = listed
    return out


@pytest.mark.parametrize("tag, changes, flags", [
    ("v1", {}, ["ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET"]),
    ("v1", dict(enableRateLimitingOnPublishDataset=False, modelEvaluation=None, hideAbsoluteValuesFromInsights=True),
     ["HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS"]),
    ("v2", dict(enableDataPartner=True, enableAdvertiserAudienceDownload=True, dataPartnerEmails=["d@x"]),
     ["ENABLE_MODEL_PERFORMANCE_EVALUATION", "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET", "ENABLE_DATA_PARTNER",
      "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"]),
])
def test_v1_and_v2_rooms_are_created(classes, tag, changes, flags):
    room = json.loads(create_v1(classes, tag, **changes))["v0"]
    assert sorted(set(room["features"]) - {"ENABLE_TIMER_REPORT", "NOISY_OUTPUTS", "ENABLE_EXCLUDE_SEED_AUDIENCE"}) == \
        sorted(flags)
    assert room["features"][-3:] == ["ENABLE_TIMER_REPORT", "NOISY_OUTPUTS", "ENABLE_EXCLUDE_SEED_AUDIENCE"] or \
        room["features"][-1] == "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"
    payload = room["compute"][tag]
    assert payload["rateLimitPublishDataWindowSeconds"] == 604800
    assert ("dataPartnerEmails" in payload) == (tag == "v2")
    if tag == "v2":
        assert payload["dataPartnerEmails"] == ["d@x"]


# The first thirteen members of the v1 request, in declaration order.
V1_HEAD = ["id", "name", "mainPublisherEmail", "mainAdvertiserEmail", "publisherEmails", "advertiserEmails",
           "observerEmails", "agencyEmails", "enableDebugMode", "enableInsights", "enableLookalike", "enableRetargeting",
           "hideAbsoluteValuesFromInsights"]


def test_creation_errors_carry_the_prefix_and_the_position(classes):
    value = request(classes, hideAbsoluteValuesFromInsights=False)
    cases = [
        ({"v1": {}}, "missing field `id`"),
        ({"v1": None}, "invalid type: null, expected struct CreateMediaInsightsV1"),
        ({"v2": value}, "missing field `enableDataPartner`"),
        ({"v1": dict(value, enableDebugMode=None)}, "invalid type: null, expected a boolean"),
        ({"v1": dict(value, rateLimitPublishDataWindowSeconds=4294967296)},
         "invalid value: integer `4294967296`, expected u32"),
        ({"v2": dict(value, enableDataPartner=True, matchingIdFormat=None)}, "expected value"),
        ({"v1": [value[key] for key in V1_HEAD]}, "invalid length 14, expected struct CreateMediaInsightsV1 with 22 elements"),
    ]
    for document, message in cases:
        with pytest.raises(OSError) as info:
            m.create_media_insights_dcr_serialized(json.dumps(document))
        text = info.value.args[0]
        assert text.startswith(CREATE_PREFIX + message + " at line 1 column "), text
        assert POSITION.search(text), text
    # A v2 request reads as a v1 request: the v2 members are skipped.
    v2 = dict(value, enableDataPartner=True, dataPartnerEmails=["d@x"], enableAdvertiserAudienceDownload=True)
    assert "v1" in json.loads(m.create_media_insights_dcr_serialized(json.dumps({"v1": v2})))["v0"]["compute"]


def test_v1_room_differs_from_v0_only_in_its_files(classes):
    value = request(classes, **ALL_FLAGS)
    v0_text = m.create_media_insights_dcr_serialized(json.dumps({"v0": value}))
    v1_text = create_v1(classes, **ALL_FLAGS)
    assert json.loads(v1_text)["v0"]["features"] == json.loads(v0_text)["v0"]["features"] + \
        ["ENABLE_EXCLUDE_SEED_AUDIENCE"]
    v0_room, v1_room = compiled(classes, v0_text), compiled(classes, v1_text)
    v0_elements, v1_elements = v0_room.initial_configuration.elements, v1_room.initial_configuration.elements
    assert [e.id for e in v0_elements] == [e.id for e in v1_elements]
    differing = [a.id for a, b in zip(v0_elements, v1_elements) if a != b]
    assert differing == ["lm_dcr_config.json", "pv_media_dcr", "overlap_basic_script.py", "compute_insights_script.py"]
    v1_by_id = {e.id: e for e in v1_elements}
    assert content_of(classes, v1_by_id["pv_media_dcr"]) == support_archives.archive_bytes("media_insights_v1")
    assert content_of(classes, v1_by_id["overlap_basic_script.py"]) == (
        open(os.path.join(proto_api.SOURCE_DIR, "tamric/templates/media_insights/v1/overlap_basic.py"), "rb").read())
    assert json.loads(content_of(classes, v1_by_id["lm_dcr_config.json"])) == dict(
        json.loads(content_of(classes, {e.id: e for e in v0_elements}["lm_dcr_config.json"])),
        hideAbsoluteValuesFromInsights=False)
    assert (v0_room.id, v0_room.name, v0_room.governance_protocol) == (v1_room.id, v1_room.name,
                                                                       v1_room.governance_protocol)


def test_v1_configuration_file(classes):
    none = create_v1(classes, modelEvaluation=None)
    assert content_of(classes, elements_of(classes, none)["lm_dcr_config.json"]) == (
        b'{"modelEvaluation":null,"enableDebugMode":false,"enableRetargeting":false,"enableInsights":false,'
        b'"enableLookalike":false,"hideAbsoluteValuesFromInsights":false}')
    hidden = create_v1(classes, hideAbsoluteValuesFromInsights=True, enableDebugMode=True)
    config = json.loads(content_of(classes, elements_of(classes, hidden)["lm_dcr_config.json"]))
    assert list(config)[-1] == "hideAbsoluteValuesFromInsights"
    assert config["hideAbsoluteValuesFromInsights"] and config["enableDebugMode"]
    # The hiding flag changes nothing else.
    plain = create_v1(classes, enableDebugMode=True)
    assert [i for i in node_ids(classes, hidden)] == node_ids(classes, plain)
    assert permissions(classes, hidden) == permissions(classes, plain)


def test_v1_graph_follows_the_flags(classes):
    base_ids = node_ids(classes, create_v1(classes, modelEvaluation=None))
    roles = permissions(classes, create_v1(classes))
    assert [len(listed) for listed in roles.values()] == [11, 11, 11, 5, 8]
    assert roles["permission_observer_obs@x"] == [
        "retrieve_data_room_permission", "retrieve_published_datasets_permission",
        "execute_compute_permission:compute_overlap_statistics",
        "retrieve_compute_result_permission:compute_overlap_statistics", "retrieve_audit_log_permission"]
    assert base_ids[-1] == "compute_overlap_statistics" and "requested_audience.json" not in base_ids

    # Debug mode alone: eight Python nodes, sixteen copies after
    # "compute_overlap_statistics", 32 grants ahead of the base group.
    debug_text = create_v1(classes, enableDebugMode=True)
    debug_ids = node_ids(classes, debug_text)
    at = debug_ids.index("compute_overlap_statistics")
    copies = debug_ids[at + 1:]
    assert len(copies) == 16 and all(c.endswith(("_log", "_timer_report")) for c in copies)
    for email, listed in permissions(classes, debug_text).items():
        assert listed[32:] == roles[email]
        assert all(p.split(":")[1].endswith(("_log", "_timer_report")) for p in listed[:32])
    # A flag differing in letter case is not the flag.
    room = json.loads(create_v1(classes))
    room["v0"]["features"].append("enable_debug_mode")
    case_text = json.dumps(room)
    assert node_ids(classes, case_text) == node_ids(classes, create_v1(classes))
    config = json.loads(content_of(classes, elements_of(classes, case_text)["lm_dcr_config.json"]))
    assert not config["enableDebugMode"]
    assert not task_of(classes, elements_of(classes, case_text)["overlap_basic"]).include_logs_on_error

    retargeting = elements_of(classes, create_v1(classes, enableRetargeting=True))
    mounts = [(p.path, p.dependency) for p in task_of(classes, retargeting["compute_available_audiences"]).mount_points]
    assert ("overlap_basic", "overlap_basic") in mounts and ("score_users", "score_users") not in mounts
    user_list = task_of(classes, retargeting["get_audience_user_list"]).mount_points
    assert user_list[-1].dependency == "overlap_basic"
    assert "requested_audience.json" in retargeting and "score_users" not in retargeting

    lookalike = elements_of(classes, create_v1(classes, enableLookalike=True))
    assert [p.dependency for p in task_of(classes, lookalike["compute_available_audiences"]).mount_points][1] == \
        "score_users"
    assert task_of(classes, lookalike["get_audience_user_list"]).mount_points[-1].dependency == \
        "persist_lookalike_audience_users"
    # Model evaluation without lookalike adds nothing.
    assert "retrieve_model_quality_report" not in elements_of(classes, create_v1(classes, enableRetargeting=True))
    assert "retrieve_model_quality_report" in lookalike

    hashed = elements_of(classes, create_v1(classes, hashMatchingIdWith="SHA256_HEX"))
    assert b'"formatType":"HASH_SHA256_HEX"' in content_of(classes, hashed["audiences_validation_config"])
    limited = elements_of(classes, create_v1(classes))
    for leaf in ("audiences", "matching", "segments", "demographics", "embeddings"):
        window = limited[leaf].compute_node.rate_limiting.window
        assert (window.time_window_seconds, window.num_max_executions) == (604800, 10)
    assert not limited["activated_audiences.json"].compute_node.HasField("rate_limiting")


@pytest.mark.parametrize("changes, message", [
    ({"advertiserEmails": []},
     "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"),
    ({"mainAdvertiserEmail": "ADV@x"},
     'User ADV@x is set as the main advertiser, however is not listed in the advertiser list ["adv@x", "adv2@x"]'),
    ({"mainPublisherEmail": " pub@x", "mainAdvertiserEmail": "nobody"},
     'User nobody is set as the main advertiser, however is not listed in the advertiser list ["adv@x", "adv2@x"]'),
    ({"mainPublisherEmail": " pub@x"},
     'User  pub@x is set as the main publisher, however is not listed in the publisher list ["pub@x"]'),
    ({"observerEmails": ["pub@x"]}, "User pub@x cannot have multiple roles"),
    ({"advertiserEmails": ["adv@x", "pub@x"]}, "User pub@x cannot have multiple roles"),
])
def test_v1_participant_errors(classes, changes, message):
    with pytest.raises(OSError) as info:
        m.compile_media_insights_dcr_serialized(create_v1(classes, **changes))
    assert info.value.args == (PREFIX + message,)


def test_v1_participant_elements(classes):
    text = create_v1(classes, publisherEmails=["pub@x", "pub@x"], observerEmails=[], agencyEmails=[])
    room = compiled(classes, text)
    assert room.description == room.name == "Shoes"
    elements = room.initial_configuration.elements
    users = [e.id for e in elements if e.WhichOneof("element") == "user_permission"]
    assert users == ["permission_advertiser_adv@x", "permission_advertiser_adv2@x", "permission_publisher_pub@x",
                     "permission_publisher_pub@x"]
    assert [e.id for e in elements[-4:]] == users
    bad = dict(request(classes)["driverEnclaveSpecification"], attestationProtoBase64="%%%")
    with pytest.raises(OSError) as info:
        m.compile_media_insights_dcr_serialized(create_v1(classes, driverEnclaveSpecification=bad,
                                                          advertiserEmails=[]))
    assert info.value.args[0].startswith(PREFIX + "Failed to decode attestation specification: ")


def test_v1_rooms_publish_and_verify_through_the_request_engine(classes):
    room_text = create_v1(classes, enableLookalike=True, hideAbsoluteValuesFromInsights=True)
    compiled_room = compiled(classes, room_text)
    publish = {"publishDataRoom": {"dataRoom": json.loads(room_text), "showOrganizationLogo": False,
                                   "requirePassword": False}}
    auth = proto_api.delimited(classes["UserAuth"]())
    gcg = parse_delimited(classes["GcgRequest"], m.compile_media_insights_request_serialized(json.dumps(publish), auth))
    assert gcg.create_data_room_request.data_room == compiled_room
    answer = proto_api.retrieved_room_answer(compiled_room, room_text)
    result = m.decompile_media_insights_response_serialized('{"retrieveDataRoom":{"dataRoomIdHex":"01"}}', answer)
    assert result == '{"retrieveDataRoom":{"dataRoom":' + room_text + "}}"


# --- v2 rooms: data partners and the advertiser's audience download -----------

def create_v2(classes, **changes):
    return create_v1(classes, "v2", **changes)


RDR, UDS, RPD, AUDIT, DEV = ("retrieve_data_room_permission", "update_data_room_status_permission",
                             "retrieve_published_datasets_permission", "retrieve_audit_log_permission",
                             "execute_development_compute_permission")
OVERLAP = ["execute_compute_permission:compute_overlap_statistics",
           "retrieve_compute_result_permission:compute_overlap_statistics"]
UPLOAD = ["execute_compute_permission:ingest_audiences_report", "retrieve_compute_result_permission:ingest_audiences_report",
          "execute_compute_permission:audiences_validation_report",
          "retrieve_compute_result_permission:audiences_validation_report", "leaf_crud_permission:audiences"]


def v2_roles(classes, **changes):
    """The permission lists of one participant per role, data partner included."""
    text = create_v2(classes, enableDataPartner=True, dataPartnerEmails=["dp@x"], modelEvaluation=None, **changes)
    return {email.split("_")[-1]: listed for email, listed in permissions(classes, text).items()}


def test_v2_room_without_flags(classes):
    text = create_v2(classes, modelEvaluation=None, enableRateLimitingOnPublishDataset=False)
    assert node_ids(classes, text) == node_ids(classes, create_v1(classes, modelEvaluation=None))
    elements = elements_of(classes, text)
    assert not any(elements[leaf].compute_node.HasField("rate_limiting")
                   for leaf in ("audiences", "matching", "segments", "demographics", "embeddings"))
    roles = permissions(classes, text)
    assert list(roles) == ["permission_advertiser_adv@x", "permission_advertiser_adv2@x",
                           "permission_publisher_pub@x", "permission_observer_obs@x", "permission_agency_agency@x"]
    assert roles["permission_advertiser_adv@x"] == [RDR, UDS, RPD] + OVERLAP + [AUDIT] + UPLOAD
    assert roles["permission_publisher_pub@x"] == [RDR, UDS, RPD] + OVERLAP + [
        "leaf_crud_permission:" + leaf for leaf in ("matching", "segments", "demographics", "embeddings")] + [AUDIT, DEV]
    assert roles["permission_observer_obs@x"] == [RDR, RPD] + OVERLAP + [AUDIT]
    assert roles["permission_agency_agency@x"] == [RDR, UDS, RPD] + OVERLAP + [AUDIT]
    # The data partners get the observer's list, and batch 3 with their flag.
    partners = v2_roles(classes)
    assert partners["dp@x"] == [RDR, RPD] + OVERLAP + [AUDIT] + UPLOAD
    assert partners["adv@x"] == [RDR, UDS, RPD] + OVERLAP + [AUDIT]


def test_v2_advertiser_download(classes):
    # Without lookalike or retargeting: no node, only development compute.
    alone = create_v2(classes, enableAdvertiserAudienceDownload=True)
    assert node_ids(classes, alone) == node_ids(classes, create_v2(classes))
    roles = permissions(classes, alone)
    assert DEV in roles["permission_advertiser_adv@x"] and DEV in roles["permission_agency_agency@x"]
    assert DEV not in roles["permission_observer_obs@x"]
    assert DEV not in permissions(classes, create_v2(classes))["permission_advertiser_adv@x"]

    for flags, tail in ((dict(enableRetargeting=True), [("overlap_basic", "overlap_basic")]),
                        (dict(enableLookalike=True),
                         [("persist_lookalike_audience_users", "persist_lookalike_audience_users")]),
                        (dict(enableLookalike=True, enableRetargeting=True),
                         [("persist_lookalike_audience_users", "persist_lookalike_audience_users"),
                          ("overlap_basic", "overlap_basic")])):
        text = create_v2(classes, enableAdvertiserAudienceDownload=True, modelEvaluation=None, **flags)
        ids = node_ids(classes, text)
        assert ids.count("requested_audience.json") == 2
        at = ids.index("get_audience_user_list_for_advertiser")
        assert ids[at - 2:at] == ["get_audience_user_list_for_advertiser_script.py", "requested_audience.json"]
        assert ids[at - 3] == "get_audience_user_list"
        elements = compiled(classes, text).initial_configuration.elements
        node = next(e for e in elements if e.id == "get_audience_user_list_for_advertiser")
        task = task_of(classes, node)
        assert list(task.command) == ["python3", "/input/run.py"]
        assert [(p.path, p.dependency) for p in task.mount_points] == [
            ("run.py", "get_audience_user_list_for_advertiser_script.py"),
            ("get_audiences_for_advertiser", "get_audiences_for_advertiser"),
            ("requested_audience.json", "requested_audience.json"), ("pv_media_dcr.tar.gz", "pv_media_dcr"),
            ("lm_dcr_config.json", "lm_dcr_config.json")] + tail
        assert not task.HasField("minimum_container_memory_size")
        roles = permissions(classes, text)
        for email in ("permission_advertiser_adv@x", "permission_agency_agency@x"):
            assert roles[email][-2:] == ["execute_compute_permission:get_audience_user_list_for_advertiser",
                                         "retrieve_compute_result_permission:get_audience_user_list_for_advertiser"]
        assert not any("for_advertiser" in p and "user_list" in p for p in roles["permission_publisher_pub@x"])
        script = next(e for e in elements if e.id == "get_audience_user_list_for_advertiser_script.py")
        assert b"require_is_published=False" in content_of(classes, script)


def test_v2_debug_mode_reaches_every_role(classes):
    roles = v2_roles(classes, enableDebugMode=True)
    plain = v2_roles(classes)
    for role, listed in roles.items():
        assert len(listed) == 32 + len(plain[role]), role
        assert listed[32:] == plain[role], role
        assert listed[:4] == ["execute_compute_permission:ingest_demographics_log",
                              "retrieve_compute_result_permission:ingest_demographics_log",
                              "execute_compute_permission:ingest_demographics_timer_report",
                              "retrieve_compute_result_permission:ingest_demographics_timer_report"]


def test_v2_flags_that_change_little(classes):
    full = dict(enableLookalike=True, enableRetargeting=True, enableInsights=True, enableDebugMode=True)
    with_partner = v2_roles(classes, **full)
    without = permissions(classes, create_v2(classes, modelEvaluation=None, **full))
    # "ENABLE_DATA_PARTNER" moves batch 3 from the advertiser to the data partner.
    assert [p for p in without["permission_advertiser_adv@x"] if p not in UPLOAD] == with_partner["adv@x"]
    assert [p for p in with_partner["dp@x"] if p not in UPLOAD] == [
        p for p in with_partner["obs@x"] if p not in ("retrieve_compute_result_permission:compute_insights",
                                                      "retrieve_compute_result_permission:get_audiences_for_advertiser")]
    # Hiding absolute values changes the configuration file only.
    hidden, shown = create_v2(classes, hideAbsoluteValuesFromInsights=True), create_v2(classes)
    differing = [a.id for a, b in zip(compiled(classes, hidden).initial_configuration.elements,
                                      compiled(classes, shown).initial_configuration.elements) if a != b]
    assert differing == ["lm_dcr_config.json"]


def test_v2_compile_errors(classes):
    cases = [
        (dict(enableDataPartner=True), "Data partner emails not provided"),
        (dict(enableDataPartner=True, publisherEmails=[]),
         "User pub@x is set as the main publisher, however is not listed in the publisher list []"),
    ]
    for changes, message in cases:
        with pytest.raises(OSError) as info:
            m.compile_media_insights_dcr_serialized(create_v2(classes, **changes))
        assert info.value.args == (PREFIX + message,)
    # A partner who is also a publisher gets both elements; the flag is read
    # from the room's own features.
    room = json.loads(create_v2(classes, dataPartnerEmails=["pub@x"]))
    assert [e for e in permissions(classes, json.dumps(room)) if "data_partner" in e] == []
    room["v0"]["features"].append("ENABLE_DATA_PARTNER")
    assert list(permissions(classes, json.dumps(room)))[-2:] == ["permission_agency_agency@x",
                                                                 "permission_data_partner_pub@x"]


def test_v2_rooms_publish_and_verify_through_the_request_engine(classes):
    room_text = create_v2(classes, enableRetargeting=True, enableDataPartner=True, dataPartnerEmails=["dp@x"],
                          enableAdvertiserAudienceDownload=True)
    compiled_room = compiled(classes, room_text)
    publish = {"publishDataRoom": {"dataRoom": json.loads(room_text), "showOrganizationLogo": False,
                                   "requirePassword": False}}
    auth = proto_api.delimited(classes["UserAuth"]())
    gcg = parse_delimited(classes["GcgRequest"], m.compile_media_insights_request_serialized(json.dumps(publish), auth))
    assert gcg.create_data_room_request.data_room == compiled_room
    answer = proto_api.retrieved_room_answer(compiled_room, room_text)
    result = m.decompile_media_insights_response_serialized('{"retrieveDataRoom":{"dataRoomIdHex":"01"}}', answer)
    assert result == '{"retrieveDataRoom":{"dataRoom":' + room_text + "}}"
    # The advertiser's download names a node of the room.
    download = {"getAudienceUserListForAdvertiser": {
        "dataRoomIdHex": "0a", "scopeIdHex": "0d",
        "requestedAudience": {"audience_type": "A", "activation_type": "retarget", "reach": None}}}
    gcg = parse_delimited(classes["GcgRequest"], m.compile_media_insights_request_serialized(json.dumps(download), auth))
    executed = gcg.execute_compute_request
    assert list(executed.compute_node_ids) == ["get_audience_user_list_for_advertiser"]
    assert "get_audience_user_list_for_advertiser" in elements_of(classes, room_text)


# --- v3 rooms: exclusion targeting, the model-quality participant, SQLite ----

def create_v3(classes, **changes):
    return create_v1(classes, "v3", **dict(dict(enableDataPartner=False, enableExclusionTargeting=False), **changes))


def memory_nodes(classes, room_text):
    out = []
    for element in compiled(classes, room_text).initial_configuration.elements:
        if element.WhichOneof("element") != "compute_node" or not element.compute_node.HasField("branch"):
            continue
        if element.compute_node.branch.attestation_specification_id.startswith("attestation_specification-driver"):
            continue
        task = task_of(classes, element)
        if task.HasField("minimum_container_memory_size"):
            assert task.minimum_container_memory_size == 2147483648
            assert task.extra_chunk_cache_size_to_available_memory_ratio == 1.0
            out.append(element.id)
    return out


V3_FLAG_SETS = [
    {},
    dict(enableLookalike=True),
    dict(enableExclusionTargeting=True, enableAdvertiserAudienceDownload=True),
    dict(ALL_FLAGS, enableExclusionTargeting=True, enableDataPartner=True, dataPartnerEmails=["dp@x"],
         enableAdvertiserAudienceDownload=True),
]


@pytest.mark.parametrize("flags", V3_FLAG_SETS, ids=["none", "lookalike", "exclusion", "all"])
def test_v3_rooms_compile_and_read_back(classes, flags):
    text = create_v3(classes, **flags)
    room = compiled(classes, text)
    assert room.name == "Shoes" and room.description == "Shoes"
    elements = {e.id: e for e in room.initial_configuration.elements}
    config = json.loads(content_of(classes, elements["lm_dcr_config.json"]))
    assert list(config) == ["modelEvaluation", "enableDebugMode", "enableRetargeting", "enableInsights",
                            "enableLookalike", "hideAbsoluteValuesFromInsights", "enableExclusionTargeting"]
    assert config["enableExclusionTargeting"] == flags.get("enableExclusionTargeting", False)
    assert content_of(classes, elements["pv_media_dcr"]) == support_archives.archive_bytes("data_lab_v3")
    assert "audiences_validation_log" not in elements
    roles = permissions(classes, text)
    parvel = [role for role in roles if role.startswith("permission_parvel_")]
    assert parvel == (["permission_parvel_model-quality@example.invalid"] if flags.get("enableLookalike") else [])
    if parvel:
        assert roles[parvel[0]] == ["execute_compute_permission:retrieve_model_quality_report",
                                    "retrieve_compute_result_permission:retrieve_model_quality_report", RDR, RPD]
    expected_memory = ["ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences",
                       "ingest_matching", "compute_relevant_users", "overlap_basic", "compute_overlap_statistics"]
    if flags.get("enableLookalike"):
        expected_memory.append("prepare_training_data")
    if flags.get("enableInsights"):
        expected_memory.append("compute_insights")
    assert memory_nodes(classes, text) == expected_memory
    # No script or command of a v3 room names a parquet file.
    for element in room.initial_configuration.elements:
        if element.id.endswith("_script") or element.id.endswith("_script.py"):
            assert b"parquet" not in content_of(classes, element), element.id


def test_v3_role_lists_without_flags(classes):
    roles = permissions(classes, create_v3(classes, modelEvaluation=None))
    lengths = {role.split("_")[1]: len(listed) for role, listed in roles.items()}
    assert lengths == {"advertiser": 11, "publisher": 11, "observer": 5, "agency": 6}


def test_v3_rooms_publish_and_verify_through_the_request_engine(classes):
    room_text = create_v3(classes, enableLookalike=True, enableExclusionTargeting=True)
    compiled_room = compiled(classes, room_text)
    publish = {"publishDataRoom": {"dataRoom": json.loads(room_text), "showOrganizationLogo": False,
                                   "requirePassword": False}}
    auth = proto_api.delimited(classes["UserAuth"]())
    gcg = parse_delimited(classes["GcgRequest"], m.compile_media_insights_request_serialized(json.dumps(publish), auth))
    assert gcg.create_data_room_request.data_room == compiled_room
    answer = proto_api.retrieved_room_answer(compiled_room, room_text)
    result = m.decompile_media_insights_response_serialized('{"retrieveDataRoom":{"dataRoomIdHex":"01"}}', answer)
    assert result == '{"retrieveDataRoom":{"dataRoom":' + room_text + "}}"


# --- v4 and v5 rooms: the v3 graph with Parquet validation and Spark scripts ---

V4_SCRIPTS = ["ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences", "ingest_matching",
              "compute_relevant_users", "overlap_basic", "prepare_training_data", "score_users",
              "score_users_for_model_evaluation", "persist_lookalike_audience_users", "compute_insights",
              "compute_available_audiences", "get_audience_user_list", "get_audience_user_list_for_advertiser"]
KEPT_V3_SCRIPTS = ["compute_overlap_statistics", "get_audiences_for_advertiser", "get_audiences_for_publisher",
                   "retrieve_model_quality_report"]
ARCHIVES = {"v4": "data_lab_v5", "v5": "media_insights_v5"}


def create_v45(classes, tag, **changes):
    return create_v1(classes, tag, **dict(dict(enableDataPartner=False, enableExclusionTargeting=False), **changes))


def template(path):
    with open(os.path.join(proto_api.SOURCE_DIR, "tamric/templates/media_insights", path), "rb") as f:
        return f.read()


def script_node(node):
    return node + ("_script" if node.startswith("ingest_") else "_script.py")


@pytest.mark.parametrize("tag", ["v4", "v5"])
@pytest.mark.parametrize("flags", V3_FLAG_SETS, ids=["none", "lookalike", "exclusion", "all"])
def test_v4_and_v5_rooms_compile_and_read_back(classes, tag, flags):
    text = create_v45(classes, tag, **flags)
    room = compiled(classes, text)
    elements = {e.id: e for e in room.initial_configuration.elements}
    assert content_of(classes, elements["pv_media_dcr"]) == support_archives.archive_bytes(ARCHIVES[tag])
    assert memory_nodes(classes, text) == []
    # The audiences are validated into Parquet, with a log copy no role reads.
    assert "audiences_validation_log" in elements
    assert not any("audiences_validation_log" in p for listed in permissions(classes, text).values() for p in listed)
    ingest = task_of(classes, elements["ingest_audiences"])
    assert [(p.path, p.dependency) for p in ingest.mount_points][1] == ("audiences", "audiences_validation")
    assert list(elements["ingest_audiences"].compute_node.branch.dependencies)[-1] == "audiences_validation_check"
    for node in V4_SCRIPTS + KEPT_V3_SCRIPTS:
        if script_node(node) in elements:
            folder = "v3" if node in KEPT_V3_SCRIPTS else "v4"
            assert content_of(classes, elements[script_node(node)]) == template(folder + "/" + node + ".py"), node
    python_nodes = [e for e in elements if e + "_log" in elements and e != "audiences_validation"]
    if flags.get("enableDebugMode"):
        assert len(python_nodes) == 19
        assert sum(e.endswith(("_log", "_timer_report")) for e in elements) == 38 + 1
        for role, listed in permissions(classes, text).items():
            if role.startswith("permission_parvel_"):
                assert len(listed) == 4  # the model-quality participant has no debug grants
            else:
                assert all(p.endswith(("_log", "_timer_report")) for p in listed[:76])
                assert not listed[76].endswith(("_log", "_timer_report"))


def test_v4_and_v5_rooms_differ_in_the_archive_alone(classes):
    flags = dict(V3_FLAG_SETS[-1])
    rooms = {tag: compiled(classes, create_v45(classes, tag, **flags)) for tag in ("v3", "v4", "v5")}
    v4, v5 = rooms["v4"].initial_configuration.elements, rooms["v5"].initial_configuration.elements
    assert [e.id for e in v4] == [e.id for e in v5]
    assert [a.id for a, b in zip(v4, v5) if a != b] == ["pv_media_dcr"]
    # v3 lacks only the validation's log copy, and grants every role the same.
    v3 = rooms["v3"].initial_configuration.elements
    assert [e.id for e in v3] == [e.id for e in v4 if e.id != "audiences_validation_log"]
    assert [e for e in v3 if e.WhichOneof("element") == "user_permission"] == \
        [e for e in v4 if e.WhichOneof("element") == "user_permission"]
    by_id = {e.id: e for e in v4}
    differing = {a.id for a in v3 if a != by_id[a.id]}
    scripts = {script_node(n) for n in V4_SCRIPTS}
    memory = {"ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences", "ingest_matching",
              "compute_relevant_users", "overlap_basic", "compute_overlap_statistics", "prepare_training_data",
              "compute_insights"}
    validation = {"__validation_script", "__validation_check", "audiences_validation_config", "audiences_validation",
                  "audiences_validation_report", "audiences_validation_check"}
    assert differing - scripts - memory - validation == {"pv_media_dcr"}
    assert scripts <= differing


# The texts given whole: their sizes and digests, so that no edit slips in.
WHOLE_TEXTS = [
    ("v4/ingest_matching.py", 902, "\n", "2fd16c49d6e0b410cccebb574d8464081179bd8dabb1f450552dbd2f33e0bef7"),
    ("v3/compute_overlap_statistics.py", 651, ")", "2be56d9152c6517e1dc3b42f1f30982cd3ee6754101b9202720cf451a2a95345"),
    ("v3/retrieve_model_quality_report.py", 616, "\n",
     "e1f8211612dea732860e5da67a4a4d74bddde0f2975dedcee5721fd5e4c9df79"),
]


@pytest.mark.parametrize("path, size, last, digest", WHOLE_TEXTS)
def test_whole_texts(path, size, last, digest):
    assert hashlib.sha256(template(path)).hexdigest() == digest
    text = template(path).decode()
    assert len(text) == size and text[-1] == last and not text.endswith("\n\n")
    assert "import pv_media_dcr as pv\nfrom parvel_util.error import catch_safe_error\n" in text


def test_v4_scripts_follow_the_common_form():
    unpack = (b'pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)\n'
              b'tar = tarfile.open(f"/input/pv_media_dcr.tar.gz")\ntar.extractall(f"/tmp/pv-media-dcr")\n'
              b'tar.close()\nsys.path.append(f"/tmp/pv-media-dcr")\n\nimport pv_media_dcr as pv\n'
              b'from parvel_util.error import catch_safe_error\nfrom parvel_util.spark import spark_session\n')
    for node in V4_SCRIPTS:
        text = template("v4/" + node + ".py")
        assert unpack in text, node
        assert b".db" not in text and b"ss=ss," in text, node
        assert text.endswith(b")\n") and not text.endswith(b"\n\n"), node
    insights = template("v4/compute_insights.py")
    assert b"MIN_POSTMATCH_POSTROUND_SEGMENT_SIZE = 50\n" in insights
    assert insights.index(b"from_safe") < insights.index(b"with spark_session(")
    assert b"require_is_published=False" in template("v4/get_audience_user_list_for_advertiser.py")
    assert b"require_is_published=True" in template("v4/get_audience_user_list.py")


def test_upgraded_v3_room_with_data_partners_compiles_as_v5(classes):
    text = create_v3(classes, enableLookalike=True, enableDataPartner=True, dataPartnerEmails=["dp@x"])
    upgraded = m.upgrade_media_insights_dcr_to_latest(text)
    assert list(json.loads(upgraded)["v0"]["compute"]) == ["v5"]
    room = compiled(classes, upgraded)
    ids = [e.id for e in room.initial_configuration.elements]
    assert ids[-2:] == ["permission_data_partner_dp@x", "permission_parvel_model-quality@example.invalid"]
    assert content_of(classes, {e.id: e for e in room.initial_configuration.elements}["pv_media_dcr"]) == \
        support_archives.archive_bytes("media_insights_v5")


@pytest.mark.parametrize("tag", ["v4", "v5"])
def test_v4_and_v5_rooms_publish_and_verify(classes, tag):
    room_text = create_v45(classes, tag, enableLookalike=True, enableRetargeting=True,
                           enableAdvertiserAudienceDownload=True)
    compiled_room = compiled(classes, room_text)
    publish = {"publishDataRoom": {"dataRoom": json.loads(room_text), "showOrganizationLogo": False,
                                   "requirePassword": False}}
    auth = proto_api.delimited(classes["UserAuth"]())
    gcg = parse_delimited(classes["GcgRequest"], m.compile_media_insights_request_serialized(json.dumps(publish), auth))
    assert gcg.create_data_room_request.data_room == compiled_room
    retrieve = '{"retrieveDataRoom":{"dataRoomIdHex":"01"}}'
    answer = proto_api.retrieved_room_answer(compiled_room, room_text)
    assert m.decompile_media_insights_response_serialized(retrieve, answer) == \
        '{"retrieveDataRoom":{"dataRoom":' + room_text + "}}"
    # A room whose package was swapped no longer verifies.
    changed = type(compiled_room)()
    changed.CopyFrom(compiled_room)
    other = create_v45(classes, "v4" if tag == "v5" else "v5", enableLookalike=True, enableRetargeting=True,
                       enableAdvertiserAudienceDownload=True)
    changed.initial_configuration.elements[1].CopyFrom(compiled(classes, other).initial_configuration.elements[1])
    with pytest.raises(OSError) as info:
        m.decompile_media_insights_response_serialized(retrieve, proto_api.retrieved_room_answer(changed, room_text))
    assert "The recompiled Media DCR representation did not reproduce, verification failed\nGot:\n" in \
        info.value.args[0]
