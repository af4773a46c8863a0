# Runs only Python programs on fixtures (no call into the module).
"""The media support package: requested audiences, rule-based user lists,
size estimates, the published check and the downloads."""
import json

import pytest
from ab_media_room import user

import pv_media_dcr as pv
from pv_media_dcr.audience import RequestedAudience

SHOES = {"kind": "advertiser", "id": "shoes-aud", "audience_type": "shoes", "audience_size": None, "mutable": None}
CARS = {"kind": "advertiser", "id": "cars-aud", "audience_type": "cars"}


def rule(source, filters=None, combine=None, audience_id="r"):
    return {"kind": "rulebased", "id": audience_id, "source_ref": source, "filters": filters, "combine": combine}


def f(operator, attribute, *values):
    entry = {"operator": operator, "attribute": attribute}
    if values:
        entry["values"] = list(values)
    return entry


def all_of(*filters):
    return {"boolean_op": "and", "filters": list(filters)}


def any_of(*filters):
    return {"boolean_op": "or", "filters": list(filters)}


def users(indices):
    return sorted(user(i) for i in indices)


SHOE_BUYERS = range(20)
CAR_BUYERS = range(30, 40)

RULE_CASES = [
    ("advertiser audience", SHOES, [], users(SHOE_BUYERS)),
    ("any of one segment", rule("shoes-aud", all_of(f("contains_any_of", "segment", "sport"))), [],
     users(i for i in SHOE_BUYERS if i % 2 == 0)),
    ("or of two filters", rule("shoes-aud", any_of(f("contains_any_of", "segment", "news"),
                                                   f("contains_all_of", "segment", "sport", "news"))), [],
     users(i for i in SHOE_BUYERS if i % 3 == 0)),
    ("all publisher users, all of two segments",
     rule("ALL_PUBLISHER_USERS", all_of(f("contains_all_of", "segment", "sport", "news"))), [],
     users(range(0, 60, 6))),
    ("none of", rule("cars-aud", all_of(f("contains_none_of", "segment", "sport"))), [],
     users(i for i in CAR_BUYERS if i % 2)),
    ("empty demographic", rule("shoes-aud", all_of(f("empty", "age"))), [], users([5])),
    ("not empty and a value", rule("shoes-aud", all_of(f("not_empty", "age"), f("contains_any_of", "age", "18-24"))),
     [], users(range(0, 20, 4))),
    ("no filters in the list", rule("shoes-aud", all_of()), [], users(SHOE_BUYERS)),
    ("all of nothing", rule("shoes-aud", all_of(f("contains_all_of", "segment"))), [], users(SHOE_BUYERS)),
    ("a value that looks like code is data",
     rule("ALL_PUBLISHER_USERS", all_of(f("contains_any_of", "segment", "sport' or 1==1 or '", "`ls`"))), [], []),
    ("union with filtered audience",
     rule("shoes-aud", None, [{"operator": "union", "source_ref": "cars-aud",
                               "filters": all_of(f("contains_any_of", "gender", "f"))}]), [],
     users(list(SHOE_BUYERS) + [31, 33, 35, 37, 39])),
    ("intersect with all publisher users",
     rule("shoes-aud", None, [{"operator": "intersect", "source_ref": "ALL_PUBLISHER_USERS",
                               "filters": all_of(f("contains_any_of", "segment", "news"))}]), [],
     users(i for i in SHOE_BUYERS if i % 3 == 0)),
    ("diff with another rule-based audience",
     rule("shoes-aud", None, [{"operator": "diff", "source_ref": "young"}]),
     [rule("shoes-aud", all_of(f("contains_any_of", "age", "18-24")), audience_id="young")],
     users(i for i in SHOE_BUYERS if i % 4)),
    ("combinators in order",
     rule("shoes-aud", None, [{"operator": "union", "source_ref": "cars-aud"},
                              {"operator": "intersect", "source_ref": "ALL_PUBLISHER_USERS",
                               "filters": all_of(f("contains_any_of", "gender", "f"))}]), [],
     # Users of the overlap need not be relevant; ALL_PUBLISHER_USERS is the relevant users.
     users([i for i in SHOE_BUYERS if i % 2] + [33, 39])),
]


@pytest.mark.parametrize("name,target,extra,expected", RULE_CASES, ids=[c[0] for c in RULE_CASES])
def test_user_lists_of_advertiser_and_rule_based_audiences(room, name, target, extra, expected):
    requested = RequestedAudience(target["id"], [SHOES, CARS, *extra, target])
    assert room.create_user_list(requested) == expected
    metadata = json.loads(open(room.path("create_audience_user_list", "users.metadata.json")).read())
    assert metadata == {"audience_id": target["id"], "audience_size": len(expected), "num_relevant_users": 47}


@pytest.mark.parametrize("audiences,target,message", [
    ([rule("shoes-aud", all_of(f("contains_any_of", "income", "high")))], "r",
     "^Attribute 'income' is not available in this DCR$"),
    ([rule("nope")], "r", "^Audience with id 'nope' not found$"),
    ([rule("b", audience_id="a"), rule("a", audience_id="b")], "a", "^Node with id 'a' cannot be referenced$"),
    ([rule("shoes-aud", None, [{"operator": "union", "source_ref": "r"}])], "r",
     "^Node with id 'r' cannot be referenced$"),
    ([{"kind": "lookalike", "id": "l", "source_ref": "shoes-aud", "reach": 10}], "l",
     "^Lookalike audience with id 'l' needs the lookalike user list$"),
])
def test_user_lists_refuse_what_they_cannot_compute(room, audiences, target, message):
    with pytest.raises(pv.MediaDcrError, match=message):
        room.create_user_list(RequestedAudience(target, [SHOES, *audiences]))


def write_payload(tmp_path, payload, name="generate_audience.json"):
    path = tmp_path / name
    path.write_text(payload if isinstance(payload, str) else json.dumps(payload))
    return str(path)


@pytest.mark.parametrize("target,advertiser,rule_based", [
    (SHOES, True, False),
    (rule("shoes-aud"), False, True),
    ({"kind": "lookalike", "id": "r", "source_ref": "shoes-aud", "reach": 5}, False, False),
])
def test_requested_audience_kinds(tmp_path, target, advertiser, rule_based):
    path = write_payload(tmp_path, {"target_ref": target["id"], "audiences": [SHOES, target]})
    requested = pv.load_requested_audience(path)
    assert (requested.is_target_audience_advertiser, requested.is_target_audience_rule_based) == (advertiser,
                                                                                                 rule_based)


@pytest.mark.parametrize("payload,message", [
    ("{", "^The requested audience could not be read$"),
    ({"target_ref": "x"}, "^The requested audience must hold a target_ref and a list of audiences$"),
    ({"target_ref": "x", "audiences": [SHOES]}, "^Audience with id 'x' not found$"),
    ({"target_ref": "x", "audiences": [{"kind": "seed", "id": "x"}]}, "^Audience with id 'x' has an unknown kind$"),
    ({"target_ref": "l", "audiences": [{"kind": "lookalike", "id": "l", "source_ref": "s", "reach": 101}]},
     "^Audience with id 'l' needs a reach from 0 to 100$"),
    ({"target_ref": "r", "audiences": [rule("s", {"boolean_op": "xor", "filters": []})]},
     "^Audience with id 'r' has malformed filters$"),
    ({"target_ref": "r", "audiences": [rule("s", None, [{"operator": "merge", "source_ref": "s"}])]},
     "^Audience with id 'r' has a malformed combine list$"),
])
def test_requested_audience_refuses_malformed_payloads(tmp_path, payload, message):
    with pytest.raises(pv.MediaDcrError, match=message):
        pv.load_requested_audience(write_payload(tmp_path, payload))


def stored(*entries):
    return {"version": pv.AUDIENCES_JSON_SUPPORTED_VERSION, "advertiser_manifest_hash": None, "audiences": list(entries)}


def with_status(audience, status):
    return {**audience, "mutable": {"name": audience["id"], "status": status}}


SPORTY = rule("shoes-aud", all_of(f("contains_any_of", "segment", "sport")))


@pytest.fixture
def sporty_list(room):
    """The user list of SPORTY (10 users of 47)."""
    requested = RequestedAudience("r", [SHOES, SPORTY])
    room.create_user_list(requested)
    return requested


def estimate(room, tmp_path, requested, audiences_json, require_is_published, hide):
    path = write_payload(tmp_path, audiences_json, "audiences.json")
    result = pv.estimate_audience_size(
        requested_audience=requested,
        audience_user_list_metadata_path=room.path("create_audience_user_list", "users.metadata.json"),
        audiences_json_path=path, output_dir=str(tmp_path), require_is_published=require_is_published,
        hide_absolute_values=hide)
    assert json.loads((tmp_path / "audience_size.json").read_text()) == result
    return result


def test_estimates_round_or_hide_sizes(room, tmp_path, sporty_list):
    assert estimate(room, tmp_path, sporty_list, "", False, False) == {
        "audience_id": "r", "audience_size": 0, "audience_share": 0.213}
    assert estimate(room, tmp_path, sporty_list, "", False, True) == {"audience_id": "r", "audience_share": 0.213}


PUBLISHED_CASES = [
    ("published", stored(with_status(SHOES, "published_as_intermediate"), with_status(SPORTY, "published")), None),
    ("published as intermediate", stored(with_status(SHOES, "ready"), with_status(SPORTY, "published_as_intermediate")),
     None),
    ("stored size and name aside",
     stored(with_status({**SHOES, "audience_size": 1200}, "ready"), with_status(SPORTY, "published")), None),
    ("ready", stored(with_status(SHOES, "published"), with_status(SPORTY, "ready")),
     "^Audience with id 'r' is not published$"),
    ("no mutable part", stored(SHOES, {**SPORTY, "mutable": None}), "^Audience with id 'r' is not published$"),
    ("nothing stored", "", "^Audience with id 'r' is not published$"),
    ("stored definition differs",
     stored(with_status(SHOES, "published"),
            with_status(rule("shoes-aud", all_of(f("contains_any_of", "segment", "news"))), "published")),
     "^Audience with id 'r' differs from the published definition$"),
    ("dependency not stored", stored(with_status(SPORTY, "published")),
     "^Audience with id 'shoes-aud' differs from the published definition$"),
]


@pytest.mark.parametrize("name,audiences_json,message", PUBLISHED_CASES, ids=[c[0] for c in PUBLISHED_CASES])
def test_publisher_requests_need_a_published_audience(room, tmp_path, sporty_list, name, audiences_json, message):
    user_list = room.path("create_audience_user_list", "users.parquet")
    path = write_payload(tmp_path, audiences_json, "audiences.json")
    with pv.spark_session(input_files=[user_list]) as ss:
        def download():
            return pv.get_activated_audience(requested_audience=sporty_list, audience_user_list_path=user_list,
                                             audiences_json_path=path, temp_dir=str(tmp_path),
                                             output_dir=str(tmp_path), require_is_published=True, ss=ss)
        if message is None:
            assert estimate(room, tmp_path, sporty_list, audiences_json, True, False)["audience_id"] == "r"
            assert download() == users(range(0, 20, 2))
            assert (tmp_path / "audience_users.csv").read_text() == "".join(f"{u}\n" for u in users(range(0, 20, 2)))
        else:
            with pytest.raises(pv.MediaDcrError, match=message):
                estimate(room, tmp_path, sporty_list, audiences_json, True, False)
            with pytest.raises(pv.MediaDcrError, match=message):
                download()
            assert not (tmp_path / "audience_users.csv").exists()


def test_downloads_refuse_a_list_of_another_audience(room, tmp_path, sporty_list):
    other = RequestedAudience("shoes-aud", [SHOES])
    user_list = room.path("create_audience_user_list", "users.parquet")
    with pv.spark_session() as ss, pytest.raises(pv.MediaDcrError, match="computed for another audience"):
        pv.get_activated_audience(requested_audience=other, audience_user_list_path=user_list,
                                  audiences_json_path="/absent", temp_dir=str(tmp_path), output_dir=str(tmp_path),
                                  require_is_published=False, ss=ss)


def test_round_audience_size_of_the_default_audiences():
    assert [pv.round_audience_size(n) for n in (0, 49, 50, 1249, 1250)] == [0, 0, 100, 1200, 1300]
    assert pv.rounding.AUDIENCE_ROUNDING == 100 and pv.rounding.SEGMENT_ROUNDING == 10
