"""Lookalike media rooms of format v3 with compute v1 to v3, created and
compiled through _tamric_py and read back with python3-protobuf: every
element, the scripts wired as the script tests run them, the configuration
file, the role lists, publishing and verifying."""

import json

import pytest

import _tamric_py as m
import proto_api
import support_archives
from proto_api import parse_delimited
from test_lookalike_media_v3_compute_scripts import ARCHIVE_NAMES, NODES, script_text

DRIVER_ID = "attestation_specification-driver:1"
PYTHON_ID = "attestation_specification-python:2"
VERSIONS = [1, 2, 3]
EVALUATION = {"preScopeMerge": ["ROC_CURVE", "JACCARD"], "postScopeMerge": ["DISTANCE_TO_EMBEDDING"]}
LEAVES = ("audiences", "matching", "segments", "demographics", "embeddings", "activated_audiences.json")
DEBUGGED = ["compute_relevant_users", "prepare_training_data", "score_users", "ingest_matching", "ingest_audiences",
            "ingest_demographics", "ingest_embeddings", "ingest_segments", "overlap_basic", "compute_audience_sizes",
            "consentless_overlap_insights", "modelled_audience_insights", "create_activated_audiences"]
MEMORY = {"ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences", "ingest_matching",
          "compute_relevant_users", "overlap_basic", "consentless_overlap_insights", "prepare_training_data",
          "modelled_audience_insights"}


@pytest.fixture(scope="module")
def classes():
    return proto_api.classes()


def room_text(version, **changes):
    driver, python = proto_api.enclave_specifications()
    value = {
        "id": "room-7", "name": "Shoes", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
        "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x", "adv2@x"], "observerEmails": ["obs@x"],
        "agencyEmails": ["agency@x"], "enableAuditLogRetrieval": False, "enableDevComputations": False,
        "enableDebugMode": False, "authenticationRootCertificatePem": "-----BEGIN CERTIFICATE-----",
        "driverEnclaveSpecification": driver, "pythonEnclaveSpecification": python, "matchingIdFormat": "EMAIL",
    }
    value.update(changes)
    return m.create_lookalike_media_data_room_serialized(json.dumps({"v3": {f"v{version}": value}}))


def compiled(classes, text):
    return parse_delimited(classes["DataRoom"], m.compile_lookalike_media_data_room_serialized(text))


@pytest.mark.parametrize("version", VERSIONS, ids=["v1", "v2", "v3"])
@pytest.mark.parametrize("debug", [False, True], ids=["plain", "debug and model evaluation"])
def test_created_rooms_compile_and_every_part_reads_back(classes, version, debug):
    changes = {"enableDebugMode": True, "modelEvaluation": EVALUATION} if debug else {}
    text = room_text(version, **changes)
    data = m.compile_lookalike_media_data_room_serialized(text)
    assert data == m.compile_lookalike_media_data_room_serialized(input=text)
    room = parse_delimited(classes["DataRoom"], data)
    assert (room.id, room.name, room.description) == ("room-7", "Shoes", "Shoes")
    assert room.governance_protocol.WhichOneof("policy") == "affected_data_owners_approve_policy"

    elements = room.initial_configuration.elements
    ids = [e.id for e in elements]
    debugged = DEBUGGED + ["retrieve_model_quality_report"] if debug else []
    assert len(ids) == 53 + (2 + 2 * len(debugged) if debug else 0) + 5
    driver, python = proto_api.attestations()
    assert ids[:2] == [DRIVER_ID, PYTHON_ID]
    assert (elements[0].attestation_specification, elements[1].attestation_specification) == (driver, python)
    graph_end = ids.index("authentication_method")
    assert graph_end == len(ids) - 6
    assert ids[graph_end - 2 * len(debugged):graph_end] == [
        name + suffix for name in debugged for suffix in ("_log", "_timer_report")]

    files, tasks, dependencies = {}, {}, {}
    for element in elements:
        if element.WhichOneof("element") != "compute_node":
            continue
        node = element.compute_node
        assert node.node_name == element.id
        # Created rooms limit the data set leaves with the default window;
        # from compute v2 on, not the activation leaf.
        if element.id in LEAVES and (version == 1 or element.id != "activated_audiences.json"):
            window = node.rate_limiting.window
            assert (window.time_window_seconds, window.num_max_executions) == (604800, 10)
        else:
            assert not node.HasField("rate_limiting"), element.id
        if node.WhichOneof("node") != "branch":
            continue
        branch = node.branch
        dependencies[element.id] = list(branch.dependencies)
        if branch.attestation_specification_id == DRIVER_ID:
            assert (branch.output_format, branch.protocol.version, list(branch.dependencies)) == (0, 1, [])
            files[element.id] = parse_delimited(classes["StaticContentConfiguration"], branch.config).content.content
        else:
            assert (branch.attestation_specification_id, branch.output_format, branch.protocol.version) == \
                (PYTHON_ID, 1, 3)
            tasks[element.id] = parse_delimited(classes["ContainerWorkerConfiguration"], branch.config).task

    assert files["pv_media_dcr"] == support_archives.archive_bytes(ARCHIVE_NAMES[version])
    assert json.loads(files["lm_dcr_config.json"]) == {"modelEvaluation": EVALUATION if debug else None,
                                                       "enableDebugMode": debug}

    # Every script node the script tests run is in the room, wired as they
    # wire it, and holds the script byte for byte.
    for name, (script, mounted_as, mounts) in NODES.items():
        if name == "retrieve_model_quality_report" and not debug:
            assert name not in tasks
            continue
        task = tasks[name]
        assert task.mount_points[0].path == mounted_as
        assert files[task.mount_points[0].dependency] == script_text(version, script).encode(), name
        assert [(p.path, p.dependency) for p in task.mount_points][1:] == mounts, name
        assert list(task.command) == ["python3", "/input/" + mounted_as]
        assert task.output_path == "/output"
        assert task.include_logs_on_error == task.include_logs_on_success == debug, name
        assert task.HasField("minimum_container_memory_size") == (name in MEMORY), name
        extra = ["audiences_validation_check"] if name == "ingest_audiences" else []
        assert dependencies[name] == [p.dependency for p in task.mount_points] + extra, name
    for name in debugged:
        for suffix, file in (("_log", "container.log"), ("_timer_report", "timer_report.csv")):
            task = tasks[name + suffix]
            assert list(task.command) == ["sh", "-c", f"cp /input/upstream/{file} /output/ 2> /dev/null || :"]
            assert [(p.path, p.dependency) for p in task.mount_points] == [("upstream", name)]
            assert task.include_logs_on_error and task.include_logs_on_success

    users = {e.id: e.user_permission for e in elements if e.WhichOneof("element") == "user_permission"}
    assert list(users) == ["permission_advertiser_adv@x", "permission_advertiser_adv2@x",
                           "permission_publisher_pub@x", "permission_observer_obs@x", "permission_agency_agency@x"]
    counts = (75, 75, 74, 63, 72) if debug else (17, 17, 16, 5, 14)
    assert tuple(len(u.permissions) for u in users.values()) == counts
    assert all(u.authentication_method_id == "authentication_method" for u in users.values())
    method = elements[graph_end].authentication_method
    assert method.pv_pki.root_certificate_pem == b"-----BEGIN CERTIFICATE-----"


def test_compute_v2_and_v3_rooms_differ_in_the_archive_and_the_insights_scripts(classes):
    v2 = compiled(classes, room_text(2)).initial_configuration.elements
    v3 = compiled(classes, room_text(3)).initial_configuration.elements
    assert [e.id for e in v2] == [e.id for e in v3]
    assert {a.id for a, b in zip(v2, v3) if a != b} == {
        "pv_media_dcr", "consentless_overlap_insights_script.py", "modelled_audience_insights_script.py"}


@pytest.mark.parametrize("version", VERSIONS)
def test_compile_errors(version):
    with pytest.raises(OSError) as info:
        m.compile_lookalike_media_data_room_serialized(room_text(version, agencyEmails=["obs@x"]))
    assert info.value.args == ("Failed to compile LAL DCR: User obs@x cannot have multiple roles",)


@pytest.mark.parametrize("version", VERSIONS)
def test_published_room_is_the_compiled_room_and_verifies(classes, version):
    text = room_text(version, enableDebugMode=True)
    request = {"publishDataRoom": {"dataRoom": json.loads(text), "showOrganizationLogo": False,
                                   "requirePassword": False}}
    gcg = parse_delimited(classes["GcgRequest"],
                          m.compile_lookalike_media_request_serialized(json.dumps(request, indent=1), b"\x00"))
    create = gcg.create_data_room_request
    room = compiled(classes, text)
    assert create.data_room == room
    assert create.high_level_representation == text.encode()

    retrieve = '{"retrieveDataRoom":{"dataRoomIdHex":"0a"}}'
    stored = json.dumps(json.loads(text), indent=2)
    assert m.decompile_lookalike_media_response_serialized(retrieve, proto_api.retrieved_room_answer(room, stored)) \
        == '{"retrieveDataRoom":{"dataRoom":' + text + "}}"
    # The stored room asks for debug copies; a room without them does not verify.
    plain = compiled(classes, room_text(version))
    with pytest.raises(OSError) as info:
        m.decompile_lookalike_media_response_serialized(retrieve, proto_api.retrieved_room_answer(plain, stored))
    assert info.value.args[0].startswith("Failed to decompile LMDCR response: The recompiled Media DCR "
                                         "representation did not reproduce, verification failed\n")
