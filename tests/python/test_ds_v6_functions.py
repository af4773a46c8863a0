"""Data science rooms and commits of versions 6 to 16 through _tamric_py:
compile, verify, keep and reuse contexts, and upgrade; the Snowflake imports
of versions 14 to 16."""

import copy
import json
import os

import pytest

import _tamric_py as m

SOURCE_DIR = os.environ.get("TAMRIC_SOURCE_DIR", os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
FIXTURES = os.path.join(SOURCE_DIR, "tests", "fixtures", "data_science")


def fixture(folder, name):
    with open(os.path.join(FIXTURES, folder, name), encoding="utf-8") as f:
        return json.load(f)


def os_error(call):
    with pytest.raises(OSError) as info:
        call()
    return str(info.value)


def versioned(version, room):
    return json.dumps({version: room})


def test_static_v7_room_compiles_and_verifies():
    text = versioned("v7", fixture("v6", "static_room_v7.json"))
    out = m.compile_data_science_data_room(text)
    assert out.commits == []
    assert json.loads(out.high_level) == json.loads(text)
    assert m.verify_data_room(out.data_room, [], out.high_level) == out.high_level.decode()
    # The same room as version 6 is another room: its tables validate into parquet.
    v6 = m.compile_data_science_data_room(versioned("v6", fixture("v6", "static_room_v7.json")))
    assert v6.data_room != out.data_room
    got = os_error(lambda: m.verify_data_room(v6.data_room, [], out.high_level))
    assert got.startswith("Failed to verify: Expected: (DataRoom { ") and " but got: (DataRoom { " in got


def interactive_v6():
    return fixture("v6", "interactive_room_v6.json")


def test_interactive_v6_room_and_its_commits_on_kept_contexts():
    room = interactive_v6()
    commits = room["interactive"]["commits"]
    whole = m.compile_data_science_data_room(versioned("v6", room))
    assert len(whole.commits) == 3
    assert m.verify_data_room(whole.data_room, whole.commits, whole.high_level) == whole.high_level.decode()

    # The same room without commits, then each commit on the context the
    # previous one returned; the contexts stay usable after each call.
    start = copy.deepcopy(room)
    start["interactive"]["commits"] = []
    context = m.compile_data_science_data_room(versioned("v6", start)).commit_context
    for expected, commit in zip(whole.commits, commits):
        text = versioned("v6", commit)
        out = m.compile_data_science_commit(text, context)
        assert out.commit == expected
        assert m.verify_configuration_commit(out.commit, out.high_level, context) == out.high_level.decode()
        renamed = copy.deepcopy(commit)
        renamed["name"] = "renamed"
        got = os_error(lambda: m.verify_configuration_commit(out.commit, versioned("v6", renamed).encode(), context))
        assert got.startswith("Failed to verify: Expected: ConfigurationCommit { ") and " but got: " in got
        assert 'name: "renamed"' in got.split(" but got: ")[1]
        context = out.commit_context
    # Compiled once more on the final context, the first commit's node exists.
    got = os_error(lambda: m.compile_data_science_commit(versioned("v6", commits[0]), whole.commit_context))
    assert got == "Failed to compile: Merge conflict: Trying to add node that was added previously"

    swapped = [whole.commits[1], whole.commits[0], whole.commits[2]]
    got = os_error(lambda: m.verify_data_room(whole.data_room, swapped, whole.high_level))
    assert got.startswith("Failed to verify: Expected: (DataRoom { ") and " but got: (DataRoom { " in got


def test_contexts_of_v6_and_v7_do_not_mix():
    room = interactive_v6()
    v6 = m.compile_data_science_data_room(versioned("v6", room))
    commit = versioned("v7", room["interactive"]["commits"][0])
    assert os_error(lambda: m.compile_data_science_commit(commit, v6.commit_context)) == \
        "Failed to compile: Incompatible compile context"


@pytest.mark.parametrize("version", ["v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11", "v12", "v13", "v14", "v15",
                                     "v16"])
def test_upgrade_reaches_version_16(version):
    configuration = fixture("v6", "static_room_v7.json")["static"]
    upgraded = m.upgrade_data_science_data_room_to_latest(versioned(version, {"static": configuration}))
    expected = dict(configuration, enableForceSparkValidation=False)
    if version in ("v4", "v5"):
        # Members those versions do not read come in as the steps set them.
        expected.update(enableAllowEmptyFilesInValidation=False, enableAirlock=False)
    assert json.loads(upgraded) == {"v16": {"static": expected}}
    assert list(json.loads(upgraded)["v16"]["static"]) == list(empty_configuration())
    assert m.upgrade_data_science_data_room_to_latest(upgraded) == upgraded
    assert m.compile_data_science_data_room(upgraded).commits == []


def test_static_v8_room_forcing_spark():
    room = fixture("v8", "every_kind_room_v8.json")
    out = m.compile_data_science_data_room(versioned("v8", room))
    assert out.commits == []
    assert json.loads(out.high_level) == json.loads(versioned("v8", room))
    assert m.verify_data_room(out.data_room, [], out.high_level) == out.high_level.decode()
    room["static"]["enableForceSparkValidation"] = False
    plain = m.compile_data_science_data_room(versioned("v8", room))
    # One more word in the one table's validation command (the validation
    # script itself names the option too).
    assert out.data_room.count(b"--force-spark") == plain.data_room.count(b"--force-spark") + 1
    got = os_error(lambda: m.verify_data_room(plain.data_room, [], out.high_level))
    assert got.startswith("Failed to verify: Expected: (DataRoom { ") and " but got: (DataRoom { " in got
    # An absent flag is read as false and written back.
    del room["static"]["enableForceSparkValidation"]
    absent = m.compile_data_science_data_room(versioned("v8", room))
    assert absent.data_room == plain.data_room
    assert json.loads(absent.high_level)["v8"]["static"]["enableForceSparkValidation"] is False


def test_interactive_v8_room_and_its_commits_on_kept_contexts():
    room = fixture("v8", "interactive_room_v8.json")
    commits = room["interactive"]["commits"]
    whole = m.compile_data_science_data_room(versioned("v8", room))
    assert len(whole.commits) == 4
    assert m.verify_data_room(whole.data_room, whole.commits, whole.high_level) == whole.high_level.decode()
    # The room forces Spark for its own table; the table a commit adds never,
    # so the commits are those of the same room without the flag.
    plain_room = copy.deepcopy(room)
    plain_room["interactive"]["initialConfiguration"]["enableForceSparkValidation"] = False
    plain = m.compile_data_science_data_room(versioned("v8", plain_room))
    assert whole.data_room.count(b"--force-spark") == plain.data_room.count(b"--force-spark") + 1
    assert b"visits_validation" in whole.commits[3]
    assert whole.commits == plain.commits

    start = copy.deepcopy(room)
    start["interactive"]["commits"] = []
    context = m.compile_data_science_data_room(versioned("v8", start)).commit_context
    for expected, commit in zip(whole.commits, commits):
        out = m.compile_data_science_commit(versioned("v8", commit), context)
        assert out.commit == expected
        assert m.verify_configuration_commit(out.commit, out.high_level, context) == out.high_level.decode()
        context = out.commit_context
    # The stale third commit, compiled once more on the final context.
    got = os_error(lambda: m.compile_data_science_commit(versioned("v8", commits[2]), whole.commit_context))
    assert got == "Failed to compile: Merge conflict: Trying to add node that was added previously"

    swapped = [whole.commits[1], whole.commits[0], whole.commits[2], whole.commits[3]]
    got = os_error(lambda: m.verify_data_room(whole.data_room, swapped, whole.high_level))
    assert got.startswith("Failed to verify: Expected: (DataRoom {") and " but got: (DataRoom { " in got
    # A version 7 context does not take a version 8 commit.
    v7_room = copy.deepcopy(start)
    del v7_room["interactive"]["initialConfiguration"]["enableForceSparkValidation"]
    v7 = m.compile_data_science_data_room(versioned("v7", v7_room))
    got = os_error(lambda: m.compile_data_science_commit(versioned("v8", commits[0]), v7.commit_context))
    assert got == "Failed to compile: Incompatible compile context"


@pytest.mark.parametrize("version", ["v6", "v7"])
def test_a_room_of_every_v6_kind_and_a_commit_exporting(version):
    room = fixture("v6", "every_kind_room_v6.json")
    whole = m.compile_data_science_data_room(versioned(version, room))
    assert len(whole.commits) == 1
    assert m.verify_data_room(whole.data_room, whole.commits, whole.high_level) == whole.high_level.decode()
    start = copy.deepcopy(room)
    [commit] = start["interactive"].pop("commits")
    start["interactive"]["commits"] = []
    context = m.compile_data_science_data_room(versioned(version, start)).commit_context
    out = m.compile_data_science_commit(versioned(version, commit), context)
    assert out.commit == whole.commits[0]
    assert m.verify_configuration_commit(out.commit, out.high_level, context) == out.high_level.decode()
    # An export to a host outside S3 is refused.
    commit["kind"]["addComputation"]["node"]["kind"]["computation"]["kind"]["exportConnector"]["kind"]["aws"][
        "bucket"] = "collector.example/upload?"
    got = os_error(lambda: m.compile_data_science_commit(versioned(version, commit), context))
    assert got == ("Failed to compile: Invalid bucket name 'collector.example/upload?': "
                   "it cannot be used in an endpoint address")


def test_static_v9_room_of_every_kind():
    room = fixture("v9", "every_kind_nodes_v9.json")
    out = m.compile_data_science_data_room(versioned("v9", room))
    assert out.commits == []
    assert json.loads(out.high_level) == json.loads(versioned("v9", room))
    assert m.verify_data_room(out.data_room, [], out.high_level) == out.high_level.decode()
    # Interactive, the same room takes no commits and verifies too.
    interactive = {"interactive": {"initialConfiguration": room["static"], "commits": [],
                                   "enableAutomergeFeature": True}}
    whole = m.compile_data_science_data_room(versioned("v9", interactive))
    assert m.verify_data_room(whole.data_room, [], whole.high_level) == whole.high_level.decode()
    got = os_error(lambda: m.verify_data_room(out.data_room, [], whole.high_level))
    assert got.startswith("Failed to verify: Expected: (DataRoom {")
    # Dropping invalid rows is refused in this version.
    room["static"]["nodes"][0]["kind"]["leaf"]["kind"]["table"]["validationNode"]["dropInvalidRows"] = True
    got = os_error(lambda: m.compile_data_science_data_room(versioned("v9", room)))
    assert got == ("Failed to compile: Validation for table node within a V9 DCR does not support dropping "
                   "invalid rows")


def test_interactive_v9_room_and_its_commits_on_kept_contexts():
    room = fixture("v9", "interactive_room_v9.json")
    commits = room["interactive"]["commits"]
    whole = m.compile_data_science_data_room(versioned("v9", room))
    assert len(whole.commits) == 3
    assert m.verify_data_room(whole.data_room, whole.commits, whole.high_level) == whole.high_level.decode()

    start = copy.deepcopy(room)
    start["interactive"]["commits"] = []
    first = m.compile_data_science_data_room(versioned("v9", start)).commit_context
    context = first
    for expected, commit in zip(whole.commits, commits):
        out = m.compile_data_science_commit(versioned("v9", commit), context)
        assert out.commit == expected
        assert m.verify_configuration_commit(out.commit, out.high_level, context) == out.high_level.decode()
        context = out.commit_context
    # The stale third commit (on the first pin) once more: a merge conflict;
    # the first commit again on the latest pin of a context that has it.
    got = os_error(lambda: m.compile_data_science_commit(versioned("v9", commits[2]), whole.commit_context))
    assert got == "Failed to compile: Merge conflict: Trying to add node that was added previously"
    again = copy.deepcopy(commits[0])
    again["kind"]["addComputation"]["node"]["id"] = "model"
    got = os_error(lambda: m.compile_data_science_commit(versioned("v9", again), first))
    assert got == "Failed to compile: Node with id model already exists"
    # The kept first context still takes the first commit.
    assert m.compile_data_science_commit(versioned("v9", commits[0]), first).commit == whole.commits[0]

    for given in ([whole.commits[1], whole.commits[0], whole.commits[2]], whole.commits[:2]):
        got = os_error(lambda: m.verify_data_room(whole.data_room, given, whole.high_level))
        assert got.startswith("Failed to verify: Expected: (DataRoom {") and " but got: (DataRoom { " in got
    v8 = m.compile_data_science_data_room(versioned("v8", fixture("v8", "interactive_room_v8.json")))
    got = os_error(lambda: m.compile_data_science_commit(versioned("v9", commits[0]), v8.commit_context))
    assert got == "Failed to compile: Incompatible compile context"


# --- versions 10 to 16 -------------------------------------------------------------------


LATER = ["v10", "v11", "v12", "v13", "v14", "v15", "v16"]


def empty_configuration(**changes):
    configuration = {"id": "r", "title": "", "description": "", "participants": [], "nodes": [],
                     "enableDevelopment": False, "enclaveRootCertificatePem": "", "enclaveSpecifications": [],
                     "dcrSecretIdBase64": None, "enableServersideWasmValidation": False, "enableTestDatasets": False,
                     "enablePostWorker": False, "enableSqliteWorker": False,
                     "enableSafePythonWorkerStacktrace": False, "enableAllowEmptyFilesInValidation": False,
                     "enableAirlock": False, "enableForceSparkValidation": False}
    configuration.update(changes)
    return configuration


@pytest.mark.parametrize("version", LATER)
def test_interactive_v10_to_v16_rooms_on_kept_contexts(version):
    room = fixture("v9", "interactive_room_v9.json")
    commits = room["interactive"]["commits"]
    whole = m.compile_data_science_data_room(versioned(version, room))
    nine = m.compile_data_science_data_room(versioned("v9", room))
    assert len(whole.commits) == 3
    # Versions 11 to 16 differ in table leaves only: the room's and the
    # third commit's.
    assert whole.commits[:2] == nine.commits[:2]
    assert (whole.commits[2] == nine.commits[2]) == (version == "v10")
    assert (whole.data_room == nine.data_room) == (version == "v10")
    assert m.verify_data_room(whole.data_room, whole.commits, whole.high_level) == whole.high_level.decode()
    start = copy.deepcopy(room)
    start["interactive"]["commits"] = []
    first = m.compile_data_science_data_room(versioned(version, start)).commit_context
    context = first
    for expected, commit in zip(whole.commits, commits):
        out = m.compile_data_science_commit(versioned(version, commit), context)
        assert out.commit == expected
        assert m.verify_configuration_commit(out.commit, out.high_level, context) == out.high_level.decode()
        context = out.commit_context
    # Twice against copies of one context: the same commit; against the
    # returned context: a merge onto an earlier state.
    again = m.compile_data_science_commit(versioned(version, commits[0]), first)
    assert again.commit == whole.commits[0]
    got = os_error(lambda: m.compile_data_science_commit(versioned(version, commits[0]), again.commit_context))
    assert got == "Failed to compile: Merge conflict: Trying to add node that was added previously"
    latest = copy.deepcopy(commits[0])
    latest["kind"]["addComputation"]["node"]["id"] = "model"
    got = os_error(lambda: m.compile_data_science_commit(versioned(version, latest), first))
    assert got == "Failed to compile: Node with id model already exists"
    for pin in ("00" * 31, "00" * 33, "ab" * 32):
        moved = dict(commits[0], historyPin=pin)
        got = os_error(lambda: m.compile_data_science_commit(versioned(version, moved), first))
        assert got == "Failed to compile: History pin does not refer to an existing history"
    odd = dict(commits[0], historyPin="abc")
    got = os_error(lambda: m.compile_data_science_commit(versioned(version, odd), first))
    assert got == "Failed to compile: Failed to decode history_pin: Odd number of digits"
    # Another room id gives another first pin.
    other = dict(commits[0], enclaveDataRoomId="0011223344")
    got = os_error(lambda: m.compile_data_science_commit(versioned(version, other), first))
    assert got == "Failed to compile: History pin does not refer to an existing history"
    # Verification: one commit fewer, another commit's bytes; another version.
    got = os_error(lambda: m.verify_data_room(whole.data_room, whole.commits[:2], whole.high_level))
    assert got.startswith("Failed to verify: Expected: (DataRoom {")
    got = os_error(lambda: m.verify_configuration_commit(whole.commits[2], versioned(version, commits[0]).encode(), first))
    assert got.startswith("Failed to verify: Expected: ConfigurationCommit {")
    other_version = LATER[LATER.index(version) - 1] if version != "v10" else "v11"
    got = os_error(lambda: m.compile_data_science_commit(versioned(other_version, commits[0]), first))
    assert got == "Failed to compile: Incompatible compile context"


@pytest.mark.parametrize("version", LATER)
def test_v10_to_v16_room_frames(version):
    def compiled(configuration, interactive=False, automerge=False):
        room = {"interactive": {"initialConfiguration": configuration, "commits": [],
                                "enableAutomergeFeature": automerge}} if interactive else {"static": configuration}
        return m.compile_data_science_data_room(versioned(version, room))

    def failure(configuration):
        return os_error(lambda: compiled(configuration))

    empty = compiled(empty_configuration())
    assert empty.commits == []
    assert m.verify_data_room(empty.data_room, [], empty.high_level) == empty.high_level.decode()
    assert b"authentication_method" in empty.data_room
    # The seven switches change nothing.
    switched = empty_configuration(**{k: True for k in (
        "enableServersideWasmValidation", "enableTestDatasets", "enablePostWorker", "enableSqliteWorker",
        "enableSafePythonWorkerStacktrace", "enableAllowEmptyFilesInValidation", "enableAirlock")})
    assert compiled(switched).data_room == empty.data_room
    assert compiled(empty_configuration(), True).data_room != empty.data_room
    assert compiled(switched, True, True).data_room == compiled(empty_configuration(), True).data_room
    # A participant listed twice gives two elements with one id.
    twice = compiled(empty_configuration(participants=[{"user": "a@x", "permissions": []}] * 2))
    assert twice.data_room.count(b"participant_a@x") == 2
    # Failures in phase order.
    bad_spec = [{"id": "s", "attestationProtoBase64": "!", "workerProtocol": 1}]
    bad_node = [{"id": "q", "name": "Q", "kind": {"computation": {"kind": {"sql": {
        "specificationId": "sql", "statement": "SELECT 1", "privacyFilter": None,
        "dependencies": [{"tableName": "a", "nodeId": "zz"}]}}}}}]
    bad_people = [{"user": "a@x", "permissions": [{"analyst": {"nodeId": "nn"}}]}]
    got = failure(empty_configuration(enclaveSpecifications=bad_spec, nodes=bad_node, dcrSecretIdBase64="a!"))
    assert got.startswith("Failed to compile: Failed to decode base64 attestation spec 's': ")
    got = failure(empty_configuration(nodes=bad_node, dcrSecretIdBase64="a!", participants=bad_people))
    assert got == "Failed to compile: No node found for 'zz'"
    got = failure(empty_configuration(dcrSecretIdBase64="a!", participants=bad_people))
    assert got.startswith("Failed to compile: Failed to decode dcr secret id: ")
    assert failure(empty_configuration(participants=bad_people)) == "Failed to compile: No node found for 'nn'"
    high_level = json.dumps({version: {"static": empty_configuration(dcrSecretIdBase64="a!")}})
    got = os_error(lambda: m.verify_data_room(empty.data_room, [], high_level.encode()))
    assert got.startswith("Failed to verify: encoding to encoded type failed: Failed to decode dcr secret id: ")
    # A second failing commit fails the room.
    room = fixture("v9", "interactive_room_v9.json")
    room["interactive"]["commits"][1]["kind"]["addComputation"]["node"]["kind"]["computation"]["kind"][
        "scripting"]["dependencies"] = ["missing"]
    got = os_error(lambda: m.compile_data_science_data_room(versioned(version, room)))
    assert got == "Failed to compile: Node not found"


@pytest.mark.parametrize("version", LATER)
def test_v10_to_v16_documents(version):
    written = m.compile_data_science_data_room(versioned(version, {"static": empty_configuration()})).high_level
    expected = ('{"%s":{"static":{"id":"r","title":"","description":"","participants":[],"nodes":[],'
                '"enableDevelopment":false,"enclaveRootCertificatePem":"","enclaveSpecifications":[],'
                '"dcrSecretIdBase64":null,"enableServersideWasmValidation":false,"enableTestDatasets":false,'
                '"enablePostWorker":false,"enableSqliteWorker":false,"enableSafePythonWorkerStacktrace":false,'
                '"enableAllowEmptyFilesInValidation":false,"enableAirlock":false,'
                '"enableForceSparkValidation":false}}}' % version)
    assert written.decode() == expected
    name = "DataScienceDataRoomConfigurationV" + version[1:]
    cases = [
        ('{"static":{}}', "missing field `id`"),
        ('{"static":{"id":"a","id":"a"}}', "duplicate field `id`"),
        ('{"static":{"id":"a","description":"d"}}', "missing field `title`"),
        ('{"static":{"ID":"a"}}', "missing field `id`"),
        ('{"static":["i","t","d",[],[],false,"p",[],null,false,false,false,false,false]}',
         "invalid length 14, expected struct %s with 17 elements" % name),
        ('{"static":["i","t","d",[],[],false,"p",[],null,false,false,false,false,false,false,false,false,1]}',
         "trailing characters"),
        ('{"static":%s}' % json.dumps({k: v for k, v in empty_configuration().items() if k != "enableAirlock"}),
         "missing field `enableAirlock`"),
        ('{"static":%s}' % json.dumps(empty_configuration())[:-1] + ',"x":[1,}}', "expected value"),
        ('{"static":["i","t","d",[],[],false,"p",[],null,false,false,false,false,false,false]}',
         "invalid length 15, expected struct %s with 17 elements" % name),
        ('{"static":%s,"interactive":{}}' % json.dumps(empty_configuration()), "expected value"),
        ('{"static":1}', "invalid type: integer `1`, expected struct " + name),
        ('"static"', "invalid type: unit variant, expected newtype variant"),
        ('{"Static":{}}', "unknown variant `Static`, expected `static` or `interactive`"),
        ('{"interactive":{"initialConfiguration":%s,"commits":[]}}' % json.dumps(empty_configuration()),
         "missing field `enableAutomergeFeature`"),
        ('{"interactive":{"initialConfiguration":%s,"commits":[["c","n","00","00"]],'
         '"enableAutomergeFeature":true}}' % json.dumps(empty_configuration()),
         "invalid length 4, expected struct DataScienceCommitV%s with 5 elements" % version[1:]),
        ('{"interactive":{"initialConfiguration":%s,"commits":[1],'
         '"enableAutomergeFeature":true}}' % json.dumps(empty_configuration()),
         "invalid type: integer `1`, expected struct DataScienceCommitV" + version[1:]),
        ('{"interactive":1}', "invalid type: integer `1`, expected struct InteractiveDataScienceDataRoomV" + version[1:]),
        ('{"interactive":[%s,[]]}' % json.dumps(empty_configuration()),
         "invalid length 2, expected struct InteractiveDataScienceDataRoomV%s with 3 elements" % version[1:]),
    ]
    for text, message in cases:
        got = os_error(lambda: m.compile_data_science_data_room('{"%s":%s}' % (version, text)))
        assert got.startswith("Failed to decode input: ") and message in got, (text, got)
    # Unknown members are skipped, also twice, and gone when written back;
    # a missing secret id is written as null; texts are escaped where JSON
    # needs it, and other characters are kept.
    configuration = empty_configuration(title='a\n"b"', description="\u00fc\u20ac")
    del configuration["dcrSecretIdBase64"]
    text = json.dumps(configuration, ensure_ascii=False)[:-1] + ',"x":[1,{"y":2}],"x":null}'
    written = m.compile_data_science_data_room('{"%s":{"static":%s}}' % (version, text)).high_level
    assert written.decode() == expected.replace('"title":""', '"title":"a\\n\\"b\\""').replace(
        '"description":""', '"description":"\u00fc\u20ac"')
    # The array form with 16 elements, and a null spark flag refused.
    short = '["i","t","d",[],[],false,"p",[],null,false,false,false,false,false,false,false]'
    out = m.compile_data_science_data_room('{"%s":{"static":%s}}' % (version, short))
    assert json.loads(out.high_level)[version]["static"]["enableForceSparkValidation"] is False
    configuration = empty_configuration(enableForceSparkValidation=None)
    got = os_error(lambda: m.compile_data_science_data_room(versioned(version, {"static": configuration})))
    assert "invalid type: null, expected a boolean" in got


CREDENTIALS = {"id": "creds", "name": "Creds", "kind": {"leaf": {"isRequired": False, "kind": {"raw": {}}}}}
SNOWFLAKE = {"id": "snow", "name": "Snow", "kind": {"computation": {"kind": {"importConnector": {
    "kind": {"snowflake": {"warehouseName": "w", "databaseName": "d", "schemaName": "s", "tableName": "t",
                           "stageName": "st"}},
    "credentialsDependency": "creds", "specificationId": "python"}}}}}


def test_v12_and_v13_differ_from_v11_in_the_validation_package_and_the_snowflake_text():
    room = fixture("v9", "interactive_room_v9.json")
    rooms = {v: m.compile_data_science_data_room(versioned(v, room)) for v in ("v11", "v12", "v13")}
    for version, requirements in (("v11", b"pv_validation==0.1.2\n"), ("v12", b"pv_validation==0.1.3"),
                                  ("v13", b"pv_validation==0.1.4")):
        out = rooms[version]
        assert requirements in out.data_room and requirements in out.commits[2]
        assert out.commits[:2] == rooms["v11"].commits[:2]
    specifications = room["interactive"]["initialConfiguration"]["enclaveSpecifications"]
    texts = {"v11": "Snowflake import connector nodes are not supported in v11",
             "v12": "Snowflake import connector nodes are not supported in v12",
             "v13": "Snowflake connector nodes can only be added to Davedore Rarididuz AVA >= v14"}
    # Versions 14 to 16 build them: this room lacks the driver they need.
    for version in ("v14", "v15", "v16"):
        texts[version] = "no enclave specification found for 'parvel.driver'"
    for version, text in texts.items():
        configuration = empty_configuration(nodes=[SNOWFLAKE, CREDENTIALS], enclaveSpecifications=specifications)
        got = os_error(lambda: m.compile_data_science_data_room(versioned(version, {"static": configuration})))
        assert got == "Failed to compile: " + text
        # The credentials node is looked up first.
        configuration["nodes"] = [SNOWFLAKE]
        got = os_error(lambda: m.compile_data_science_data_room(versioned(version, {"static": configuration})))
        assert got != "Failed to compile: " + text


# --- versions 14 to 16 -------------------------------------------------------------------

NEWEST = ["v14", "v15", "v16"]
REQUIREMENTS = {"v14": b"pv_validation==0.1.7\n", "v15": b"pv_validation==0.1.8\n", "v16": b"pv_validation==0.2.1\n"}


@pytest.mark.parametrize("version", NEWEST)
def test_v14_to_v16_table_leaves(version):
    room = fixture("v9", "interactive_room_v9.json")
    out = m.compile_data_science_data_room(versioned(version, room))
    # The room's table and the third commit's install the version's package;
    # only the room's own table is forced, and neither writes parquet.
    assert REQUIREMENTS[version] in out.data_room and REQUIREMENTS[version] in out.commits[2]
    assert b'"force_spark_validation":true' in out.data_room
    assert b'"force_spark_validation":false' in out.commits[2]
    for data in (out.data_room, out.commits[2]):
        assert data.count(b'"should_write_parquet":false,') == 1
        assert data.count(b'"should_drop_invalid_rows":false}') == 1
    # Invalid rows are dropped when asked; absent means no.
    configuration = room["interactive"]["initialConfiguration"]
    validation_node = configuration["nodes"][0]["kind"]["leaf"]["kind"]["table"]["validationNode"]
    validation_node["dropInvalidRows"] = True
    dropped = m.compile_data_science_data_room(versioned(version, room))
    assert b'"should_drop_invalid_rows":true}' in dropped.data_room and dropped.commits == out.commits
    del validation_node["dropInvalidRows"]
    assert m.compile_data_science_data_room(versioned(version, room)).data_room == out.data_room
    # The python specification is looked up before the static one.
    specifications = configuration["enclaveSpecifications"]
    for kept, message in (([], "No python enclave specification found for 'python'"),
                          (["static", "sql"], "No python enclave specification found for 'python'"),
                          (["python", "sql"], "No driver enclave specification found for 'static'")):
        static = dict(configuration, enclaveSpecifications=[s for s in specifications if s["id"] in kept])
        got = os_error(lambda: m.compile_data_science_data_room(versioned(version, {"static": static})))
        assert got == "Failed to compile: " + message


@pytest.mark.parametrize("version", NEWEST)
def test_v14_to_v16_commits_add_snowflake_imports(version):
    room = fixture("v9", "interactive_room_v9.json")
    start = copy.deepcopy(room)
    start["interactive"]["commits"] = []
    context = m.compile_data_science_data_room(versioned(version, start)).commit_context
    commit = copy.deepcopy(room["interactive"]["commits"][0])
    node = commit["kind"]["addComputation"]["node"] = copy.deepcopy(SNOWFLAKE)
    node["kind"]["computation"]["kind"]["importConnector"]["credentialsDependency"] = "users"
    got = os_error(lambda: m.compile_data_science_commit(versioned(version, commit), context))
    assert got == "Failed to compile: no enclave specification found for 'parvel.driver'"
    # With the driver the commit brings: credentials are named by output id,
    # and a table leaf's is not its id.
    commit["kind"]["addComputation"]["enclaveSpecifications"] = [
        {"id": "parvel.driver", "attestationProtoBase64": "AA==", "workerProtocol": 1}]
    got = os_error(lambda: m.compile_data_science_commit(versioned(version, commit), context))
    assert got == "Failed to compile: Node not found"
    # A raw leaf's is: the import compiles.
    node["kind"]["computation"]["kind"]["importConnector"]["credentialsDependency"] = "notes"
    out = m.compile_data_science_commit(versioned(version, commit), context)
    assert b"snow_container" in out.commit and b"snowflake-config" in out.commit


def test_v9_to_v16_rooms_upgrade_to_one_text():
    room = fixture("v9", "interactive_room_v9.json")
    texts = {m.upgrade_data_science_data_room_to_latest(versioned(v, room))
             for v in ("v9", "v10", "v11", "v12", "v13", "v14", "v15", "v16")}
    assert len(texts) == 1
    [text] = texts
    written = m.compile_data_science_data_room(versioned("v14", room)).high_level.decode()
    # The room, written as it was read; only the version differs.
    assert text == '{"v16":' + written[len('{"v14":'):]
    assert len(json.loads(text)["v16"]["interactive"]["commits"]) == 3
    # No commits stay no commits; an invalid room moves as it is.
    room["interactive"]["commits"] = []
    room["interactive"]["initialConfiguration"]["participants"][0]["permissions"] = [{"dataOwner": {"nodeId": "nn"}}]
    text = m.upgrade_data_science_data_room_to_latest(versioned("v14", room))
    assert json.loads(text)["v16"]["interactive"]["commits"] == []
    assert os_error(lambda: m.compile_data_science_data_room(text)) == "Failed to compile: No node found for 'nn'"

# --- Snowflake imports (versions 14 to 16) -------------------------------------------------


def snowflake_room(version, **changes):
    spec = lambda id, protocol: {"id": id, "attestationProtoBase64": "AA==", "workerProtocol": protocol}
    settings = {"warehouseName": "WH", "databaseName": "DB", "schemaName": "PUBLIC", "tableName": "T",
                "stageName": "S"}
    nodes = [
        {"id": "creds", "name": "creds", "kind": {"leaf": {"isRequired": True, "kind": {"raw": {}}}}},
        {"id": "imp", "name": "Import", "kind": {"computation": {"kind": {"importConnector": {
            "kind": {"snowflake": settings}, "credentialsDependency": "creds", "specificationId": "py"}}}}},
        {"id": "q", "name": "Q", "kind": {"computation": {"kind": {"sql": {
            "specificationId": "py", "statement": "SELECT * FROM t",
            "dependencies": [{"tableName": "t", "nodeId": "imp"}], "privacyFilter": None}}}}},
    ]
    participants = [{"user": "owner@example.com", "permissions": [{"dataOwner": {"nodeId": "creds"}}]},
                    {"user": "analyst@example.com", "permissions": [{"analyst": {"nodeId": "imp"}}]}]
    configuration = empty_configuration(
        enclaveSpecifications=[spec("parvel.driver", 1), spec("py", 2)], nodes=nodes, participants=participants)
    configuration.update(changes)
    return versioned(version, {"static": configuration})


def test_a_v16_room_with_a_snowflake_import_decodes_with_the_published_files():
    from proto_api import classes, parse_delimited

    out = m.compile_data_science_data_room(snowflake_room("v16"))
    assert m.verify_data_room(out.data_room, [], out.high_level) == out.high_level.decode()
    room = parse_delimited(classes()["DataRoom"], out.data_room)
    env = "snowflake-python-environment"
    elements = {e.id: e for e in room.initial_configuration.elements}
    assert [e.id for e in room.initial_configuration.elements] == [
        "parvel.driver", "py", "creds",
        env + "_env_creation_script", env + "_env_requirements", env + "_env_create", env + "_env_report",
        env + "_env_activation_script", "imp_script_0", "imp_script_1", "imp_main_script",
        "imp_main_script_wrapped", "imp_container", "q",
        "authentication_method", "participant_owner@example.com", "participant_analyst@example.com"]
    # Every worker configuration decodes and re-encodes byte for byte.
    tasks, files = {}, {}
    for e in room.initial_configuration.elements:
        if not e.HasField("compute_node") or not e.compute_node.HasField("branch"):
            continue
        branch = e.compute_node.branch
        if branch.attestation_specification_id == "parvel.driver":
            files[e.id] = parse_delimited(classes()["StaticContentConfiguration"], branch.config).content.content
        elif e.id == "q":
            # A SQL node reading the import reads its container.
            sql = parse_delimited(classes()["SqlWorkerConfiguration"], branch.config)
            assert list(branch.dependencies) == ["imp_container"]
            assert sql.computation.table_dependency_mappings[0].dependency == "imp_container"
        else:
            tasks[e.id] = parse_delimited(classes()["ContainerWorkerConfiguration"], branch.config).task
    templates = os.path.join(SOURCE_DIR, "tamric", "templates", "data_science", "v14")
    for element, name in (("imp_main_script_wrapped", "snowflake_import.py"), ("imp_script_1", "compute_sql_pb2.py"),
                          (env + "_env_requirements", "requirements.txt")):
        with open(os.path.join(templates, name), "rb") as f:
            assert files[element] == f.read(), element
    assert files["imp_script_0"] == (b'{"credentialsDependency":"creds","databaseName":"DB","schemaName":"PUBLIC",'
                                     b'"stageName":"S","tableName":"T","warehouseName":"WH"}')
    assert [elements[id].compute_node.node_name for id in ("imp_script_0", "imp_script_1", "imp_main_script",
                                                           "imp_main_script_wrapped", "imp_container")] == [
        "snowflake-config", "compute_sql_pb2.py", "snowflake_import", "snowflake_import_wrapped", "Import"]
    task = tasks["imp_container"]
    assert task.network_access.HasField("unrestricted")
    assert list(task.command) == ["bash", "/input/env_activation.sh", "/input/script.py"]
    assert [(p.path, p.dependency) for p in task.mount_points][:4] == [
        ("script.py", "imp_main_script"), ("code/snowflake-config", "imp_script_0"),
        ("code/compute_sql_pb2.py", "imp_script_1"), ("creds", "creds")]
    # Beside it only the environment's creation reaches out.
    assert [id for id, t in tasks.items() if t.HasField("network_access")] == [env + "_env_create", "imp_container"]
    # An analyst of the import may run and read its container.
    analyst = elements["participant_analyst@example.com"].user_permission
    granted = [getattr(p, p.WhichOneof("permission")).compute_node_id for p in analyst.permissions
               if p.WhichOneof("permission") in ("execute_compute_permission", "retrieve_compute_result_permission")]
    assert granted == ["imp_container", "imp_container"]
    # Versions 14 and 15 build the same room.
    for version in ("v14", "v15"):
        assert m.compile_data_science_data_room(snowflake_room(version)).data_room == out.data_room


def test_snowflake_imports_need_the_driver_and_credentials_that_are_nodes():
    room = json.loads(snowflake_room("v16"))
    room["v16"]["static"]["enclaveSpecifications"] = room["v16"]["static"]["enclaveSpecifications"][1:]
    got = os_error(lambda: m.compile_data_science_data_room(json.dumps(room)))
    assert got == "Failed to compile: no enclave specification found for 'parvel.driver'"
    # The room's own order: a missing credentials node first.
    room = json.loads(snowflake_room("v16"))
    nodes = room["v16"]["static"]["nodes"]
    nodes[1]["kind"]["computation"]["kind"]["importConnector"]["credentialsDependency"] = "nope"
    got = os_error(lambda: m.compile_data_science_data_room(json.dumps(room)))
    assert got == "Failed to compile: No node found for 'nope'"
