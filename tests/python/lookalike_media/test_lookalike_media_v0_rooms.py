"""Lookalike media rooms of formats v0 to v2 created and compiled through
_tamric_py, read back with python3-protobuf: the room, every worker
configuration and static file inside it, its agreement with the scripts' own
node table, publishing and verifying it, and the compile errors as Python sees
them."""

import json

import pytest

import _tamric_py as m
import proto_api
import support_archives
from proto_api import parse_delimited
from test_lookalike_media_v0_scripts import ARCHIVE_NAMES, node_table, script_text

PREFIX = "Failed to compile LAL DCR: "
DRIVER_ID = "attestation_specification-driver:1"
PYTHON_ID = "attestation_specification-python:2"


@pytest.fixture(scope="module")
def classes():
    return proto_api.classes()


# Formats v0 to v2, and 3 for format v3 with compute v0, whose graph is
# format v2's.
FORMATS = [0, 1, 2, 3]
FORMAT_IDS = ["v0", "v1", "v2", "v3 compute v0"]
# The switches of the v0 to v2 records that compute v0 creation payloads lack.
FLAT_ONLY = ("enableDownloadByPublisher", "enableDownloadByAdvertiser", "enableDownloadByAgency",
             "enableOverlapInsights")


def graph_format(fmt):
    return min(fmt, 2)


def room_text(classes, fmt=0, **changes):
    driver, python = proto_api.enclave_specifications()
    value = {
        "id": "room-7", "name": "Shoes", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
        "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x", "adv2@x"], "observerEmails": ["obs@x"],
        "agencyEmails": ["agency@x"], "enableDownloadByPublisher": True, "enableDownloadByAdvertiser": False,
        "enableDownloadByAgency": False, "enableOverlapInsights": True, "enableAuditLogRetrieval": False,
        "enableDevComputations": False, "authenticationRootCertificatePem": "-----BEGIN CERTIFICATE-----",
        "driverEnclaveSpecification": driver, "pythonEnclaveSpecification": python,
        "matchingIdFormat": "EMAIL",
    }
    value.update(changes)
    if fmt == 3:
        # Creation turns the audit log and development switches into features
        # and rate limiting on unless it is given as false.
        value = {k: v for k, v in value.items() if k not in FLAT_ONLY}
        return m.create_lookalike_media_data_room_serialized(json.dumps({"v3": {"v0": value}}))
    return m.create_lookalike_media_data_room_serialized(json.dumps({f"v{fmt}": value}))


def compiled(classes, text):
    return parse_delimited(classes["DataRoom"], m.compile_lookalike_media_data_room_serialized(text))


# Per format: the graph's elements, and the permissions of the advertiser,
# publisher, observer and agency without the two flags.
GRAPH_ELEMENTS = {0: 48, 1: 48, 2: 51, 3: 51}
ROLE_PERMISSIONS = {0: (15, 15, 4, 11), 1: (15, 16, 5, 12), 2: (17, 16, 5, 14), 3: (17, 16, 5, 14)}
LEAVES = ("audiences", "matching", "segments", "demographics", "embeddings", "activated_audiences.json")


@pytest.mark.parametrize("fmt", FORMATS, ids=FORMAT_IDS)
@pytest.mark.parametrize("flags", [{}, {"enableAuditLogRetrieval": True, "enableDevComputations": True}],
                         ids=["no flags", "audit log and development"])
def test_created_rooms_compile_and_every_part_reads_back(classes, fmt, flags):
    text = room_text(classes, fmt, **flags)
    data = m.compile_lookalike_media_data_room_serialized(text)
    assert data == m.compile_lookalike_media_data_room_serialized(input=text)
    room = parse_delimited(classes["DataRoom"], data)
    assert (room.id, room.name, room.description) == ("room-7", "Shoes", "Shoes")
    assert room.governance_protocol.WhichOneof("policy") == "affected_data_owners_approve_policy"

    elements = room.initial_configuration.elements
    ids = [e.id for e in elements]
    assert len(ids) == GRAPH_ELEMENTS[fmt] + 5
    driver, python = proto_api.attestations()
    assert ids[:2] == [DRIVER_ID, PYTHON_ID]
    assert (elements[0].attestation_specification, elements[1].attestation_specification) == (driver, python)

    files, tasks, dependencies = {}, {}, {}
    for element in elements:
        if element.WhichOneof("element") != "compute_node":
            continue
        node = element.compute_node
        assert node.node_name == element.id
        # Created compute v0 rooms limit the six leaves with the default window.
        if fmt == 3 and element.id in LEAVES:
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

    assert files["pv_media_dcr"] == support_archives.archive_bytes(ARCHIVE_NAMES[graph_format(fmt)])
    assert files["media_data_room_config.json"] == b"{}"

    # Every script node the chain test runs is in the room, wired as the chain
    # test wires it, and holds the script byte for byte.
    nodes = node_table(graph_format(fmt))
    for name, (script, mounted_as, mounts) in nodes.items():
        task = tasks[name]
        script_node = task.mount_points[0].dependency
        assert task.mount_points[0].path == mounted_as
        assert files[script_node] == script_text(graph_format(fmt), script).encode(), name
        assert [(p.path, p.dependency) for p in task.mount_points][1:] == mounts, name
        assert list(task.command) == ["python3", "/input/" + mounted_as]
        assert task.output_path == "/output"
        assert not task.include_logs_on_error and not task.include_logs_on_success
        memory = name in {"ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_matching_info",
                          "ingest_audiences", "ingest_matching", "compute_relevant_users", "overlap_basic",
                          "consentless_overlap_insights", "modelled_audience_insights"}
        assert task.HasField("minimum_container_memory_size") == memory, name
        if memory:
            assert task.minimum_container_memory_size == 2147483648
            assert task.extra_chunk_cache_size_to_available_memory_ratio == 1.0
        extra = {"ingest_matching_info": ["audiences_validation_check", "matching"],
                 "ingest_audiences": ["audiences_validation_check"]}.get(name, [])
        assert dependencies[name] == [p.dependency for p in task.mount_points] + extra, name
    # Besides the nodes of the table, only the validation of the audiences
    # runs code, and in v2 the copy of the audiences' ingest report.
    others = set(tasks) - set(nodes)
    if fmt >= 2:
        report = tasks["ingest_audiences_report"]
        assert list(report.command) == ["cp", "/input/upstream/report.json", "/output/report.json"]
        assert [(p.path, p.dependency) for p in report.mount_points] == [("upstream", "ingest_audiences")]
        assert report.include_logs_on_error and report.include_logs_on_success
        assert not report.HasField("minimum_container_memory_size")
        assert dependencies["ingest_audiences_report"] == ["ingest_audiences"]
        others.remove("ingest_audiences_report")
    assert all(name.startswith(("audiences_validation", "__validation")) for name in others)

    users = {e.id: e.user_permission for e in elements if e.WhichOneof("element") == "user_permission"}
    assert list(users) == ["permission_advertiser_adv@x", "permission_advertiser_adv2@x",
                           "permission_publisher_pub@x", "permission_observer_obs@x",
                           "permission_agency_agency@x"]
    audit, development = int(bool(flags)), int(bool(flags))
    advertiser, publisher, observer, agency = ROLE_PERMISSIONS[fmt]
    assert [len(u.permissions) for u in users.values()] == [
        advertiser + audit, advertiser + audit, publisher + audit + development, observer + audit, agency + audit]
    publisher = [p.WhichOneof("permission") for p in users["permission_publisher_pub@x"].permissions]
    assert publisher[-2:] == (["retrieve_audit_log_permission", "execute_development_compute_permission"]
                              if flags else ["leaf_crud_permission", "leaf_crud_permission"])
    assert all(u.authentication_method_id == "authentication_method" for u in users.values())
    method = elements[ids.index("authentication_method")].authentication_method
    assert method.pv_pki.root_certificate_pem == b"-----BEGIN CERTIFICATE-----"
    assert not method.HasField("personal_pki") and not method.HasField("dcr_secret")


@pytest.mark.parametrize("fmt", FORMATS[:3])
def test_download_and_overlap_switches_change_no_byte(classes, fmt):
    reference = m.compile_lookalike_media_data_room_serialized(room_text(classes, fmt))
    flipped = room_text(classes, fmt, enableDownloadByPublisher=False, enableDownloadByAdvertiser=True,
                        enableDownloadByAgency=True, enableOverlapInsights=False)
    assert m.compile_lookalike_media_data_room_serialized(flipped) == reference


@pytest.mark.parametrize("changes, message", [
    ({"advertiserEmails": []},
     "User adv@x is set as the main advertiser, however is not listed in the advertiser list []"),
    ({"publisherEmails": ['a"b']},
     'User pub@x is set as the main publisher, however is not listed in the publisher list ["a\\"b"]'),
    ({"agencyEmails": ["obs@x"]}, "User obs@x cannot have multiple roles"),
])
def test_participant_errors(classes, changes, message):
    for fmt in FORMATS:
        with pytest.raises(OSError) as info:
            m.compile_lookalike_media_data_room_serialized(room_text(classes, fmt, **changes))
        assert type(info.value) is OSError
        assert info.value.args == (PREFIX + message,)


@pytest.mark.parametrize("fmt", FORMATS)
def test_attestation_errors(classes, fmt):
    bad = {"id": "d", "workerProtocol": 1, "attestationProtoBase64": "%%%"}
    with pytest.raises(OSError) as info:
        m.compile_lookalike_media_data_room_serialized(room_text(classes, fmt, driverEnclaveSpecification=bad))
    assert type(info.value) is OSError
    assert info.value.args[0].startswith(PREFIX + "Failed to decode attestation specification: ")


REQUEST_PREFIX = "Failed to decompile LMDCR response: "


@pytest.mark.parametrize("fmt", FORMATS)
def test_published_room_is_the_compiled_room(classes, fmt):
    text = room_text(classes, fmt)
    room = json.loads(text)
    room["v3" if fmt == 3 else f"v{fmt}"]["unknownMember"] = [1, 2]
    request = {"publishDataRoom": {"dataRoom": room, "showOrganizationLogo": False, "requirePassword": False}}
    gcg = parse_delimited(classes["GcgRequest"],
                          m.compile_lookalike_media_request_serialized(json.dumps(request, indent=1), b"\x00"))
    create = gcg.create_data_room_request
    assert create.data_room == compiled(classes, text)
    assert create.high_level_representation == text.encode()
    assert create.data_room_metadata == b"\x02\x20\x03"


@pytest.mark.parametrize("fmt", FORMATS)
def test_retrieved_room_is_verified(classes, fmt):
    text = room_text(classes, fmt)
    room = compiled(classes, text)
    request = '{"retrieveDataRoom":{"dataRoomIdHex":"0a"}}'
    stored = json.dumps(json.loads(text), indent=2)
    assert m.decompile_lookalike_media_response_serialized(request, proto_api.retrieved_room_answer(room, stored)) == \
        '{"retrieveDataRoom":{"dataRoom":' + text + "}}"

    changed = classes["DataRoom"]()
    changed.CopyFrom(room)
    element = next(e for e in changed.initial_configuration.elements if e.id == "permission_observer_obs@x")
    del element.user_permission.permissions[-1]
    with pytest.raises(OSError) as info:
        m.decompile_lookalike_media_response_serialized(request, proto_api.retrieved_room_answer(changed, stored))
    message = info.value.args[0]
    head = REQUEST_PREFIX + "The recompiled Media DCR representation did not reproduce, verification failed\nGot:\n"
    assert message.startswith(head)
    got, recompiled = message[len(head):].split("\nRecompiled:\n")
    assert got != recompiled and got.startswith("DataRoom") and recompiled.startswith("DataRoom")
