# Runs only Python programs on fixtures (no call into the module).
"""The node scripts of format v3 lookalike rooms of compute v1 to v3, run as
real processes in node order on the fixture room of the v0 script tests (see
there), against the archive the build embeds and the parvel_util stand-in.

Compute v1 and v2 carry the same scripts and archive; v3 replaces the two
insights scripts (noise in place of rounding) and its archive. Every script
reads the room configuration "lm_dcr_config.json", mounted as a file."""
import json
import subprocess
from pathlib import Path

import pytest

from node_room import PYTHON, NodeRoom, own
from support_archives import SOURCE_DIR, archive_bytes
from test_lookalike_media_v0_scripts import (
    ACTIVATIONS, LOOKALIKES, SQL_TYPE, activate, aggregation, fill_room, request)

TEMPLATES = Path(SOURCE_DIR) / "tamric" / "templates" / "lookalike_media" / "v3" / "compute"
REPLACED_IN_V3 = ("consentless_overlap_insights.py", "modelled_audience_insights.py")
ARCHIVE_NAMES = {1: "lookalike_media_v3_compute_v1", 2: "lookalike_media_v3_compute_v1",
                 3: "lookalike_media_v3_compute_v3"}
ARCHIVE = ("pv_media_dcr.tar.gz", "pv_media_dcr")
CONFIG = own("lm_dcr_config.json")
ACTIVATED = own("activated_audiences.json")
NO_EVALUATION = {"modelEvaluation": None, "enableDebugMode": False}
EVALUATION = {"modelEvaluation": {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["ROC_CURVE", "JACCARD"]},
              "enableDebugMode": False}


def script_text(version, script):
    """A script as rooms of the compute version carry it."""
    folder = "v3" if version == 3 and script in REPLACED_IN_V3 else "v1"
    return (TEMPLATES / folder / script).read_text()


def run(name, mounts, mounted_as="run.py"):
    return (name + ".py", mounted_as, mounts)


# Node name -> (script file, mounted as, further mounts in order), as the
# compiled graph wires them (the rooms test compares the two).
NODES = {
    "ingest_demographics": run("ingest_demographics", [own("demographics"), ARCHIVE, CONFIG], "ingest.py"),
    "ingest_segments": run("ingest_segments", [own("segments"), ARCHIVE, CONFIG], "ingest.py"),
    "ingest_embeddings": run("ingest_embeddings", [own("embeddings"), ARCHIVE, CONFIG], "ingest.py"),
    "ingest_audiences": run("ingest_audiences", [("audiences", "audiences_validation"), ARCHIVE, CONFIG],
                            "ingest.py"),
    "ingest_matching": run("ingest_matching", [own("ingest_audiences"), own("matching"), ARCHIVE, CONFIG],
                           "ingest.py"),
    "compute_relevant_users": run("compute_relevant_users",
                                  [own("ingest_embeddings"), own("ingest_segments"), ARCHIVE, CONFIG]),
    "overlap_basic": run("overlap_basic", [own("ingest_matching"), own("ingest_audiences"),
                                           own("compute_relevant_users"), ARCHIVE, CONFIG]),
    "consentless_overlap_insights": run("consentless_overlap_insights", [
        own("compute_relevant_users"), own("ingest_audiences"), own("ingest_matching"), own("ingest_demographics"),
        own("ingest_segments"), ARCHIVE, CONFIG]),
    "prepare_training_data": run("prepare_training_data", [
        own("ingest_demographics"), own("ingest_segments"), own("ingest_embeddings"), own("compute_relevant_users"),
        own("ingest_matching"), own("overlap_basic"), ARCHIVE, CONFIG]),
    "score_users": run("score_users", [own("prepare_training_data"), ARCHIVE, CONFIG]),
    "create_activated_audiences": run("create_activated_audiences",
                                      [ACTIVATED, own("score_users"), ARCHIVE, CONFIG]),
    "get_lookalike_audience": run("get_lookalike_audience", [
        ACTIVATED, own("requested_audience.json"), own("create_activated_audiences"), ARCHIVE, CONFIG]),
    "modelled_audience_insights": run("modelled_audience_insights", [
        own("create_activated_audiences"), own("ingest_segments"), own("ingest_demographics"),
        own("compute_relevant_users"), ARCHIVE, CONFIG]),
    "modelled_audience_insights_view": run("modelled_audience_insights_view",
                                           [own("modelled_audience_insights"), ACTIVATED, CONFIG]),
    "view_activated_audiences": run("view_activated_audiences", [ACTIVATED, CONFIG]),
    "view_published_activated_audiences": run("view_published_activated_audiences", [ACTIVATED, CONFIG], "view.py"),
    "compute_audience_sizes": run("compute_audience_sizes", [own("score_users"), ARCHIVE, CONFIG]),
    "retrieve_model_quality_report": run("retrieve_model_quality_report", [own("score_users"), ARCHIVE, CONFIG]),
}

# Every node that does not depend on the request, in an order that runs.
CHAIN = ["ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences", "ingest_matching",
         "compute_relevant_users", "overlap_basic", "consentless_overlap_insights", "prepare_training_data",
         "score_users", "create_activated_audiences", "modelled_audience_insights", "compute_audience_sizes",
         "retrieve_model_quality_report"]


class Room(NodeRoom):
    """A compute v1 to v3 room: its scripts, archive and configuration file."""

    def __init__(self, root, version, config=None):
        super().__init__(root, TEMPLATES / "v1", NODES)
        self.version = version
        archive = root / "leaves" / ARCHIVE[0]
        archive.write_bytes(archive_bytes(ARCHIVE_NAMES[version]))
        self.sources["pv_media_dcr"] = archive
        self.leaf("lm_dcr_config.json", json.dumps(config or NO_EVALUATION, separators=(",", ":")))

    def script_text(self, script):
        return script_text(self.version, script)

    def audiences(self, rows):
        """The audiences data set as its validation node hands it on."""
        validated = self.root / "leaves" / "audiences_validation"
        validated.mkdir(exist_ok=True)
        (validated / "dataset.csv").write_text("".join(",".join(row) + "\n" for row in rows))
        self.sources["audiences_validation"] = validated


@pytest.fixture(scope="module", params=[1, 3], ids=["v1", "v3"])
def room(request, tmp_path_factory):
    """A room with model evaluation run through every node that does not
    depend on the request."""
    room = Room(tmp_path_factory.mktemp(f"room_v{request.param}"), request.param, EVALUATION)
    fill_room(room)
    activate(room, ACTIVATIONS)
    for node in CHAIN:
        room.run(node)
    return room


# --- the texts ------------------------------------------------------------------

PREAMBLE = """import tarfile
import sys
{}import pathlib

pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open(f"/input/pv_media_dcr.tar.gz")
tar.extractall(f"/tmp/pv-media-dcr")
tar.close()
sys.path.append(f"/tmp/pv-media-dcr")

import pv_media_dcr as pv
"""
CALL_FRAME = """from parvel_util.error import catch_safe_error

CONFIG_PATH = "/input/lm_dcr_config.json"


if __name__ == '__main__':
    with catch_safe_error():
        pv.init_from_path(CONFIG_PATH)
"""


def test_every_script_compiles(tmp_path):
    files = sorted(TEMPLATES.glob("v*/*.py"))
    assert len(files) == 20
    for path in files:
        done = subprocess.run([PYTHON, "-m", "py_compile", str(path)], capture_output=True, text=True,
                              env={"PYTHONPYCACHEPREFIX": str(tmp_path)})
        assert done.returncode == 0, (path, done.stderr)


def test_template_folders_hold_one_script_per_node_and_v3_only_the_insights():
    assert sorted(p.name for p in (TEMPLATES / "v1").iterdir()) == sorted(s for s, _, _ in NODES.values())
    assert sorted(p.name for p in (TEMPLATES / "v3").iterdir()) == sorted(REPLACED_IN_V3)


@pytest.mark.parametrize("script", ["ingest_matching.py", "ingest_segments.py", "ingest_audiences.py",
                                    "retrieve_model_quality_report.py", "compute_audience_sizes.py"])
def test_short_scripts_are_the_preamble_the_call_frame_and_one_call(script):
    text = script_text(1, script)
    assert PREAMBLE.format("") + CALL_FRAME in text
    assert text.endswith("        )\n")


def test_package_scripts_unpack_the_package_first():
    # Scripts add imports before the preamble or between sys and pathlib.
    unpacking = "import pathlib\n" + PREAMBLE.format("").split("import pathlib\n", 1)[1]
    for name, (script, _, mounts) in NODES.items():
        text = script_text(3, script)
        if ARCHIVE not in mounts:
            assert "pv_media_dcr" not in text, name
            continue
        assert "import tarfile\nimport sys\n" in text, name
        assert unpacking in text, name
        assert "\nfrom parvel_util.error import catch_safe_error\n" in text, name
        assert 'CONFIG_PATH = "/input/lm_dcr_config.json"\n' in text, name


# --- the chain ------------------------------------------------------------------


def test_working_databases_are_not_left_in_the_outputs(room):
    assert room.outputs("consentless_overlap_insights") == ["segments.json"]
    assert room.outputs("modelled_audience_insights") == ["segments.json"]
    assert "db.db" not in room.outputs("prepare_training_data")


def test_consentless_insights_describe_the_advertiser_audiences(room):
    audiences = room.json("consentless_overlap_insights", "segments.json")["audiences"]
    assert [(a["audience_type"], a["reach"]) for a in audiences] == [("cars", None), ("shoes", None), (SQL_TYPE, None)]
    rows = aggregation(audiences[1], "segment")["rows"]
    assert [row[0] for row in rows] == ["fashion", "sports"]
    if room.version == 1:
        # Counts rounded down to a multiple of 100.
        assert rows == [["fashion", 1.8, 1.0, 0.556, 500, 300], ["sports", 0.75, 0.333, 0.444, 400, 100]]
    else:
        assert rows != [["fashion", 1.8, 1.0, 0.556, 500, 300], ["sports", 0.75, 0.333, 0.444, 400, 100]]
        assert all(row[4] >= 100 and row[5] >= 100 for row in rows)


def test_lookalike_lists_and_sizes(room):
    ten = room.lines("create_activated_audiences", "users_001.csv")
    assert len(ten) == 70 and set(ten) <= LOOKALIKES
    sizes = room.json("compute_audience_sizes", "audience_sizes.json")["audience_sizes"]
    assert sizes[0] == {"audience_type": "shoes", "audience_sizes": [{"reach": r, "size": 7 * r} for r in range(1, 31)]}


def test_model_quality_report_per_scored_type(room):
    report = room.json("retrieve_model_quality_report", "model_quality_report.json")["model_quality"]
    assert [entry["audience_type"] for entry in report] == ["shoes", SQL_TYPE]
    assert sorted(report[0]["postScopeMerge"]) == ["JACCARD", "ROC_CURVE"]


def test_a_published_pair_is_served(room):
    activate(room, ACTIVATIONS)
    request(room, SQL_TYPE, 10)
    room.run("get_lookalike_audience")
    assert room.outputs("get_lookalike_audience") == ["audience_users.csv"]
    assert (room.output("get_lookalike_audience") / "audience_users.csv").read_bytes() == (
        room.output("create_activated_audiences") / "users_003.csv").read_bytes()


@pytest.mark.parametrize("activation", [ACTIVATIONS, None, ""], ids=["unpublished", "no file", "empty file"])
def test_a_pair_not_published_is_refused(room, activation):
    if activation is None:
        (room.root / "leaves" / "activated_audiences.json").unlink()
    elif activation == "":
        room.leaf("activated_audiences.json", "")
    else:
        activate(room, activation)
    try:
        request(room, "shoes", 20)
        room.fails("get_lookalike_audience",
                   "The requested (audience, reach) is not in the list of published audiences")
        assert room.outputs("get_lookalike_audience") == []
    finally:
        activate(room, ACTIVATIONS)


def test_a_published_pair_without_its_list_is_refused(room):
    # Published after the lists were made: no list names the pair.
    activate(room, ACTIVATIONS + [{"audience_type": "shoes", "reach": 40, "is_published": True}])
    try:
        request(room, "shoes", 40)
        room.fails("get_lookalike_audience", "No file 'None' containing the requested audience users")
        # Listed, but its file is gone.
        created = room.output("create_activated_audiences") / "users_001.csv"
        saved = created.read_bytes()
        created.unlink()
        try:
            request(room, "shoes", 10)
            path = room.input("get_lookalike_audience") / "create_activated_audiences" / "users_001.csv"
            room.fails("get_lookalike_audience", f"No file '{path}' containing the requested audience users")
        finally:
            created.write_bytes(saved)
    finally:
        activate(room, ACTIVATIONS)


def test_the_publisher_sees_the_insights_of_published_audiences_only(room):
    activate(room, ACTIVATIONS)
    room.run("modelled_audience_insights_view")
    everything = room.json("modelled_audience_insights", "segments.json")["audiences"]
    shown = room.json("modelled_audience_insights_view", "segments.json")["audiences"]
    assert [(a["audience_type"], a["reach"]) for a in shown] == [("shoes", 10), (SQL_TYPE, 10), ("cars", 5)]
    assert shown == [a for a in everything if (a["audience_type"], a["reach"]) in {
        ("shoes", 10), (SQL_TYPE, 10), ("cars", 5)}]


def test_the_activation_views(room):
    activate(room, ACTIVATIONS, manifest_hash="cd" * 32)
    room.run("view_activated_audiences")
    room.run("view_published_activated_audiences")
    assert room.json("view_activated_audiences", "activated_audiences.json") == {
        "advertiser_manifest_hash": "cd" * 32, "activated_audiences": ACTIVATIONS}
    assert room.json("view_published_activated_audiences", "activated_audiences.json") == {
        "advertiser_manifest_hash": "cd" * 32,
        "activated_audiences": [a for a in ACTIVATIONS if a.get("is_published")]}
    activate(room, ACTIVATIONS)


@pytest.mark.parametrize("activation", [None, ""], ids=["no file", "empty file"])
def test_the_views_of_no_activation(room, activation):
    if activation is None:
        (room.root / "leaves" / "activated_audiences.json").unlink()
    else:
        room.leaf("activated_audiences.json", activation)
    try:
        for node in ("view_activated_audiences", "view_published_activated_audiences"):
            room.run(node)
            assert (room.output(node) / "activated_audiences.json").read_text() == \
                '{"advertiser_manifest_hash": null, "activated_audiences": []}'
        room.run("modelled_audience_insights_view")
        assert (room.output("modelled_audience_insights_view") / "segments.json").read_text() == '{"audiences": []}'
    finally:
        activate(room, ACTIVATIONS)


def test_a_room_without_the_optional_data_sets(tmp_path):
    room = Room(tmp_path, 2)
    fill_room(room, demographics=False, embeddings=False)
    room.leaf("demographics", "")
    activate(room, ACTIVATIONS)
    for node in CHAIN[:-1]:
        room.run(node)
    assert room.outputs("ingest_demographics") == []
    assert room.outputs("ingest_embeddings") == []
    request(room, "shoes", 10)
    room.run("get_lookalike_audience")
    assert room.lines("get_lookalike_audience", "audience_users.csv") == \
        room.lines("create_activated_audiences", "users_001.csv")
    # Without an evaluation configured there is no report.
    done = room.run("retrieve_model_quality_report", check=False)
    assert done.returncode == 1
