"""The frame of _tamric_py: module creation, classes, argument kinds, the call
pattern, error texts and aborts.

The shipped module registers only the functions whose cores exist; the call
pattern is exercised through _tamric_py_testhooks, a test-only module built
from the same frame with fake cores. A fake core reacts to its first text:
"fail:M" fails with M, "panic:M" panics with M, "throw:M" throws M.
"""

import importlib
import inspect
import os
import sys
import weakref

import pytest

import _tamric_py as m
from memory_growth import assert_no_growth

CLASSES = [
    "PyCommitCompileContext",
    "DataScienceCommitCompileOutput",
    "DataScienceDataRoomCompileOutput",
    "DataLabNode",
]


def _testhooks_dir():
    build = os.environ.get("TAMRIC_BUILD_DIR")
    if build:
        return os.path.join(build, "testhooks")
    return os.path.join(os.path.dirname(m.__file__), os.pardir, "testhooks")


sys.path.insert(0, _testhooks_dir())
import _tamric_py_testhooks as t  # noqa: E402

N = m.DataLabNode
Abort = None  # the abort exception type; read from the first abort


def _abort_type():
    global Abort
    if Abort is None:
        with pytest.raises(BaseException) as info:
            t.text_to_bytes("panic:probe")
        Abort = type(info.value)
    return Abort


# --- module -------------------------------------------------------------------


def test_module_holds_classes_in_order_and_nothing_else():
    assert m.__name__ == "_tamric_py"
    assert m.__doc__ == ""
    assert type(m.__all__) is list
    assert m.__all__[:4] == CLASSES
    for name in m.__all__:
        assert getattr(m, name).__name__ == name
    public = sorted(k for k in vars(m) if not k.startswith("__"))
    assert public == sorted(m.__all__)
    # The abort exception is not placed in the module.
    assert not hasattr(m, "Abort")


def test_functions_follow_classes_in_registration_order():
    assert t.__all__[:4] == CLASSES
    names = [k for k in vars(t) if callable(getattr(t, k)) and not k.startswith("__")]
    assert t.__all__[4:] == [n for n in names if n not in CLASSES]


def test_function_objects_are_bound_and_report_their_signature():
    f = t.byte_sequences_to_str
    assert f.__module__ == "_tamric_py_testhooks"
    assert f.__self__ is t
    assert f.__doc__ is None
    assert f.__text_signature__ == "(low_level_data_room, low_level_commits, high_level)"
    assert list(inspect.signature(f).parameters) == [
        "low_level_data_room", "low_level_commits", "high_level"]


def test_repeated_import_gives_the_same_module():
    saved = sys.modules.pop("_tamric_py")
    try:
        again = importlib.import_module("_tamric_py")
        assert again is saved
    finally:
        sys.modules["_tamric_py"] = saved


def test_sub_interpreter_import_is_refused_and_module_keeps_working():
    import _xxsubinterpreters as interpreters

    interp = interpreters.create()
    try:
        code = f"import sys; sys.path[:0] = {sys.path!r}; import _tamric_py"
        with pytest.raises(interpreters.RunFailedError) as info:
            interpreters.run_string(interp, code)
        assert "ImportError" in str(info.value)
        assert "does not support sub-interpreters" in str(info.value)
        # A second attempt is refused the same way.
        with pytest.raises(interpreters.RunFailedError):
            interpreters.run_string(interp, code)
    finally:
        interpreters.destroy(interp)
    assert importlib.import_module("_tamric_py") is m
    assert m.DataLabNode.Users == 1
    assert t.text_to_bytes("still") == b"still"


def _run_python(code):
    import subprocess

    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([os.path.dirname(m.__file__), _testhooks_dir()])
    return subprocess.run([sys.executable, "-W", "error", "-c", code], env=env,
                          capture_output=True, text=True, timeout=120)


def test_import_draws_no_warning():
    done = _run_python("import _tamric_py, _tamric_py_testhooks; print(len(_tamric_py.__all__))")
    assert done.returncode == 0, done.stderr
    assert done.stdout == f"{len(m.__all__)}\n"


def test_the_first_interpreter_to_import_keeps_the_module():
    done = _run_python(
        "import sys, _xxsubinterpreters as s\n"
        "i = s.create()\n"
        "s.run_string(i, f'import sys; sys.path[:0] = {sys.path!r}; import _tamric_py')\n"
        "try:\n"
        "    import _tamric_py\n"
        "except ImportError as e:\n"
        "    print('refused:', e)\n")
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith("refused: ")
    assert "does not support sub-interpreters" in done.stdout


# --- classes ------------------------------------------------------------------


@pytest.mark.parametrize("name", CLASSES)
def test_class_shape(name):
    cls = getattr(m, name)
    assert cls.__name__ == name and cls.__qualname__ == name
    assert cls.__bases__ == (object,)
    assert cls.__doc__ is None
    for args in [(), (1,), ("x",)]:
        with pytest.raises(TypeError) as info:
            cls(*args)
        assert str(info.value) == "No constructor defined for " + name
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})
    assert "__dict__" not in dir(cls) and "__weakref__" not in dir(cls)


def test_instances_have_no_dict_no_weakref_and_read_only_attributes():
    out = t.compile_room("a,b")
    commit = t.compile_commit("c", out.commit_context)
    for obj, attrs in [
        (out, ["data_room", "commits", "high_level", "commit_context"]),
        (commit, ["commit", "high_level", "commit_context"]),
        (out.commit_context, []),
        (t.DataLabNode.Users, []),
    ]:
        assert not hasattr(obj, "__dict__")
        with pytest.raises(TypeError):
            weakref.ref(obj)
        for attr in attrs:
            assert getattr(type(obj), attr).__doc__ is None
            with pytest.raises(AttributeError):
                setattr(obj, attr, b"x")
            with pytest.raises(AttributeError):
                delattr(obj, attr)
        with pytest.raises(AttributeError):
            obj.other = 1
    # The attributes are exactly the listed ones, in that order.
    assert [k for k in vars(type(out)) if not k.startswith("__")] == [
        "data_room", "commits", "high_level", "commit_context"]
    assert [k for k in vars(type(commit)) if not k.startswith("__")] == [
        "commit", "high_level", "commit_context"]


def test_classes_cannot_be_changed():
    with pytest.raises(TypeError):
        N.Users = 7
    with pytest.raises(TypeError):
        N.extra = 1
    assert N.Users == 1


def test_data_room_output_attributes_are_fresh_copies():
    out = t.compile_room("a,b")
    assert out.data_room == b"room:a,b" and type(out.data_room) is bytes
    assert out.high_level == b'{"room":"a,b"}' and type(out.high_level) is bytes
    first, second = out.commits, out.commits
    assert first == second == [b"a", b"b"]
    assert first is not second
    first.append(b"mutated")
    assert out.commits == [b"a", b"b"]
    c1, c2 = out.commit_context, out.commit_context
    assert type(c1) is t.PyCommitCompileContext
    assert c1 is not c2
    assert t.context_state(c1) == t.context_state(c2) == "ctx:a,b"
    assert t.compile_commit("x", c1).commit == t.compile_commit("x", c2).commit


def test_commit_chain_carries_contexts_as_values():
    room = t.compile_room("r")
    ctx0 = room.commit_context
    first = t.compile_commit(input="one", context=ctx0)
    assert type(first) is t.DataScienceCommitCompileOutput
    assert first.commit == b"commit:one" and first.high_level == b'{"commit":"one"}'
    second = t.compile_commit(context=first.commit_context, input="two")
    assert t.context_state(second.commit_context) == "ctx:r+one+two"
    # The context passed in is never changed, so an old one can be used again.
    assert t.context_state(ctx0) == "ctx:r"
    again = t.compile_commit("one", ctx0)
    assert again.commit == first.commit
    assert t.context_state(again.commit_context) == t.context_state(first.commit_context)
    assert t.verify_commit(b"\x01", b"{}", ctx0) == "01/{}/ctx:r"
    with pytest.raises(OSError) as info:
        t.compile_commit("x", t.compile_room("other").commit_context)
    assert info.value.args == ("Failed to compile: Incompatible compile context",)


# --- DataLabNode --------------------------------------------------------------

MEMBERS = [("Users", 1), ("Segments", 2), ("Demographics", 3), ("Embeddings", 4),
           ("Statistics", 5)]


@pytest.mark.parametrize("name,value", MEMBERS)
def test_node_members(name, value):
    member = getattr(N, name)
    assert member is getattr(N, name)
    assert type(member) is N
    assert repr(member) == str(member) == "DataLabNode." + name
    assert int(member) == value
    assert member == value and member == getattr(N, name)
    assert not (member != value)


class _Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


@pytest.mark.parametrize("other,equal", [
    (1, True), (True, True), (N.Users, True), (_Index(1), True), (2**100 + 1, False),
    (N.Segments, False), (2, False), (False, False), ("Users", False), (1.0, False),
    (None, False), (_Index(2), False), ([1], False),
])
def test_node_equality(other, equal):
    assert (N.Users == other) is equal
    assert (N.Users != other) is (not equal)
    assert (other == N.Users) is equal


def test_node_has_no_ordering_hash_or_index():
    import operator

    assert N.__hash__ is None
    for op in [operator.lt, operator.le, operator.gt, operator.ge]:
        with pytest.raises(TypeError):
            op(N.Users, N.Segments)
        with pytest.raises(TypeError):
            op(N.Users, 3)
    with pytest.raises(TypeError):
        hash(N.Users)
    with pytest.raises(TypeError):
        {N.Users}
    with pytest.raises(TypeError):
        operator.index(N.Users)
    assert N.Statistics == 5 and int(N.Embeddings) == 4
    assert repr(N.Embeddings) == "DataLabNode.Embeddings"


# --- binding ------------------------------------------------------------------

# The binding errors read as the interpreter's own for a function of the same
# signature.
_REFERENCE = {}
exec(
    "def text_to_bytes(input): pass\n"
    "def two_texts_to_bool(left, right): pass\n"
    "def byte_sequences_to_str(low_level_data_room, low_level_commits, high_level): pass\n",
    _REFERENCE,
)


@pytest.mark.parametrize("name,args,kwargs", [
    ("text_to_bytes", (), {}),
    ("text_to_bytes", ("a", "b"), {}),
    ("text_to_bytes", (), {"inputs": "a"}),
    ("text_to_bytes", ("a",), {"input": "a"}),
    ("two_texts_to_bool", (), {}),
    ("two_texts_to_bool", ("a",), {}),
    ("two_texts_to_bool", (), {"right": "a"}),
    ("two_texts_to_bool", ("a", "b", "c"), {}),
    ("two_texts_to_bool", ("a",), {"left": "b"}),
    ("two_texts_to_bool", ("a",), {"right": "b", "other": 1}),
    ("byte_sequences_to_str", (), {}),
    ("byte_sequences_to_str", (b"",), {"high_level": b""}),
])
def test_binding_errors(name, args, kwargs):
    with pytest.raises(TypeError) as ours:
        getattr(t, name)(*args, **kwargs)
    with pytest.raises(TypeError) as reference:
        _REFERENCE[name](*args, **kwargs)
    assert str(ours.value) == str(reference.value)
    assert str(ours.value).startswith(name + "()")


def test_keywords_in_any_order():
    assert t.two_texts_to_bool(right="a", left="a") is True
    assert t.two_texts_to_bool("a", right="b") is False
    assert t.byte_sequences_to_str(high_level=b"h", low_level_commits=[b"\x02"],
                                   low_level_data_room=[1]) == "01/02/h"
    assert t.node_name(flags=["MDCR_DATA_NODE_NAMES"], input=t.DataLabNode.Segments) == "2:short"
    assert t.text_and_bytes_to_str(user_auth_serialized=b"\xff", input="i") == "i:ff"


# --- argument kinds -----------------------------------------------------------


class StrSub(str):
    pass


class BytesSub(bytes):
    pass


def _call_text(value):
    return t.text_to_bytes(value)


def _call_bytes_object(value):
    return t.text_and_bytes_to_str("i", value)


def _call_byte_sequence(value):
    return t.byte_sequences_to_str(value, [], b"h")


def _call_byte_sequences(value):
    return t.byte_sequences_to_str(b"", value, b"h")


def _call_texts(value):
    return t.text_and_texts_to_str("t", value)


@pytest.mark.parametrize("call,value,result", [
    (_call_text, "ab", b"ab"),
    (_call_text, StrSub("sub"), b"sub"),
    (_call_text, "é€😀", "é€😀".encode()),
    (_call_text, "a\0b", b"a\0b"),
    (_call_bytes_object, b"\x00\xff", "i:00ff"),
    (_call_bytes_object, BytesSub(b"\x01"), "i:01"),
    (_call_byte_sequence, b"\x01\x02", "0102//h"),
    (_call_byte_sequence, bytearray(b"\x03"), "03//h"),
    (_call_byte_sequence, [0, 255, True], "00ff01//h"),
    (_call_byte_sequence, (7, _Index(8)), "0708//h"),
    (_call_byte_sequence, memoryview(b"\x09"), "09//h"),
    (_call_byte_sequence, [], "//h"),
    (_call_byte_sequences, [], "//h"),
    (_call_byte_sequences, [b"\x01", bytearray(b"\x02"), [3], ()], "/01,02,03,/h"),
    (_call_byte_sequences, (b"\x0a",), "/0a/h"),
    (_call_texts, ["a", StrSub("b")], "t=a|b"),
    (_call_texts, ("c",), "t=c"),
    (_call_texts, [], "t="),
])
def test_accepted_arguments(call, value, result):
    assert call(value) == result


def test_byte_arguments_are_taken_before_later_conversions_run_python_code():
    # Converting the commits runs the sequence's own __getitem__, which here
    # replaces the bytearray given before it: the call still sees the bytes
    # as they were when that argument was taken.
    room = bytearray(b"\x01\x02")

    class Commits:
        def __len__(self):
            return 1

        def __getitem__(self, index):
            if index > 0:
                raise IndexError(index)
            room[:] = b"\xff" * 4096
            return b"\x0a"

    assert t.byte_sequences_to_str(room, Commits(), b"h") == "0102/0a/h"
    assert t.byte_sequences_to_str(b"\x01\x02", Commits(), b"h") == "0102/0a/h"


_NOT_SEQ = "cannot be converted to 'Sequence'"
_STR_SEQ = "a 'str' cannot be extracted into a sequence"


@pytest.mark.parametrize("call,param,value,text", [
    (_call_text, "input", b"ab", "'bytes' object cannot be converted to 'str'"),
    (_call_text, "input", None, "'NoneType' object cannot be converted to 'str'"),
    (_call_text, "input", 1, "'int' object cannot be converted to 'str'"),
    (_call_bytes_object, "user_auth_serialized", bytearray(b"a"),
     "'bytearray' object cannot be converted to 'bytes'"),
    (_call_bytes_object, "user_auth_serialized", "a", "'str' object cannot be converted to 'bytes'"),
    (_call_bytes_object, "user_auth_serialized", memoryview(b"a"),
     "'memoryview' object cannot be converted to 'bytes'"),
    (_call_bytes_object, "user_auth_serialized", [1], "'list' object cannot be converted to 'bytes'"),
    (_call_byte_sequence, "low_level_data_room", "ab", _STR_SEQ),
    (_call_byte_sequence, "low_level_data_room", StrSub("ab"), _STR_SEQ),
    (_call_byte_sequence, "low_level_data_room", 5, "'int' object " + _NOT_SEQ),
    (_call_byte_sequence, "low_level_data_room", {1: 2}, "'dict' object " + _NOT_SEQ),
    (_call_byte_sequence, "low_level_data_room", {1}, "'set' object " + _NOT_SEQ),
    (_call_byte_sequence, "low_level_data_room", ["a"],
     "'str' object cannot be interpreted as an integer"),
    (_call_byte_sequence, "low_level_data_room", [1.0],
     "'float' object cannot be interpreted as an integer"),
    (_call_byte_sequences, "low_level_commits", "ab", _STR_SEQ),
    (_call_byte_sequences, "low_level_commits", ["ab"], _STR_SEQ),
    (_call_byte_sequences, "low_level_commits", [1], "'int' object " + _NOT_SEQ),
    (_call_byte_sequences, "low_level_commits", None, "'NoneType' object " + _NOT_SEQ),
    (_call_texts, "audiences", "ab", _STR_SEQ),
    (_call_texts, "audiences", 3, "'int' object " + _NOT_SEQ),
    (_call_texts, "audiences", ["a", b"b"], "'bytes' object cannot be converted to 'str'"),
])
def test_refused_arguments_name_the_parameter(call, param, value, text):
    with pytest.raises(TypeError) as info:
        call(value)
    assert type(info.value) is TypeError
    assert str(info.value) == f"argument '{param}': {text}"


@pytest.mark.parametrize("call,value", [
    (_call_byte_sequence, [256]),
    (_call_byte_sequence, [1, -1]),
    (_call_byte_sequence, [2**70]),
    (_call_byte_sequences, [[0], [300]]),
])
def test_out_of_range_byte_is_overflow_error_without_parameter(call, value):
    with pytest.raises(OverflowError) as info:
        call(value)
    assert str(info.value) == "out of range integral type conversion attempted"


@pytest.mark.parametrize("call,value", [
    (_call_text, "a\ud800b"),
    (_call_texts, ["ok", "\udfff"]),
])
def test_lone_surrogate_is_unicode_encode_error(call, value):
    with pytest.raises(UnicodeEncodeError):
        call(value)


def test_class_arguments():
    ctx = t.compile_room("r").commit_context
    with pytest.raises(TypeError) as info:
        t.context_state("ctx")
    assert str(info.value) == (
        "argument 'context': 'str' object cannot be converted to 'PyCommitCompileContext'")
    with pytest.raises(TypeError) as info:
        t.context_state(t.compile_room("r"))
    assert str(info.value) == ("argument 'context': 'DataScienceDataRoomCompileOutput' object "
                               "cannot be converted to 'PyCommitCompileContext'")
    with pytest.raises(TypeError) as info:
        t.node_name(1, [])
    assert str(info.value) == "argument 'input': 'int' object cannot be converted to 'DataLabNode'"
    assert t.context_state(ctx) == "ctx:r"
    assert [t.node_name(getattr(t.DataLabNode, n), []) for n, _ in MEMBERS] == [
        f"{v}:long" for _, v in MEMBERS]


def test_parameters_convert_in_order_and_first_failure_wins():
    # A wrong context is reported before the core sees the failing input.
    with pytest.raises(TypeError) as info:
        t.compile_commit("fail:never", "not a context")
    assert "argument 'context'" in str(info.value)
    with pytest.raises(TypeError) as info:
        t.verify_commit("str", 5, None)
    assert "argument 'low_level'" in str(info.value)
    with pytest.raises(OverflowError):
        t.verify_commit([256], "str", None)


# --- results and failures -----------------------------------------------------


def test_result_conversions():
    assert t.text_to_bytes("b") == b"b"
    assert t.text_to_str("é") == "echo:é"
    assert t.text_to_str_list("a,b,") == ["a", "b", ""]
    assert type(t.text_to_str_list("a")) is list
    assert t.two_texts_to_bool("x", "x") is True
    assert t.two_texts_to_bool("x", "y") is False
    assert t.lambda_core("l") == ["l", "l"]
    assert type(t.compile_room("r")) is t.DataScienceDataRoomCompileOutput


FAILING = [
    (lambda s: t.text_to_bytes(s), "Failed to echo: "),
    (lambda s: t.text_to_str(s), "Failed to echo text: "),
    (lambda s: t.text_to_str_list(s), "Failed to split: "),
    (lambda s: t.two_texts_to_bool(s, "x"), "Failed to compare: "),
    (lambda s: t.text_and_bytes_to_str(s, b""), "Failed to join: "),
    (lambda s: t.text_and_texts_to_str(s, ["a"]), "Failed to join: "),
    (lambda s: t.byte_sequences_to_str(b"", [], s.encode()), "Failed to verify: "),
    (lambda s: t.compile_room(s), "Failed to compile: "),
    (lambda s: t.lambda_core(s), "Failed in place: "),
    (lambda s: t.compile_commit(s, t.compile_room("r").commit_context), "Failed to compile: "),
]


@pytest.mark.parametrize("call,prefix", FAILING)
def test_core_failure_is_os_error_with_prefix(call, prefix):
    with pytest.raises(OSError) as info:
        call('fail:bad "thing" at line 1 column 2')
    assert type(info.value) is OSError
    assert info.value.args == (prefix + 'bad "thing" at line 1 column 2',)
    assert str(info.value) == prefix + 'bad "thing" at line 1 column 2'


def test_body_with_steps_builds_its_own_messages():
    assert t.steps("{ok") == "compiled:ok"
    with pytest.raises(OSError) as info:
        t.steps("oops")
    assert info.value.args == ('Failed to decode input: Error("expected value", line: 1, column: 1)',)
    with pytest.raises(OSError) as info:
        t.steps("{fail:no room")
    assert info.value.args == ("Failed to compile: no room",)


@pytest.mark.parametrize("message,line,column,expected", [
    ("expected value", "1", "1", 'Error("expected value", line: 1, column: 1)'),
    ('invalid type: string "a", expected struct X', "3", "14",
     'Error("invalid type: string \\"a\\", expected struct X", line: 3, column: 14)'),
    ("back\\slash", "1", "0", 'Error("back\\\\slash", line: 1, column: 0)'),
    ("tab\tnl\ncr\r", "2", "5", 'Error("tab\\tnl\\ncr\\r", line: 2, column: 5)'),
    ("ctl\x01\x1f\x7f\x85", "1", "1", 'Error("ctl\\u{1}\\u{1f}\\u{7f}\\u{85}", line: 1, column: 1)'),
    ("unicode é and 😀 stay", "10", "20", 'Error("unicode é and 😀 stay", line: 10, column: 20)'),
])
def test_json_debug_form(message, line, column, expected):
    assert t.debug_form(message, line, column) == expected


@pytest.mark.parametrize("line,column,expected", [
    ("0", "0", "key must be a string"),
    ("2", "7", "key must be a string at line 2 column 7"),
])
def test_json_display_form(line, column, expected):
    assert t.display_form("key must be a string", line, column) == expected


def test_verification_compile_text():
    assert t.verification_compile_text("No node") == "encoding to encoded type failed: No node"


# --- aborts -------------------------------------------------------------------


@pytest.mark.parametrize("call,prefix", FAILING)
def test_panic_raises_abort_writes_stderr_and_module_keeps_working(call, prefix, capsys):
    abort = _abort_type()
    capsys.readouterr()
    with pytest.raises(BaseException) as info:
        call("panic:invariant broken")
    assert type(info.value) is abort
    assert not isinstance(info.value, Exception)
    assert info.value.args == ("invariant broken",)
    err = capsys.readouterr().err
    assert "() aborted: invariant broken" in err
    assert t.text_to_bytes("after") == b"after"


def test_abort_type_derives_directly_from_base_exception():
    abort = _abort_type()
    assert abort.__bases__ == (BaseException,)
    assert abort.__name__ == "Abort"


@pytest.mark.parametrize("call,message", [
    (lambda: t.text_to_bytes("throw:std exception"), "std exception"),
    (lambda: t.lambda_core("panic:in place"), "in place"),
    (lambda: t.not_utf8("x"), "failed to create the result"),
    (lambda: t.text_to_str_list("panic:in list"), "in list"),
])
def test_other_aborts(call, message, capsys):
    abort = _abort_type()
    with pytest.raises(BaseException) as info:
        call()
    assert type(info.value) is abort
    assert info.value.args[0].startswith(message)
    assert message in capsys.readouterr().err
    assert t.two_texts_to_bool("a", "a") is True


def test_abort_diagnostic_without_sys_stderr(capfd, monkeypatch):
    abort = _abort_type()
    monkeypatch.setattr(sys, "stderr", None)
    with pytest.raises(BaseException) as info:
        t.text_to_bytes("panic:to fd 2")
    monkeypatch.undo()
    assert type(info.value) is abort
    assert "to fd 2" in capfd.readouterr().err


# --- references ---------------------------------------------------------------


def _workload(big):
    abort = _abort_type()
    ctx = t.compile_room("r").commit_context
    node = t.DataLabNode.Users
    raw = big.encode()
    calls = [
        lambda: t.text_to_bytes(big),
        lambda: t.text_to_str(input=big),
        lambda: t.text_to_str_list(big),
        lambda: t.two_texts_to_bool(big, big),
        lambda: t.text_and_bytes_to_str(big, raw),
        lambda: t.text_and_texts_to_str(big, [big, big]),
        lambda: t.byte_sequences_to_str(raw, [raw, bytearray(raw)], raw),
        lambda: t.verify_commit(raw, raw, ctx),
        lambda: t.node_name(node, [big]),
        lambda: t.steps("{" + big),
        lambda: t.debug_form(big, "1", "2"),
    ]

    def room_attributes():
        out = t.compile_room(big)
        return (out.data_room, out.commits, out.high_level, out.commit_context)

    def commit_attributes():
        out = t.compile_commit(big, ctx)
        return (out.commit, out.high_level, t.context_state(out.commit_context))

    calls += [room_attributes, commit_attributes, lambda: node == 1, lambda: repr(node)]
    failing = [
        lambda: t.text_to_bytes("fail:" + big),
        lambda: t.compile_room("fail:" + big),
        lambda: t.compile_commit("fail:" + big, ctx),
        lambda: t.steps(big),
        lambda: t.steps("{fail:" + big),
        lambda: t.text_and_texts_to_str(big, [big, 1]),
        lambda: t.byte_sequences_to_str([1, 256], [], raw),
        lambda: t.text_to_bytes("\ud800" + big),
        lambda: t.two_texts_to_bool(big),
        lambda: t.text_to_bytes(input=big, other=1),
        lambda: t.context_state(big),
        lambda: N(),
    ]
    aborting = [
        lambda: t.text_to_bytes("panic:" + big),
        lambda: t.compile_room("throw:" + big),
        lambda: t.not_utf8(big),
    ]
    return calls, failing, aborting, abort


def test_no_reference_leaks_over_ten_thousand_calls(capsys):
    big = "x" * 2048  # a leaked copy per call would show: 10,000 x 2 KB = 20 MB
    calls, failing, aborting, abort = _workload(big)

    def run(rounds):
        for _ in range(rounds):
            for call in calls:
                call()
            for call in failing:
                try:
                    call()
                except (OSError, TypeError, OverflowError, UnicodeEncodeError):
                    pass
        for _ in range(rounds // 10):
            for call in aborting:
                try:
                    call()
                except abort:
                    pass
        capsys.readouterr()  # drop the abort diagnostics

    assert_no_growth(run, warm_up=200, rounds=10_000, rss_limit=16 * 1024 * 1024)
