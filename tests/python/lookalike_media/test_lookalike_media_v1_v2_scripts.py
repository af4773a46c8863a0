# Runs only Python programs on fixtures (no call into the module).
"""The node scripts of v1 and v2 lookalike media rooms and the packages 0.2.0
and 0.3.0 they unpack, run as real processes on the fixture room of the v0
script tests (see there). What differs from v0: the overlap is not rounded,
the insights leave out audiences under 150 users, and v2 ingests the
audiences and the matching data apart."""
import json
import sqlite3
import subprocess

import pytest

from node_room import PYTHON
from test_lookalike_media_v0_scripts import (
    ACTIVATIONS, LOOKALIKES, SQL_TYPE, TEMPLATES, Room, activate, aggregation, chain, fill_room, node_table,
    request, script_text)

FORMATS = [1, 2]


@pytest.fixture(scope="module", params=FORMATS, ids=["v1", "v2"])
def room(request, tmp_path_factory):
    room = Room(tmp_path_factory.mktemp(f"room_v{request.param}"), request.param)
    fill_room(room)
    activate(room, ACTIVATIONS)
    for node in chain(request.param):
        room.run(node)
    return room


@pytest.mark.parametrize("fmt", FORMATS)
def test_every_script_compiles(tmp_path, fmt):
    for name, (script, _, _) in node_table(fmt).items():
        path = tmp_path / f"v{fmt}_{script}"
        path.write_text(script_text(fmt, script))
        done = subprocess.run([PYTHON, "-m", "py_compile", str(path)], capture_output=True, text=True)
        assert done.returncode == 0, (name, done.stderr)
        assert "\u27e6" not in path.read_text()


def test_template_folders_hold_only_what_changed():
    assert sorted(p.name for p in (TEMPLATES / "v1").iterdir()) == [
        "consentless_overlap_insights.py", "modelled_audience_insights.py", "overlap_basic.py"]
    assert sorted(p.name for p in (TEMPLATES / "v2").iterdir()) == [
        "consentless_overlap_insights.py", "ingest_audiences.py", "ingest_matching.py", "overlap_basic.py",
        "score_users.py"]


def test_overlap_sizes_are_exact(room):
    assert room.json("overlap_basic", "overlap.json") == {"audience_types": [
        {"audience_type": "cars", "advertiser_size": 10, "overlap_size": 0},
        {"audience_type": "shoes", "advertiser_size": 340, "overlap_size": 300},
        {"audience_type": SQL_TYPE, "advertiser_size": 20, "overlap_size": 20},
    ]}
    with sqlite3.connect(room.output("overlap_basic") / "overlap.db") as db:
        kept = db.execute("SELECT audience_type, COUNT(*) FROM overlap GROUP BY audience_type").fetchall()
    assert sorted(kept) == [("shoes", 300), (SQL_TYPE, 20)]


def test_consentless_insights_leave_out_small_overlaps(room):
    audiences = room.json("consentless_overlap_insights", "segments.json")["audiences"]
    assert [(a["audience_type"], a["reach"]) for a in audiences] == [("cars", None), ("shoes", None), (SQL_TYPE, None)]
    # The 300 "shoes" users compare with every relevant user the publisher can
    # match (900), as in v0: the matching data keeps users outside every
    # audience too.
    assert aggregation(audiences[1], "segment")["rows"] == [
        ["fashion", 1.8, 1.0, 0.556, 500, 300], ["sports", 0.75, 0.333, 0.444, 400, 100]]
    # 20 users are below 150: no rows, but the possible values stay.
    for small in (audiences[0], audiences[2]):
        assert all(a["rows"] == [] for a in small["aggregations"])
        assert aggregation(small, "segment")["aggregation"][0]["possible_values"] == ["fashion", "sports"]
    assert room.outputs("consentless_overlap_insights") == ["segments.json"]


def test_modelled_insights_leave_out_audiences_under_150_users(room):
    audiences = room.json("modelled_audience_insights", "segments.json")["audiences"]
    assert [(a["audience_type"], a["reach"]) for a in audiences] == [
        ("shoes", 10), ("shoes", 20), (SQL_TYPE, 10), ("cars", 5), ("shoes", 30)]
    # 140 users (v0 described them) fall under the minimum; 210 do not.
    assert all(a["rows"] == [] for a in audiences[1]["aggregations"])
    assert aggregation(audiences[4], "segment")["rows"][0][0] == "fashion"


def test_lookalike_lists_sizes_and_download_as_in_v0(room):
    ten = room.lines("create_activated_audiences", "users_001.csv")
    assert len(ten) == 70 and set(ten) <= LOOKALIKES
    sizes = room.json("compute_audience_sizes", "audience_sizes.json")["audience_sizes"]
    assert sizes[0]["audience_sizes"] == [{"reach": r, "size": 7 * r} for r in range(1, 31)]
    request(room, "shoes", 10)
    room.run("get_lookalike_audience")
    assert room.lines("get_lookalike_audience", "audience_users.csv") == ten
    request(room, "shoes", 20)
    room.fails("get_lookalike_audience", "The requested (audience, reach) is not in the list of published audiences")


def test_v2_ingests_audiences_and_matching_apart(tmp_path):
    room = Room(tmp_path, 2)
    fill_room(room, demographics=False, embeddings=False)
    rows = (room.root / "leaves" / "audiences_validation" / "dataset.csv").read_text()
    # The v2 validation keeps repeated pairs; the ingest stores them once.
    (room.root / "leaves" / "audiences_validation" / "dataset.csv").write_text(rows + "m0000,shoes\n")
    room.run("ingest_audiences")
    room.run("ingest_matching")
    report = room.json("ingest_audiences", "report.json")
    assert (report["num_rows"], report["num_duplicate_rows"], report["num_unique_matching_ids"]) == (371, 1, 370)
    assert report["audiences"] == [{"audience_type": "cars", "num_matching_ids": 10},
                                   {"audience_type": "shoes", "num_matching_ids": 340},
                                   {"audience_type": SQL_TYPE, "num_matching_ids": 20}]
    assert room.outputs("ingest_audiences") == ["audiences.db", "report.json"]
    # The report node copies the file as it is.
    copied = tmp_path / "report_copy.json"
    subprocess.run(["cp", str(room.output("ingest_audiences") / "report.json"), str(copied)], check=True)
    assert json.loads(copied.read_text()) == report
    with sqlite3.connect(room.output("ingest_matching") / "matching.db") as db:
        assert db.execute("SELECT COUNT(*) FROM matching").fetchone() == (900,)
        assert db.execute("SELECT num_users FROM publisher").fetchone() == (900,)


def test_v2_matching_needs_the_audiences(tmp_path):
    room = Room(tmp_path, 2)
    room.table("matching", [["p1", "m1"]])
    room.fails("ingest_matching", "The audiences data is not available")
