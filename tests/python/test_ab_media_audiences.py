"""The three audience functions of _tamric_py: registration, argument kinds,
the whole-message conversion failure, prefixes, results and memory."""

import json

import pytest

import _tamric_py as m
from memory_growth import assert_no_growth

FUNCTIONS = ["get_parameter_payloads", "does_audience_depend_on_lookalike_audience", "get_audience_dependencies"]
PREFIXES = {
    "get_parameter_payloads": "Failed to get parameter payloads: ",
    "get_audience_dependencies": "Failed to get audience dependencies: ",
    "does_audience_depend_on_lookalike_audience":
        "Failed to determine if audience depends on lookalike audience for Audience Builder DCR: ",
}


def advertiser(i, **extra):
    return json.dumps({"kind": "advertiser", "id": i, "audience_type": "t", **extra})


def lookalike(i, source, **extra):
    return json.dumps({"kind": "lookalike", "id": i, "source_ref": source, "reach": 10, **extra})


def rule_based(i, source, combine=None, **extra):
    a = {"kind": "rulebased", "id": i, "source_ref": source, **extra}
    if combine is not None:
        a["combine"] = [{"operator": "union", "source_ref": c} for c in combine]
    return json.dumps(a)


# r on l, l a lookalike on s: the two payloads of a lookalike computation.
SPLIT = [
    rule_based("r", "l", mutable={"name": "R", "status": "ready"}),
    lookalike("l", "s", exclude_seed_audience=False),
    advertiser("s", audience_size=5, extra=[1]),
]


def _os_error(call):
    with pytest.raises(OSError) as info:
        call()
    assert type(info.value) is OSError
    assert len(info.value.args) == 1
    return info.value.args[0]


def test_registered_last_with_their_signatures():
    assert m.__all__[-3:] == FUNCTIONS
    for name in FUNCTIONS:
        f = getattr(m, name)
        assert f.__name__ == name
        assert f.__text_signature__ == "(target_ref, audiences)"


def test_parameter_payloads_text():
    advertiser_s = '{"kind":"advertiser","id":"s","audience_type":"t","audience_size":5,"mutable":null}'
    assert m.get_parameter_payloads("r", SPLIT) == (
        '{"generate":{"target_ref":"s","audiences":[' + advertiser_s + "]},"
        '"lal":{"target_ref":"r","audiences":['
        '{"kind":"lookalike","id":"l","source_ref":"s","reach":10,"exclude_seed_audience":false,"mutable":null},'
        '{"kind":"rulebased","id":"r","source_ref":"l","filters":null,"combine":null,"mutable":null}]}}'
    )
    assert m.get_parameter_payloads("s", SPLIT) == (
        '{"generate":{"target_ref":"s","audiences":[' + advertiser_s + ']},"lal":null}'
    )
    # Ids in byte order: a10 before a2, é after z.
    texts = [rule_based("t", "z", ["a2", "\u00e9", "a10"]), advertiser("a2"), advertiser("a10"),
             advertiser("\u00e9"), advertiser("z")]
    payload = json.loads(m.get_parameter_payloads("t", texts))
    assert [a["id"] for a in payload["generate"]["audiences"]] == ["a10", "a2", "t", "z", "\u00e9"]


def test_dependencies_and_lookalike_question():
    assert sorted(m.get_audience_dependencies("r", SPLIT)) == ["l", "s"]
    assert m.get_audience_dependencies("s", SPLIT) == []
    assert m.does_audience_depend_on_lookalike_audience("r", SPLIT) is True
    assert m.does_audience_depend_on_lookalike_audience("s", SPLIT) is False
    # Keywords; a tuple is a sequence too.
    assert m.does_audience_depend_on_lookalike_audience(audiences=tuple(SPLIT), target_ref="l") is True
    result = m.get_audience_dependencies("r", tuple(SPLIT))
    assert type(result) is list and all(type(i) is str for i in result)
    assert len(result) == len(set(result))


def test_failures_of_the_operations_carry_their_prefix():
    cases = [
        ("missing", SPLIT, "Audience with id 'missing' not found"),
        ("a", [lookalike("a", "b"), rule_based("b", "a")], "Node with id 'a' cannot be referenced"),
        ("s", SPLIT + [rule_based("x", "s", ["x"])], "Node with id 'x' cannot be referenced"),
        ("s", SPLIT + [rule_based("x", "gone")], "Audience with id 'gone' not found"),
    ]
    for target, texts, message in cases:
        for name, prefix in PREFIXES.items():
            assert _os_error(lambda: getattr(m, name)(target, texts)) == prefix + message, (name, target)
    # Ids stand in messages as given.
    assert _os_error(lambda: m.get_audience_dependencies("q'\"\n", SPLIT)) == (
        PREFIXES["get_audience_dependencies"] + "Audience with id 'q'\"\n' not found")
    # The target "ALL_PUBLISHER_USERS" without such an audience.
    apu = "ALL_PUBLISHER_USERS"
    assert m.get_audience_dependencies(apu, SPLIT) == []
    assert _os_error(lambda: m.get_parameter_payloads(apu, SPLIT)) == (
        PREFIXES["get_parameter_payloads"] + f"Audience with id '{apu}' not found")
    assert _os_error(lambda: m.does_audience_depend_on_lookalike_audience(apu, SPLIT)) == (
        PREFIXES["does_audience_depend_on_lookalike_audience"] + f"Audience with id '{apu}' does not exist")


@pytest.mark.parametrize("bad", [
    "{",
    "",
    "[]",
    '{"kind":"advertiser","id":"x"}',
    '{"kind":"Advertiser","id":"x","audience_type":"t"}',
    advertiser("x") + " x",
    '{"kind":"lookalike","id":"l","source_ref":"s","reach":-1}',
    "[" * 200 + "]" * 200,
])
def test_a_text_that_does_not_read_gives_the_whole_message(bad):
    # Not needed by the target, yet the call fails before any operation.
    texts = SPLIT + [bad]
    for name in FUNCTIONS:
        assert _os_error(lambda: getattr(m, name)("s", texts)) == "Failed to convert audience"


def test_argument_kinds():
    for name in FUNCTIONS:
        f = getattr(m, name)
        # A str is refused even when it holds a list of audiences.
        with pytest.raises(TypeError, match="argument 'audiences'"):
            f("s", json.dumps(SPLIT))
        with pytest.raises(TypeError, match="argument 'audiences'"):
            f("s", SPLIT[:1] + [5])
        with pytest.raises(TypeError, match="argument 'audiences'"):
            f("s", 5)
        with pytest.raises(TypeError, match="argument 'target_ref'"):
            f(b"s", SPLIT)
        with pytest.raises(TypeError):
            f("s")


def test_long_chains_and_memory():
    n = 20000
    chain = [rule_based(f"c{i}", f"c{i + 1}") for i in range(n - 1)] + [advertiser(f"c{n - 1}")]
    assert len(m.get_audience_dependencies("c0", chain)) == n - 1

    def run(rounds):
        for _ in range(rounds):
            m.get_parameter_payloads("r", SPLIT)
            m.get_audience_dependencies("r", SPLIT)
            m.does_audience_depend_on_lookalike_audience("r", SPLIT)
            for name in FUNCTIONS:
                with pytest.raises(OSError):
                    getattr(m, name)("s", ["{"])
                with pytest.raises(OSError):
                    getattr(m, name)("missing", SPLIT)

    assert_no_growth(run, warm_up=100, rounds=3000, rss_limit=16 * 1024 * 1024)
