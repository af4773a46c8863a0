"""The five data science functions of _tamric_py, end to end: registration,
argument kinds, keyword calls, error prefixes and texts, interactive chains
of contexts, and memory over many calls."""

import copy
import hashlib
import json
import os

import pytest

import _tamric_py as m
from memory_growth import assert_no_growth

SOURCE_DIR = os.environ.get("TAMRIC_SOURCE_DIR", os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
EXAMPLES = os.path.join(SOURCE_DIR, "examples")

CLASSES = [
    "PyCommitCompileContext",
    "DataScienceCommitCompileOutput",
    "DataScienceDataRoomCompileOutput",
    "DataLabNode",
]
FUNCTIONS = {
    "compile_data_science_commit": "(input, context)",
    "compile_data_science_data_room": "(input)",
    "upgrade_data_science_data_room_to_latest": "(input)",
    "verify_configuration_commit": "(low_level, high_level, context)",
    "verify_data_room": "(low_level_data_room, low_level_commits, high_level)",
}
# Every function of the module in its place in the function table. A family
# registers its names as their cores land; the registered ones keep this order.
MODULE_ORDER = [
    "compile_data_science_commit",
    "compile_data_science_data_room",
    "upgrade_data_science_data_room_to_latest",
    "verify_configuration_commit",
    "verify_data_room",
    "compile_data_lab_serialized",
    "get_data_lab_node_id",
    "create_data_lab_serialized",
    "get_data_lab_features_serialized",
    "is_data_lab_compatible_with_lookalike_media_dcr_serialized",
    "compile_lookalike_media_data_room_serialized",
    "create_lookalike_media_data_room_serialized",
    "get_lookalike_media_data_room_features_serialized",
    "update_data_lab_enclave_specifications_serialized",
    "get_lookalike_media_data_room_consumed_datasets_serialized",
    "get_lookalike_media_node_names_from_data_lab_data_type",
    "compile_lookalike_media_request_serialized",
    "decompile_lookalike_media_response_serialized",
    "compile_media_insights_dcr_serialized",
    "create_media_insights_dcr_serialized",
    "is_data_lab_compatible_with_media_insights_dcr_serialized",
    "get_media_insights_dcr_features_serialized",
    "compile_media_insights_request_serialized",
    "decompile_media_insights_response_serialized",
    "upgrade_media_insights_dcr_to_latest",
    "get_media_insights_data_room_requirements_serialized",
    "compile_ab_media_dcr_serialized",
    "create_ab_media_dcr_serialized",
    "is_data_lab_compatible_with_ab_media_dcr_serialized",
    "get_ab_media_dcr_features_serialized",
    "compile_ab_media_request_serialized",
    "decompile_ab_media_response_serialized",
    "upgrade_ab_media_dcr_to_latest",
    "get_ab_media_data_room_requirements_serialized",
    "get_parameter_payloads",
    "does_audience_depend_on_lookalike_audience",
    "get_audience_dependencies",
]
REGISTERED = [name for name in MODULE_ORDER if hasattr(m, name)]

ROOM_ID = "00112233"
P0 = hashlib.sha256(bytes.fromhex(ROOM_ID)).hexdigest()


def _example(name):
    with open(os.path.join(EXAMPLES, name), encoding="utf-8") as f:
        return f.read()


def _configuration(extra=None):
    """A small configuration: a raw leaf, a SQL node over it, two participants."""
    c = {
        "id": "r", "title": "t", "description": "d",
        "participants": [
            {"user": "o@x", "permissions": [{"dataOwner": {"nodeId": "a"}}]},
            {"user": "q@x", "permissions": [{"analyst": {"nodeId": "s"}}, {"manager": {}}]},
        ],
        "nodes": [
            {"id": "a", "name": "A", "kind": {"leaf": {"isRequired": True, "kind": {"raw": {}}}}},
            _sql_node("s", "a"),
        ],
        "enableDevelopment": True, "enclaveRootCertificatePem": "pem",
        "enclaveSpecifications": [{"id": "sql", "attestationProtoBase64": "AA==", "workerProtocol": 3}],
        "dcrSecretIdBase64": "c2VjcmV0", "enableServersideWasmValidation": False, "enableTestDatasets": False,
        "enablePostWorker": False, "enableSqliteWorker": False, "enableSafePythonWorkerStacktrace": False,
    }
    c.update(extra or {})
    return c


def _sql_node(node_id, over, minimum_rows=None):
    return {"id": node_id, "name": node_id.upper(), "kind": {"computation": {"kind": {"sql": {
        "specificationId": "sql", "statement": "SELECT 1",
        "privacyFilter": None if minimum_rows is None else {"minimumRowsCount": minimum_rows},
        "dependencies": [{"tableName": over, "nodeId": over}]}}}}}


V5_EXTRA = {"enableAllowEmptyFilesInValidation": True}


def _room(version="v4", interactive=True, commits=(), extra=None):
    c = _configuration(extra if extra is not None else (V5_EXTRA if version == "v5" else None))
    if not interactive:
        return json.dumps({version: {"static": c}})
    return json.dumps({version: {"interactive": {"initialConfiguration": c, "commits": list(commits),
                                                  "enableAutomergeFeature": True}}})


def _commit_payload(commit_id, node_id, pin, analysts=("q@x",)):
    return {"id": commit_id, "name": commit_id, "enclaveDataRoomId": ROOM_ID, "historyPin": pin,
            "kind": {"addComputation": {"node": _sql_node(node_id, "a"), "analysts": list(analysts),
                                        "enclaveSpecifications": []}}}


def _commit(commit_id, node_id, pin, version="v4"):
    return json.dumps({version: _commit_payload(commit_id, node_id, pin)})


def _unprefixed(length_delimited):
    """The message of a length-delimited encoding (its varint length dropped)."""
    i = 0
    while length_delimited[i] & 0x80:
        i += 1
    return length_delimited[i + 1:]


def _next_pin(commits):
    """The pin of the state after `commits` (length-delimited ConfigurationCommits)."""
    digest = hashlib.sha256(bytes.fromhex(ROOM_ID))
    for c in commits:
        digest.update(hashlib.sha256(_unprefixed(c)).digest())
    return digest.hexdigest()


def _os_error(call):
    with pytest.raises(OSError) as info:
        call()
    assert type(info.value) is OSError
    assert len(info.value.args) == 1
    assert str(info.value) == info.value.args[0]
    return info.value.args[0]


# --- registration ------------------------------------------------------------------


def test_the_data_science_functions_follow_the_classes_in_order():
    assert m.__all__ == CLASSES + REGISTERED
    assert REGISTERED[:len(FUNCTIONS)] == list(FUNCTIONS)
    for name, signature in FUNCTIONS.items():
        f = getattr(m, name)
        assert f.__name__ == name
        assert f.__module__ == "_tamric_py"
        assert f.__self__ is m
        assert f.__text_signature__ == signature
        assert f.__doc__ is None


# --- compiling rooms ------------------------------------------------------------------


def test_static_example_compiles_and_verifies():
    text = _example("static_room_v5.json")
    out = m.compile_data_science_data_room(text)
    assert type(out) is m.DataScienceDataRoomCompileOutput
    assert type(out.data_room) is bytes and len(out.data_room) > 100
    assert out.commits == []
    # The room written again, compact: not the caller's text, the same value.
    assert out.high_level != text.encode()
    assert b"\n" not in out.high_level and b": " not in out.high_level
    assert json.loads(out.high_level) == json.loads(text)
    assert type(out.commit_context) is m.PyCommitCompileContext
    verified = m.verify_data_room(out.data_room, out.commits, out.high_level)
    assert type(verified) is str
    assert verified.encode() == out.high_level
    # The caller's own, indented text verifies too and comes back compact.
    assert m.verify_data_room(out.data_room, [], text.encode()) == verified


def test_high_level_is_written_in_declaration_order():
    room = json.loads(_room("v4", interactive=False))
    configuration = room["v4"]["static"]
    reordered = {"v4": {"static": dict(reversed(list(configuration.items())))}}
    text = json.dumps(reordered, indent=3)
    out = m.compile_data_science_data_room(text)
    assert out.high_level == json.dumps(room, separators=(",", ":")).encode()


def test_interactive_example_compiles_its_commit():
    out = m.compile_data_science_data_room(_example("interactive_room_v4.json"))
    assert len(out.commits) == 1
    assert m.verify_data_room(out.data_room, out.commits, out.high_level).encode() == out.high_level


def test_outputs_give_fresh_values_on_every_read():
    out = m.compile_data_science_data_room(_room("v4", commits=[_commit_payload("c1", "n1", P0)]))
    first, second = out.commits, out.commits
    assert first is not second and first == second and len(first) == 1
    assert out.data_room == out.data_room
    a, b = out.commit_context, out.commit_context
    assert a is not b
    commit = _commit("c2", "n2", _next_pin(first))
    assert m.compile_data_science_commit(commit, a).commit == m.compile_data_science_commit(commit, b).commit


@pytest.mark.parametrize("trailing", [" ", "\n", "\t\r\n  "])
def test_trailing_whitespace_is_accepted(trailing):
    text = _room("v5", interactive=False)
    assert m.compile_data_science_data_room(text + trailing).high_level == \
        m.compile_data_science_data_room(text).high_level


DECODE_CASES = [
    # (text, message, line, column): the reader's error in its debug form.
    ('{"v4": {"static": "room"}}', 'invalid type: string \\"room\\", expected struct DataScienceDataRoomConfigurationV4',
     1, 24),
    ('{"v4": "room"}', "unknown variant `room`, expected `static` or `interactive`", 1, 13),
    ('{"v3": {}}', "unknown variant `v3`, expected one of `v4`, `v5`, `v6`, `v7`, `v8`, `v9`, `v10`, `v11`, "
                   "`v12`, `v13`, `v14`, `v15`, `v16`", 1, 5),
    ('{"v17": {}}', "unknown variant `v17`, expected one of `v4`, `v5`, `v6`, `v7`, `v8`, `v9`, `v10`, `v11`, "
                    "`v12`, `v13`, `v14`, `v15`, `v16`", 1, 6),
    ("5", "expected value", 1, 1),
    ("", "EOF while parsing a value", 1, 0),
]


@pytest.mark.parametrize("function", ["compile_data_science_data_room", "upgrade_data_science_data_room_to_latest"])
@pytest.mark.parametrize("text,message,line,column", DECODE_CASES)
def test_room_decode_errors_give_the_debug_form(function, text, message, line, column):
    got = _os_error(lambda: getattr(m, function)(text))
    assert got == f'Failed to decode input: Error("{message}", line: {line}, column: {column})'


@pytest.mark.parametrize("function", ["compile_data_science_data_room", "upgrade_data_science_data_room_to_latest"])
def test_anything_after_the_room_is_refused(function):
    text = _room("v4", interactive=False)
    for trailing, line, column in [(" {}", 1, len(text) + 2), ("\n" + text, 2, 1), ("\n\n  x", 3, 3)]:
        got = _os_error(lambda: getattr(m, function)(text + trailing))
        assert got == f'Failed to decode input: Error("trailing characters", line: {line}, column: {column})'


def test_missing_member_is_a_decode_error():
    room = json.loads(_room("v4", interactive=False))
    del room["v4"]["static"]["title"]
    got = _os_error(lambda: m.compile_data_science_data_room(json.dumps(room)))
    assert got.startswith('Failed to decode input: Error("missing field `title`", line: 1, column: ')


@pytest.mark.parametrize("node,message", [
    (_sql_node("s2", "a", minimum_rows=-1), "Invalid minimumRowsCount '-1': it cannot be negative"),
    (_sql_node("s2", "nothere"), "No node found for 'nothere'"),
])
def test_compile_errors_carry_the_compile_prefix(node, message):
    room = json.loads(_room("v5", interactive=False))
    room["v5"]["static"]["nodes"].append(node)
    got = _os_error(lambda: m.compile_data_science_data_room(json.dumps(room)))
    assert got == "Failed to compile: " + message


def test_a_room_of_the_latest_version_is_read_in_full():
    got = _os_error(lambda: m.compile_data_science_data_room('{"v16": {"static": {}}}'))
    assert "missing field `id`" in got


# --- upgrading ------------------------------------------------------------------------


@pytest.mark.parametrize("version", ["v4", "v5"])
def test_upgrade_reaches_the_latest_version(version):
    commits = [_commit_payload("c1", "c", P0), _commit_payload("c2", "d", P0)]
    upgraded = m.upgrade_data_science_data_room_to_latest(_room(version, commits=commits))
    assert list(json.loads(upgraded)) == ["v16"]
    assert m.upgrade_data_science_data_room_to_latest(upgraded) == upgraded
    # The interactive room keeps its commits in order and its automerge switch.
    interactive = json.loads(upgraded)["v16"]["interactive"]
    assert [c["id"] for c in interactive["commits"]] == ["c1", "c2"]
    assert interactive["enableAutomergeFeature"] is True


# --- interactive chains -------------------------------------------------------------------


@pytest.mark.parametrize("version", ["v4", "v5"])
def test_interactive_chain(version):
    room = m.compile_data_science_data_room(_room(version))
    assert room.commits == []
    c0 = room.commit_context

    first_text = _commit("c1", "n1", P0, version)
    first = m.compile_data_science_commit(first_text, c0)
    assert type(first) is m.DataScienceCommitCompileOutput
    assert type(first.commit) is bytes and type(first.high_level) is bytes
    assert json.loads(first.high_level) == json.loads(first_text)
    c1 = first.commit_context

    second_text = _commit("c2", "n2", _next_pin([first.commit]), version)
    second = m.compile_data_science_commit(input=second_text, context=c1)
    c2 = second.commit_context

    # Each commit verifies against the context before it, and only that one.
    assert m.verify_configuration_commit(first.commit, first.high_level, c0) == first.high_level.decode()
    assert m.verify_configuration_commit(second.commit, bytearray(second.high_level), c1) == \
        second.high_level.decode()
    got = _os_error(lambda: m.verify_configuration_commit(second.commit, second.high_level, c0))
    assert got == "Failed to verify: encoding to encoded type failed: History pin does not refer to an existing history"

    # Contexts are values: an old one gives the same results again.
    assert m.compile_data_science_commit(first_text, c0).commit == first.commit
    again = m.compile_data_science_commit(first_text, c0)
    assert (again.commit, again.high_level) == (first.commit, first.high_level)
    # A third commit on c2; on c1 the node of the second is not there yet.
    third_text = _commit("c3", "n3", _next_pin([first.commit, second.commit]), version)
    assert m.verify_configuration_commit(
        m.compile_data_science_commit(third_text, c2).commit, third_text.encode(), c2)

    # The same history inside the room gives the same commits.
    whole = m.compile_data_science_data_room(
        _room(version, commits=[json.loads(first_text)[version], json.loads(second_text)[version]]))
    assert whole.commits == [first.commit, second.commit]
    assert m.verify_data_room(whole.data_room, whole.commits, whole.high_level)
    assert m.compile_data_science_commit(third_text, whole.commit_context).commit == \
        m.compile_data_science_commit(third_text, c2).commit


def test_a_node_added_twice_is_a_compile_error():
    room = m.compile_data_science_data_room(_room("v4"))
    first = m.compile_data_science_commit(_commit("c1", "n1", P0), room.commit_context)
    again = _commit("c2", "n1", _next_pin([first.commit]))
    got = _os_error(lambda: m.compile_data_science_commit(again, first.commit_context))
    assert got == "Failed to compile: Node with id n1 already exists"


def test_a_context_of_another_version_is_incompatible():
    v4 = m.compile_data_science_data_room(_room("v4")).commit_context
    v5_commit = _commit("c1", "n1", P0, "v5")
    assert _os_error(lambda: m.compile_data_science_commit(v5_commit, v4)) == \
        "Failed to compile: Incompatible compile context"
    v5 = m.compile_data_science_data_room(_room("v5")).commit_context
    compiled = m.compile_data_science_commit(v5_commit, v5)
    assert _os_error(lambda: m.verify_configuration_commit(compiled.commit, compiled.high_level, v4)) == \
        "Failed to verify: Incompatible commit version"


def test_commit_decode_errors():
    ctx = m.compile_data_science_data_room(_room("v4")).commit_context
    text = _commit("c1", "n1", P0)
    got = _os_error(lambda: m.compile_data_science_commit(text + " 1", ctx))
    assert got == f'Failed to decode input: Error("trailing characters", line: 1, column: {len(text) + 2})'
    got = _os_error(lambda: m.compile_data_science_commit('{"v2": {}}', ctx))
    assert got.startswith('Failed to decode input: Error("unknown variant `v2`, expected one of `v4`')
    assert _os_error(lambda: m.compile_data_science_commit(_commit("c1", "n1", "zz"), ctx)).startswith(
        "Failed to compile: Failed to decode history_pin: ")


# --- verification failures ------------------------------------------------------------------


def test_room_verification_failures():
    out = m.compile_data_science_data_room(_room("v4", commits=[_commit_payload("c1", "n1", P0)]))
    verify = m.verify_data_room

    got = _os_error(lambda: verify(out.data_room, out.commits, b'{"v4": '))
    assert got == 'Failed to verify: Failed to decode input: Error("EOF while parsing a value", line: 1, column: 7)'

    changed = json.loads(out.high_level)
    changed["v4"]["interactive"]["initialConfiguration"]["title"] = "other"
    got = _os_error(lambda: verify(out.data_room, out.commits, json.dumps(changed).encode()))
    assert got.startswith("Failed to verify: Expected: ") and " but got: " in got

    got = _os_error(lambda: verify(out.data_room, [], out.high_level))
    assert got.startswith("Failed to verify: Expected: ")

    got = _os_error(lambda: verify(out.data_room[:-1], out.commits, out.high_level))
    assert got.startswith("Failed to verify: failed to decode DataRoom: ")
    got = _os_error(lambda: verify(out.data_room, [b"\xff"], out.high_level))
    assert got.startswith("Failed to verify: failed to decode ConfigurationCommit: ")

    broken = copy.deepcopy(json.loads(out.high_level))
    broken["v4"]["interactive"]["initialConfiguration"]["nodes"][1]["kind"]["computation"]["kind"]["sql"][
        "privacyFilter"] = {"minimumRowsCount": -3}
    got = _os_error(lambda: verify(out.data_room, out.commits, json.dumps(broken).encode()))
    assert got == ("Failed to verify: encoding to encoded type failed: "
                   "Invalid minimumRowsCount '-3': it cannot be negative")


def test_commit_verification_failures():
    room = m.compile_data_science_data_room(_room("v4"))
    ctx = room.commit_context
    text = _commit("c1", "n1", P0)
    out = m.compile_data_science_commit(text, ctx)

    got = _os_error(lambda: m.verify_configuration_commit(out.commit, b"[", ctx))
    assert got.startswith("Failed to verify: Failed to decode input header: ")
    other = _commit("c1", "other", P0).encode()
    got = _os_error(lambda: m.verify_configuration_commit(out.commit, other, ctx))
    assert got.startswith("Failed to verify: Expected: ") and " but got: " in got
    got = _os_error(lambda: m.verify_configuration_commit(b"\x05ab", out.high_level, ctx))
    assert got.startswith("Failed to verify: failed to decode ConfigurationCommit: ")


# --- argument kinds and keywords -------------------------------------------------------------


@pytest.fixture(scope="module")
def chain():
    room = m.compile_data_science_data_room(_room("v4", commits=[_commit_payload("c1", "n1", P0)]))
    ctx = m.compile_data_science_data_room(_room("v4")).commit_context
    commit = m.compile_data_science_commit(_commit("c1", "n1", P0), ctx)
    return room, ctx, commit


def test_byte_sequence_kinds_are_accepted(chain):
    room, ctx, commit = chain
    expected = room.high_level.decode()
    for wrap in (bytes, bytearray, list, tuple):
        assert m.verify_data_room(wrap(room.data_room), [wrap(c) for c in room.commits],
                                  wrap(room.high_level)) == expected
        assert m.verify_data_room(room.data_room, tuple(wrap(c) for c in room.commits),
                                  room.high_level) == expected
        assert m.verify_configuration_commit(wrap(commit.commit), wrap(commit.high_level), ctx) == \
            commit.high_level.decode()
    static = m.compile_data_science_data_room(_room("v4", interactive=False))
    assert m.verify_data_room(static.data_room, [], static.high_level) == static.high_level.decode()


@pytest.mark.parametrize("function,args,param", [
    ("verify_data_room", ("x", [], b"{}"), "low_level_data_room"),
    ("verify_data_room", (b"", "x", b"{}"), "low_level_commits"),
    ("verify_data_room", (b"", ["x"], b"{}"), "low_level_commits"),
    ("verify_data_room", (b"", [], "{}"), "high_level"),
    ("verify_data_room", (b"", [], 5), "high_level"),
    ("verify_data_room", (b"", [[1, "a"]], b""), "low_level_commits"),
    ("verify_configuration_commit", ("x", b"{}", None), "low_level"),
    ("verify_configuration_commit", (b"", "{}", None), "high_level"),
    ("compile_data_science_data_room", (b"{}",), "input"),
    ("upgrade_data_science_data_room_to_latest", (None,), "input"),
    ("compile_data_science_commit", (b"{}", None), "input"),
])
def test_wrong_kinds_name_the_parameter(function, args, param):
    with pytest.raises(TypeError) as info:
        getattr(m, function)(*args)
    assert str(info.value).startswith(f"argument '{param}': ")


def test_str_refusals_say_so():
    with pytest.raises(TypeError) as info:
        m.verify_data_room("room", [], b"")
    assert str(info.value).startswith("argument 'low_level_data_room': ") and "str" in str(info.value)


def test_wrong_context_names_the_class_before_the_json_is_read(chain):
    room, ctx, commit = chain
    for call in (lambda: m.compile_data_science_commit("not json", "ctx"),
                 lambda: m.verify_configuration_commit(commit.commit, commit.high_level, "ctx")):
        with pytest.raises(TypeError) as info:
            call()
        assert str(info.value) == \
            "argument 'context': 'str' object cannot be converted to 'PyCommitCompileContext'"
    with pytest.raises(TypeError) as info:
        m.compile_data_science_commit("{}", room)
    assert "'DataScienceDataRoomCompileOutput'" in str(info.value)


def test_out_of_range_bytes_and_surrogates_pass_unchanged():
    with pytest.raises(OverflowError) as info:
        m.verify_data_room([1, 256], [], b"")
    assert str(info.value) == "out of range integral type conversion attempted"
    with pytest.raises(OverflowError):
        m.verify_data_room(b"", [[0, -1]], b"")
    for call in (lambda: m.compile_data_science_data_room("\ud800"),
                 lambda: m.upgrade_data_science_data_room_to_latest('{"v4": "\udfff"}')):
        with pytest.raises(UnicodeEncodeError):
            call()


def test_every_function_takes_keywords_in_any_order(chain):
    room, ctx, commit = chain
    text = _room("v4", interactive=False)
    assert m.compile_data_science_data_room(input=text).high_level == \
        m.compile_data_science_data_room(text).high_level
    with pytest.raises(OSError):
        m.upgrade_data_science_data_room_to_latest(input="{}")
    assert m.verify_data_room(high_level=room.high_level, low_level_commits=room.commits,
                              low_level_data_room=room.data_room) == room.high_level.decode()
    commit_text = _commit("c1", "n1", P0)
    assert m.compile_data_science_commit(context=ctx, input=commit_text).commit == commit.commit
    assert m.verify_configuration_commit(context=ctx, high_level=commit.high_level,
                                         low_level=commit.commit) == commit.high_level.decode()
    assert m.verify_configuration_commit(commit.commit, context=ctx, high_level=commit.high_level)


@pytest.mark.parametrize("call,text", [
    (lambda: m.compile_data_science_data_room(), "compile_data_science_data_room() missing 1 required "
                                                 "positional argument: 'input'"),
    (lambda: m.verify_data_room(b""), "verify_data_room() missing 2 required positional arguments: "
                                      "'low_level_commits' and 'high_level'"),
    (lambda: m.compile_data_science_commit("", None, None), "compile_data_science_commit() takes 2 "
                                                            "positional arguments but 3 were given"),
    (lambda: m.compile_data_science_data_room(text="{}"), "compile_data_science_data_room() got an "
                                                          "unexpected keyword argument 'text'"),
    (lambda: m.upgrade_data_science_data_room_to_latest("{}", input="{}"),
     "upgrade_data_science_data_room_to_latest() got multiple values for argument 'input'"),
])
def test_binding_errors_name_the_function(call, text):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == text


# --- memory ------------------------------------------------------------------------------


def test_no_reference_leaks_over_ten_thousand_calls_of_each_function():
    # Large texts, so that a copy leaked per call would show: 10,000 x 8 KB = 80 MB.
    big = {"description": "x" * 8192}
    static_text = _room("v4", interactive=False, extra=big)
    room = m.compile_data_science_data_room(_room("v4", extra=big))
    ctx = room.commit_context
    payload = _commit_payload("c1", "n1", P0)
    payload["kind"]["addComputation"]["node"]["kind"]["computation"]["kind"]["sql"]["statement"] += " -- " + "y" * 8192
    commit_text = json.dumps({"v4": payload})
    commit = m.compile_data_science_commit(commit_text, ctx)
    static = m.compile_data_science_data_room(static_text)
    unsupported = static_text.replace('"v4"', '"v16"', 1)
    negative = json.loads(static_text)
    negative["v4"]["static"]["nodes"][1]["kind"]["computation"]["kind"]["sql"]["privacyFilter"] = {
        "minimumRowsCount": -1}
    negative = json.dumps(negative)

    def outputs(out):
        return (out.data_room, out.commits, out.high_level, out.commit_context)

    calls = [
        lambda: outputs(m.compile_data_science_data_room(static_text)),
        lambda: m.compile_data_science_commit(commit_text, ctx).commit_context,
        lambda: m.verify_data_room(static.data_room, static.commits, static.high_level),
        lambda: m.verify_configuration_commit(commit.commit, bytearray(commit.high_level), ctx),
    ]
    failing = [
        lambda: m.compile_data_science_data_room(static_text + "x"),
        lambda: m.compile_data_science_data_room(negative),
        lambda: m.compile_data_science_data_room(unsupported),
        lambda: m.upgrade_data_science_data_room_to_latest(static_text),
        lambda: m.upgrade_data_science_data_room_to_latest("{"),
        lambda: m.compile_data_science_commit(commit_text, static.commit_context.__class__),
        lambda: m.compile_data_science_commit("[", ctx),
        lambda: m.compile_data_science_commit(_commit("c1", "s", P0), ctx),
        lambda: m.verify_data_room(static.data_room, [b"\x01"], static.high_level),
        lambda: m.verify_data_room(static.data_room, [], b"{"),
        lambda: m.verify_data_room("x", [], b""),
        lambda: m.verify_data_room([256], [], b""),
        lambda: m.verify_configuration_commit(commit.commit, b"{}", ctx),
        lambda: m.verify_configuration_commit(commit.commit, commit.high_level, None),
        lambda: m.compile_data_science_data_room(),
    ]

    def run(rounds):
        for _ in range(rounds):
            for call in calls:
                call()
            for call in failing:
                try:
                    call()
                except (OSError, TypeError, OverflowError):
                    pass

    assert_no_growth(run, warm_up=100, rounds=10_000, rss_limit=24 * 1024 * 1024)
