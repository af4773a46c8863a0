"""Data science rooms and commits of versions 6 to 9 through _tamric_py:
compile, verify, keep and reuse contexts, and upgrade."""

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


@pytest.mark.parametrize("version", ["v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11"])
def test_upgrade_stops_after_version_11(version):
    configuration = fixture("v6", "static_room_v7.json")["static"]
    got = os_error(lambda: m.upgrade_data_science_data_room_to_latest(versioned(version, {"static": configuration})))
    assert got == "Failed to upgrade: Data science data rooms of format version 'v12' are not supported by this build"


def test_v10_rooms_are_read_but_not_compiled():
    configuration = fixture("v6", "static_room_v7.json")["static"]
    for version in ("v10", "v11"):
        got = os_error(lambda: m.compile_data_science_data_room(versioned(version, {"static": configuration})))
        assert got == ("Failed to compile: Data science data rooms of format version '%s' are not supported "
                       "by this build" % version)
        broken = dict(configuration)
        del broken["enableAirlock"]
        got = os_error(lambda: m.compile_data_science_data_room(versioned(version, {"static": broken})))
        assert got.startswith("Failed to decode input: ") and "missing field `enableAirlock`" in got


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


def test_v9_upgrade_moves_every_member():
    room = fixture("v9", "interactive_room_v9.json")
    for version in ("v9", "v10", "v11"):
        got = os_error(lambda: m.upgrade_data_science_data_room_to_latest(versioned(version, room)))
        assert got == ("Failed to upgrade: Data science data rooms of format version 'v12' are not supported "
                       "by this build")
    # A v10 room is read in full, then refused naming its version.
    text = versioned("v10", room)
    got = os_error(lambda: m.compile_data_science_data_room(text))
    assert got == "Failed to compile: Data science data rooms of format version 'v10' are not supported by this build"
