# Runs only Python programs on fixtures (no call into the module).
"""The node scripts of v0 lookalike media rooms and the package 0.1.0 they unpack.

The scripts run as real processes, in the order their nodes depend on each
other, on a small room: each node gets its own /input folder holding its
mounts (links to the outputs of earlier nodes, the leaves and the package
archive) and its own /output and /tmp folders; the fixed enclave paths of each
script are rewritten to those folders. The archive is the one the build
embeds, as the room carries it.
"""
import importlib.util
import json
import tarfile
import sqlite3
import sys
from pathlib import Path

import numpy as np
import pytest

from node_room import STUBS, NodeRoom, own
from support_archives import SOURCE_DIR, archive_bytes, extract

TEMPLATES = Path(SOURCE_DIR) / "tamric" / "templates" / "lookalike_media"
SCRIPTS = TEMPLATES / "v0"

# By format: the package the scripts unpack, and its embedded archive.
PACKAGES = {0: "pv_media_dcr-0.1.0", 1: "pv_media_dcr-0.2.0", 2: "pv_media_dcr-0.3.0"}
ARCHIVE_NAMES = {0: "lookalike_media_v0", 1: "lookalike_media_v1", 2: "lookalike_media_v2"}
ARCHIVE_NAME = ARCHIVE_NAMES[0]
ACTIVATED = ("activated_audiences.json", "activated_audiences.json")


def archive_mount(fmt):
    return (PACKAGES[fmt] + ".tar.gz", "pv_media_dcr")


ARCHIVE = archive_mount(0)


def script_text(fmt, script):
    """A script as rooms of the format carry it: the newest template folder
    that has it, with the format's package put in."""
    for folder in range(fmt, -1, -1):
        path = TEMPLATES / f"v{folder}" / script
        if path.exists():
            return path.read_text().replace("\u27e6package\u27e7", PACKAGES[fmt])
    raise FileNotFoundError(script)


def node_table(fmt):
    """Node name -> (script file, mounted as, further mounts in order), as the
    compiled graph of the format wires them."""
    archive = archive_mount(fmt)
    if fmt < 2:
        ingests = {"ingest_matching_info": ("ingest_matching_info.py", "ingest.py",
                                            [("audiences", "audiences_validation"), own("matching"), archive])}
        overlap = insights = scoring = [own("ingest_matching_info")]
    else:
        ingests = {
            "ingest_audiences": ("ingest_audiences.py", "ingest.py", [("audiences", "audiences_validation"), archive]),
            "ingest_matching": ("ingest_matching.py", "ingest.py",
                                [own("ingest_audiences"), own("matching"), archive]),
        }
        overlap = [own("ingest_matching"), own("ingest_audiences")]
        insights = [own("ingest_audiences"), own("ingest_matching")]
        scoring = [own("ingest_matching")]
    return {
        "ingest_demographics": ("ingest_demographics.py", "ingest.py", [own("demographics"), archive]),
        "ingest_segments": ("ingest_segments.py", "ingest.py", [own("segments"), archive]),
        "ingest_embeddings": ("ingest_embeddings.py", "ingest.py", [own("embeddings"), archive]),
        **ingests,
        "compute_relevant_users": ("compute_relevant_users.py", "run.py",
                                   [own("ingest_embeddings"), own("ingest_segments"), archive]),
        "overlap_basic": ("overlap_basic.py", "run.py", overlap + [own("compute_relevant_users"), archive]),
        "consentless_overlap_insights": ("consentless_overlap_insights.py", "run.py", [
            own("compute_relevant_users"), *insights, own("ingest_demographics"), own("ingest_segments"), archive]),
        "score_users": ("score_users.py", "run.py", [
            own("ingest_demographics"), own("ingest_segments"), own("ingest_embeddings"),
            own("compute_relevant_users"), *scoring, own("overlap_basic"), archive]),
        "create_activated_audiences": ("create_activated_audiences.py", "run.py",
                                       [ACTIVATED, own("score_users"), archive]),
        "get_lookalike_audience": ("get_lookalike_audience.py", "run.py", [
            ACTIVATED, own("requested_audience.json"), own("create_activated_audiences"), archive]),
        "modelled_audience_insights": ("modelled_audience_insights.py", "run.py", [
            own("create_activated_audiences"), own("ingest_segments"), own("ingest_demographics"),
            own("compute_relevant_users"), archive]),
        "modelled_audience_insights_view": ("modelled_audience_insights_view.py", "run.py",
                                            [own("modelled_audience_insights"), ACTIVATED]),
        "view_activated_audiences": ("view_activated_audiences.py", "run.py", [ACTIVATED]),
        "view_published_activated_audiences": ("view_published_activated_audiences.py", "view.py", [ACTIVATED]),
        "compute_audience_sizes": ("compute_audience_sizes.py", "run.py", [own("score_users"), archive]),
    }


def chain(fmt):
    """Every node that does not depend on the request, in an order that runs."""
    ingests = ["ingest_matching_info"] if fmt < 2 else ["ingest_audiences", "ingest_matching"]
    return ["ingest_demographics", "ingest_segments", "ingest_embeddings", *ingests, "compute_relevant_users",
            "overlap_basic", "consentless_overlap_insights", "score_users", "create_activated_audiences",
            "modelled_audience_insights", "compute_audience_sizes"]


NODES = node_table(0)
CHAIN = chain(0)


class Room(NodeRoom):
    """A lookalike room of a format: its node table and its package archive as a leaf."""

    def __init__(self, root, fmt=0):
        super().__init__(root, SCRIPTS, node_table(fmt))
        self.format = fmt
        archive = root / "leaves" / archive_mount(fmt)[0]
        archive.parent.mkdir(parents=True, exist_ok=True)
        archive.write_bytes(archive_bytes(ARCHIVE_NAMES[fmt]))
        self.sources["pv_media_dcr"] = archive

    def script_text(self, script):
        return script_text(self.format, script)

    def audiences(self, rows):
        """The audiences data set as its validation node hands it on."""
        validated = self.root / "leaves" / "audiences_validation"
        validated.mkdir(exist_ok=True)
        (validated / "dataset.csv").write_text("".join(",".join(row) + "\n" for row in rows))
        self.sources["audiences_validation"] = validated


# --- fixture room -------------------------------------------------------------
#
# 1000 publisher users p0000..p0999; p0000..p0899 have the matching ids
# m0000..m0899. Everyone but p0950..p0999 has segments: "fashion" for
# p0000..p0299 (the "shoes" overlap) and p0400..p0599 (their lookalikes),
# "sports" for the even users. Everyone has an embedding of scope "web", near
# one direction for the fashion users and near another for the rest.
# Advertiser audiences: "shoes" holds m0000..m0299 and 40 ids the publisher
# lacks; a type whose name is SQL holds m0300..m0319; "cars" matches nobody.

SQL_TYPE = "x'); DROP TABLE overlap; --"
FASHION = [i for i in range(1000) if i < 300 or 400 <= i < 600]
LOOKALIKES = {f"p{i:04d}" for i in range(400, 600)}


def user(i):
    return f"p{i:04d}"


def fill_room(room, demographics=True, embeddings=True):
    room.table("matching", [[user(i), f"m{i:04d}"] for i in range(900)])
    rows = [[f"m{i:04d}", "shoes"] for i in range(300)] + [[f"x{i:03d}", "shoes"] for i in range(40)]
    # Quoted for the CSV file; the type itself has no double quotes.
    rows += [[f"m{i:04d}", f'"{SQL_TYPE}"'] for i in range(300, 320)]
    rows += [[f"y{i:03d}", "cars"] for i in range(10)]
    room.audiences(rows)
    segments = [[user(i), "fashion"] for i in FASHION]
    segments += [[user(i), "sports"] for i in range(0, 950, 2)]
    room.table("segments", segments)
    if demographics:
        room.table("demographics", [[user(i), "18-24" if i % 2 else "25-34", ["f", "m", ""][i % 3]]
                                    for i in range(1000)])
    if embeddings:
        rng = np.random.default_rng(7)
        fashion = set(FASHION)
        vectors = []
        for i in range(1000):
            centre = np.array([1.0, 0.1, 0.0]) if i in fashion else np.array([0.0, 1.0, 0.3])
            vectors.append([user(i), "web"] + [f"{v:.5f}" for v in centre + rng.normal(0, 0.05, 3)])
        room.table("embeddings", vectors)


def activate(room, entries, manifest_hash="ab" * 32):
    room.leaf("activated_audiences.json",
              json.dumps({"advertiser_manifest_hash": manifest_hash, "activated_audiences": entries}))


def request(room, audience_type, reach):
    # As the request compiler writes it: the reach as a 32-bit float.
    room.leaf("requested_audience.json", json.dumps({"audienceType": audience_type, "reach": float(reach)}))


ACTIVATIONS = [
    {"audience_type": "shoes", "reach": 10, "is_published": True},
    {"audience_type": "shoes", "reach": 20, "is_published": False},
    {"audience_type": SQL_TYPE, "reach": 10, "is_published": True},
    {"audience_type": "cars", "reach": 5, "is_published": True},
    # The same pair again, and an entry that does not say whether it is published.
    {"audience_type": "shoes", "reach": 10.0, "is_published": True},
    {"audience_type": "shoes", "reach": 30},
]


@pytest.fixture(scope="module")
def room(tmp_path_factory):
    """A room run through every node that does not depend on the request."""
    room = Room(tmp_path_factory.mktemp("room"))
    fill_room(room)
    activate(room, ACTIVATIONS)
    for node in CHAIN:
        room.run(node)
    return room


# --- the chain ----------------------------------------------------------------


def test_overlap_counts_relevant_matched_users_rounded_down(room):
    assert room.json("overlap_basic", "overlap.json") == {"audience_types": [
        {"audience_type": "cars", "advertiser_size": 0, "overlap_size": 0},
        {"audience_type": "shoes", "advertiser_size": 300, "overlap_size": 300},
        {"audience_type": SQL_TYPE, "advertiser_size": 0, "overlap_size": 0},
    ]}
    with sqlite3.connect(room.output("overlap_basic") / "overlap.db") as db:
        kept = db.execute("SELECT audience_type, COUNT(*) FROM overlap GROUP BY audience_type").fetchall()
    assert sorted(kept) == [("shoes", 300), (SQL_TYPE, 20)]


def test_working_databases_are_not_left_in_the_outputs(room):
    assert room.outputs("consentless_overlap_insights") == ["segments.json"]
    assert room.outputs("modelled_audience_insights") == ["segments.json"]
    assert room.outputs("score_users") == ["model_evaluation.json", "scores.db"]


def aggregation(audience, attribute):
    (found,) = [a for a in audience["aggregations"] if a["id"] == attribute]
    return found


def test_consentless_insights_compare_the_overlap_with_the_matchable_users(room):
    audiences = room.json("consentless_overlap_insights", "segments.json")["audiences"]
    assert [(a["audience_type"], a["reach"]) for a in audiences] == [("cars", None), ("shoes", None), (SQL_TYPE, None)]
    shoes = audiences[1]
    assert [a["id"] for a in shoes["aggregations"]] == ["segment", "age", "gender"]
    segment = aggregation(shoes, "segment")
    assert segment["columns"] == ["segment", "affinity_ratio", "share_in_overlap", "share_in_addressable_audience",
                                  "addressable_audience_size", "count_users_overlap"]
    assert segment["aggregation"] == [{"column": "segment", "possible_values": ["fashion", "sports"]}]
    assert segment["audience_type"] == "shoes"
    # The addressable users are the 900 relevant users with a matching id.
    # fashion: 300 of 300 in the overlap, 500 of 900 addressable; sports: 150
    # of 300 (published as 100), 450 of 900 (published as 400).
    assert segment["rows"] == [["fashion", 1.8, 1.0, 0.556, 500, 300], ["sports", 0.75, 0.333, 0.444, 400, 100]]
    # Null genders are dropped; 100 users each of "f" and "m".
    assert [row[0] for row in aggregation(shoes, "gender")["rows"]] == ["f", "m"]
    # Overlaps below the published minimum show no rows, only the possible values.
    for small in (audiences[0], audiences[2]):
        assert all(a["rows"] == [] for a in small["aggregations"])
        assert aggregation(small, "segment")["aggregation"][0]["possible_values"] == ["fashion", "sports"]


def test_lookalike_lists_hold_the_nearest_candidates(room):
    listed = room.json("create_activated_audiences", "activated_audience_users.json")
    assert listed == {"activated_audiences": [
        {"audience_type": "shoes", "reach": 10, "users_file": "users_001.csv"},
        {"audience_type": "shoes", "reach": 20, "users_file": "users_002.csv"},
        {"audience_type": SQL_TYPE, "reach": 10, "users_file": "users_003.csv"},
        {"audience_type": "cars", "reach": 5, "users_file": "users_004.csv"},
        {"audience_type": "shoes", "reach": 30, "users_file": "users_005.csv"},
    ]}
    # 700 candidates: every relevant user outside the 300 seed users.
    ten, twenty, thirty = (room.lines("create_activated_audiences", f"users_00{n}.csv") for n in (1, 2, 5))
    assert (len(ten), len(twenty), len(thirty)) == (70, 140, 210)
    assert twenty[:70] == ten and set(twenty) <= LOOKALIKES and len(set(thirty) & LOOKALIKES) == 200
    assert len(room.lines("create_activated_audiences", "users_003.csv")) == 98  # 10% of 980, rounded up
    assert room.lines("create_activated_audiences", "users_004.csv") == []  # not scored


def test_modelled_insights_describe_every_created_audience(room):
    audiences = room.json("modelled_audience_insights", "segments.json")["audiences"]
    assert [(a["audience_type"], a["reach"]) for a in audiences] == [
        ("shoes", 10), ("shoes", 20), (SQL_TYPE, 10), ("cars", 5), ("shoes", 30)]
    # 140 lookalikes, all "fashion" (published as 100 of 100), against the
    # 1000 relevant users, 500 of them "fashion".
    assert aggregation(audiences[1], "segment")["rows"][0] == ["fashion", 2.0, 1.0, 0.5, 500, 100]
    # 70 users round down to 0: nothing is published.
    assert all(a["rows"] == [] for a in audiences[0]["aggregations"])


def test_audience_sizes_at_every_whole_reach_level(room):
    sizes = room.json("compute_audience_sizes", "audience_sizes.json")["audience_sizes"]
    assert [s["audience_type"] for s in sizes] == ["shoes", SQL_TYPE]
    assert sizes[0]["audience_sizes"] == [{"reach": r, "size": 7 * r} for r in range(1, 31)]
    assert sizes[1]["audience_sizes"][:3] == [{"reach": 1, "size": 10}, {"reach": 2, "size": 20},
                                              {"reach": 3, "size": 30}]


@pytest.mark.parametrize(
    "audience_type, reach, users_file",
    [("shoes", 10, "users_001.csv"), (SQL_TYPE, 10, "users_003.csv"), ("cars", 5, "users_004.csv")],
)
def test_lookalike_audience_serves_published_pairs(room, audience_type, reach, users_file):
    activate(room, ACTIVATIONS)
    request(room, audience_type, reach)
    room.run("get_lookalike_audience")
    assert (room.output("get_lookalike_audience") / "audience_users.csv").read_bytes() == (
        room.output("create_activated_audiences") / users_file).read_bytes()


@pytest.mark.parametrize(
    "audience_type, reach",
    [
        ("shoes", 20),  # activated, not published
        ("shoes", 15),  # another reach of a published type
        ("shoes", 30),  # activated without "is_published"
        ("cars", 10),
        ("unknown", 10),
    ],
)
def test_lookalike_audience_refuses_unpublished_pairs(room, audience_type, reach):
    activate(room, ACTIVATIONS)
    request(room, audience_type, reach)
    room.fails("get_lookalike_audience", "The requested (audience, reach) is not in the list of published audiences")
    assert room.outputs("get_lookalike_audience") == []


def test_lookalike_audience_refuses_a_published_pair_without_its_file(room):
    created = room.output("create_activated_audiences")
    kept = created / "users_001.csv"
    saved = kept.read_bytes()
    kept.unlink()
    try:
        request(room, "shoes", 10)
        path = room.input("get_lookalike_audience") / "create_activated_audiences" / "users_001.csv"
        room.fails("get_lookalike_audience", f"No file '{path}' containing the requested audience users")
    finally:
        kept.write_bytes(saved)


def test_lookalike_audience_without_activations_publishes_nothing(room):
    room.leaf("activated_audiences.json", "")
    try:
        request(room, "shoes", 10)
        room.fails("get_lookalike_audience",
                   "The requested (audience, reach) is not in the list of published audiences")
    finally:
        activate(room, ACTIVATIONS)


def test_modelled_insights_view_keeps_the_published_pairs_in_order(room):
    activate(room, ACTIVATIONS)
    room.run("modelled_audience_insights_view")
    view = room.json("modelled_audience_insights_view", "segments.json")["audiences"]
    full = room.json("modelled_audience_insights", "segments.json")["audiences"]
    assert view == [full[0], full[2], full[3]]


# --- single scripts on their own fixtures -------------------------------------


@pytest.mark.parametrize("demographics_text", [None, ""])
def test_rooms_without_the_optional_data_sets(tmp_path, demographics_text):
    room = Room(tmp_path)
    fill_room(room, demographics=False, embeddings=False)
    if demographics_text is not None:
        room.leaf("demographics", demographics_text)
        room.leaf("embeddings", demographics_text)
    activate(room, ACTIVATIONS)
    for node in CHAIN:
        room.run(node)
    for node in ("ingest_demographics", "ingest_embeddings"):
        assert room.outputs(node) == []
    shoes = room.json("consentless_overlap_insights", "segments.json")["audiences"][1]
    assert [a["id"] for a in shoes["aggregations"]] == ["segment"]
    # Segments alone: only users with segments are relevant (the 200
    # lookalikes and 225 "sports" users are the candidates), and the segments
    # still tell the lookalikes apart.
    users = room.lines("create_activated_audiences", "users_001.csv")
    assert len(users) == 43 and set(users) <= LOOKALIKES
    modelled = room.json("modelled_audience_insights", "segments.json")["audiences"]
    assert [a["id"] for a in modelled[1]["aggregations"]] == ["segment"]


VIEW_CASES = [
    # absent and zero-byte files show nothing
    (None, {"advertiser_manifest_hash": None, "activated_audiences": []},
     {"advertiser_manifest_hash": None, "activated_audiences": []}),
    ("", {"advertiser_manifest_hash": None, "activated_audiences": []},
     {"advertiser_manifest_hash": None, "activated_audiences": []}),
    ('{"activated_audiences": null}', {"advertiser_manifest_hash": None, "activated_audiences": []},
     {"advertiser_manifest_hash": None, "activated_audiences": []}),
    (json.dumps({"advertiser_manifest_hash": "h", "activated_audiences": ACTIVATIONS}),
     {"advertiser_manifest_hash": "h", "activated_audiences": ACTIVATIONS},
     {"advertiser_manifest_hash": "h", "activated_audiences": [ACTIVATIONS[i] for i in (0, 2, 3, 4)]}),
]


@pytest.mark.parametrize("text, every, published", VIEW_CASES)
def test_activated_audience_views(tmp_path, text, every, published):
    room = Room(tmp_path)
    if text is not None:
        room.leaf("activated_audiences.json", text)
    room.run("view_activated_audiences")
    room.run("view_published_activated_audiences")
    assert room.json("view_activated_audiences", "activated_audiences.json") == every
    assert room.json("view_published_activated_audiences", "activated_audiences.json") == published


@pytest.mark.parametrize("text", [None, ""])
def test_modelled_insights_view_without_activations_is_empty(tmp_path, text):
    room = Room(tmp_path)
    insights = room.output("modelled_audience_insights")
    insights.mkdir(parents=True)
    (insights / "segments.json").write_text(json.dumps({"audiences": [
        {"audience_type": "shoes", "reach": 10, "aggregations": []}]}))
    if text is not None:
        room.leaf("activated_audiences.json", text)
    room.run("modelled_audience_insights_view")
    assert room.json("modelled_audience_insights_view", "segments.json") == {"audiences": []}


def test_malformed_activations_fail_the_lists(tmp_path):
    room = Room(tmp_path)
    fill_room(room)
    for node in CHAIN[:6] + ["score_users"]:
        room.run(node)
    activate(room, [{"audience_type": "shoes", "reach": 0, "is_published": True}])
    room.fails("create_activated_audiences",
               "The reach of an activated audience must be a number above 0 and at most 100")


# --- package functions ----------------------------------------------------------


@pytest.fixture(scope="module")
def pv(tmp_path_factory):
    """The unpacked package, imported under a name of its own (the media insights tests hold pv_media_dcr)."""
    root = tmp_path_factory.mktemp("package")
    extract(ARCHIVE_NAME, root)
    if str(STUBS) not in sys.path:
        sys.path.insert(0, str(STUBS))
    package = root / "pv_media_dcr-0.1.0" / "pv_media_dcr"
    spec = importlib.util.spec_from_file_location(
        "lookalike_pv_media_dcr", package / "__init__.py", submodule_search_locations=[str(package)])
    module = importlib.util.module_from_spec(spec)
    sys.modules[spec.name] = module
    dont_write = sys.dont_write_bytecode
    sys.dont_write_bytecode = True
    try:
        spec.loader.exec_module(module)
    finally:
        sys.dont_write_bytecode = dont_write
    yield module
    for name in [n for n in sys.modules if n == spec.name or n.startswith(spec.name + ".")]:
        del sys.modules[name]


@pytest.mark.parametrize(
    "text, message",
    [
        ("[1]", '"activated_audiences" must be a list of objects'),
        ('{"activated_audiences": [{"reach": 10}]}', 'Every activated audience needs an "audience_type" text'),
        ('{"activated_audiences": [{"audience_type": "a", "reach": 100.5}]}',
         "The reach of an activated audience must be a number above 0 and at most 100"),
        ('{"activated_audiences": [{"audience_type": "a", "reach": "10"}]}',
         "The reach of an activated audience must be a number above 0 and at most 100"),
        ('{"activated_audiences": [{"audience_type": "a", "reach": true}]}',
         "The reach of an activated audience must be a number above 0 and at most 100"),
        ('{"activated_audiences": [{"audience_type": "a"}]}',
         "The reach of an activated audience must be a number above 0 and at most 100"),
        ("{", "The activated audiences file is not valid JSON"),
    ],
)
def test_activated_audiences_are_checked(pv, tmp_path, text, message):
    path = tmp_path / "activated_audiences.json"
    path.write_text(text)
    with pytest.raises(pv.MediaDcrError, match="^" + message + "$"):
        pv.lookalike.read_activated_audiences(str(path))


def test_created_audience_list_names_no_other_file(pv, tmp_path):
    (tmp_path / "activated_audience_users.json").write_text(json.dumps({"activated_audiences": [
        {"audience_type": "a", "reach": 10, "users_file": "../activated_audiences.json"}]}))
    with pytest.raises(pv.MediaDcrError, match="^The created audiences list is damaged$"):
        pv.prepare_advertiser_data_for_created_audiences(
            db_path=str(tmp_path / "db.db"), output_dir=str(tmp_path), created_audiences_dir=str(tmp_path),
            created_audiences_config_path=str(tmp_path / "activated_audience_users.json"))


@pytest.mark.parametrize(
    "audiences, matching, message",
    [
        ("m1,a\n,b\n", "u1,m1\n", "Row 2 of the audiences table lacks a required value"),
        ("m1,a\n", "u1\n", "The matching table has 1 columns, expected 2"),
        ("m1,a\n", "u1,\n", "Row 1 of the matching table lacks a required value"),
    ],
)
def test_matching_info_refuses_malformed_tables(pv, tmp_path, audiences, matching, message):
    (tmp_path / "audiences.csv").write_text(audiences)
    (tmp_path / "matching.csv").write_text(matching)
    with pytest.raises(pv.MediaDcrError, match=f"^{message}$"):
        pv.ingest_matching_info(output_dir=str(tmp_path), audiences_csv_path=str(tmp_path / "audiences.csv"),
                                matching_csv_path=str(tmp_path / "matching.csv"))


@pytest.mark.parametrize("count, step, published", [(199, 100, 100), (99, 100, 0), (300, 100, 300), (7, None, 7)])
def test_counts_are_rounded_down(pv, count, step, published):
    assert pv.util.round_down(count, step) == published


def test_insights_can_be_written_as_csv(pv, tmp_path):
    db = sqlite3.connect(tmp_path / "segments.db")
    db.execute("CREATE TABLE segments (user_id TEXT, segment TEXT)")
    db.executemany("INSERT INTO segments VALUES (?, ?)", [(f"u{i}", "s") for i in range(4)])
    db.commit()
    pv.compute_relevant_users(db_path=str(tmp_path / "relevant.db"), output_dir=str(tmp_path),
                              segments_path=str(tmp_path / "segments.db"), embeddings_path=None)
    work = sqlite3.connect(tmp_path / "db.db")
    work.execute("CREATE TABLE audiences (position INTEGER PRIMARY KEY, audience_type TEXT, reach)")
    work.execute("CREATE TABLE audience_users (position INTEGER, user_id TEXT)")
    work.execute("INSERT INTO audiences VALUES (1, 'a', 2.5)")
    work.executemany("INSERT INTO audience_users VALUES (1, ?)", [("u0",), ("u1",)])
    work.commit()
    pv.compute_data_insights(
        db_path=str(tmp_path / "db.db"), output_dir=str(tmp_path / "out"), segments_path=str(tmp_path / "segments.db"),
        relevant_users_path=str(tmp_path / "relevant.db"), round_counts_to=None, round_floats_to=2,
        min_postmatch_postround_segment_size=1, drop_na_segments=True, store_results_as_csv=True)
    assert (tmp_path / "out" / "segments.csv").read_text() == (
        "audience_type,reach,aggregation,value,affinity_ratio,share_in_overlap,share_in_addressable_audience,"
        "addressable_audience_size,count_users_overlap\n"
        "a,2.5,segment,s,1.0,1.0,1.0,4,2\n")


def test_archive_holds_the_package_under_its_versioned_top_directory(tmp_path):
    path = tmp_path / "a.tar.gz"
    path.write_bytes(archive_bytes(ARCHIVE_NAME))
    with tarfile.open(path) as tar:
        members = tar.getmembers()
    assert all(m.name.startswith("pv_media_dcr-0.1.0/pv_media_dcr/") and m.mtime == 0 and m.uid == 0
               for m in members)
    assert "pv_media_dcr-0.1.0/pv_media_dcr/__init__.py" in [m.name for m in members]
