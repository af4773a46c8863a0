# Runs only Python programs on fixtures (no call into the module).
"""The node scripts of v2 to v7 AB media rooms run on a room whose data sets
come, as in those rooms, from validation nodes: "dataset.parquet" (one file,
or a folder of parts for the segments) with the layouts' column names and a
"validation-report.json" beside it. The same data as the v0/v1 room of
test_ab_media_scripts gives the same audiences, lists and estimates.

Every test runs twice: with the v2 scripts (v2 to v6 rooms) and the package
of those rooms, and with the v7 scripts and the package that v7 rooms share
with data labs v11 and v12 (archive data_lab_v11)."""
import glob
import json
import shutil

import ab_media_v2_script_table as v2_table
import pytest
from ab_media_room import room_datasets
from ab_media_script_runner import ScriptRoom, config_text
from support_archives import archive_bytes

LAYOUTS = {
    "matching": (["user_id", "matching_id"], {"user_id", "matching_id"}),
    "segments": (["user_id", "segment"], {"user_id", "segment"}),
    "demographics": (["user_id", "age", "gender"], {"user_id"}),
}
PASSED = {"version": "v0", "report": {"outcome": "PASSED"}}


def write_validated(folder, header, rows, parts=1, report=PASSED):
    """A validation node's output: the table (in `parts` part files when more than one), its report."""
    folder.mkdir(parents=True, exist_ok=True)
    text = lambda chunk: "".join(line + "\n" for line in [",".join(header)] + chunk)  # noqa: E731
    if parts == 1:
        (folder / "dataset.parquet").write_text(text(rows))
    else:
        (folder / "dataset.parquet").mkdir()
        (folder / "dataset.parquet" / "_SUCCESS").write_text("")
        for i in range(parts):
            (folder / "dataset.parquet" / f"part-{i:05d}.parquet").write_text(text(rows[i::parts]))
    (folder / "types").write_text("[]")
    (folder / "validation-report.json").write_text(json.dumps(report))


def validated_datasets(leaves):
    """The v0 room's data sets as validation (dropping invalid rows) leaves them."""
    raw = leaves / "raw"
    room_datasets(raw)
    for table, (columns, required) in LAYOUTS.items():
        rows, seen = [], set()
        for line in (raw / table).read_text().splitlines():
            cells = line.split(",")
            if any(not cells[columns.index(c)] for c in required) or line in seen:
                continue
            seen.add(line)
            rows.append(line)
        write_validated(leaves / f"{table}_validation", columns, rows, parts=2 if table == "segments" else 1)
    header, *rows = (raw / "audiences" / "dataset.parquet").read_text().splitlines()
    write_validated(leaves / "audiences_validation", header.split(","), list(dict.fromkeys(rows)))
    return raw / "embeddings"


# The script table and the package archive of each version's rooms.
VERSIONS = {"v2": (v2_table, "ab_media_v2"), "v7": (v2_table.V7_SCRIPTS, "data_lab_v11")}


class Room(ScriptRoom):
    def __init__(self, root, version):
        table, archive = VERSIONS[version]
        super().__init__(root, table, archive_bytes(archive))
        self.version = version
        self.sources["embeddings"] = validated_datasets(self.leaves)
        for table in ("matching", "segments", "demographics", "audiences"):
            self.sources[f"{table}_validation"] = self.leaves / f"{table}_validation"

    def without(self, node):
        """Mounts nothing for `node` until `restore`."""
        self.sources[node] = self.root / "absent"

    def restore(self, node, *reruns):
        self.sources.pop(node, None)
        for name in ("matching", "segments", "demographics", "audiences"):
            self.sources[f"{name}_validation"] = self.leaves / f"{name}_validation"
        self.sources["embeddings"] = self.leaves / "raw" / "embeddings"
        for rerun in reruns:
            self.run(rerun)


SHOES = {"id": "overlap-shoes", "kind": "advertiser", "audience_type": "shoes"}
LAL_SHOES = {"id": "lal-shoes", "kind": "lookalike", "source_ref": "overlap-shoes", "reach": 20}
TRAVEL = {"id": "rb-travel", "kind": "rulebased", "source_ref": "ALL_PUBLISHER_USERS",
          "filters": {"boolean_op": "and",
                      "filters": [{"operator": "contains_any_of", "attribute": "segment", "values": ["travel"]}]}}
STORED_AUDIENCES = {"version": 1, "advertiser_manifest_hash": "ab" * 32, "audiences": [
    dict(SHOES, mutable={"name": "shoes", "status": "published"}),
    dict(LAL_SHOES, mutable={"name": "lal", "status": "published_as_intermediate"}),
]}


def request(target, *audiences):
    return json.dumps({"target_ref": target, "audiences": list(audiences)})


payload = request  # for the fixture, whose pytest request takes the name


def v2_texts_only(room):
    """Tests of scripts whose text v7 rooms share, over package modules both
    archives hold byte for byte, run once (on the v2 room)."""
    if room.version != "v2":
        pytest.skip("the same script and modules as in the v2 room")


def users(*numbers):
    return [f"p{i:02d}" for i in numbers]


ORDER = ["ingest_embeddings", "compute_relevant_users", "compute_overlap", "compute_overlap_statistics",
         "get_data_attributes", "compute_insights", "create_audience_user_list", "run_create_audience_user_list",
         "prepare_user_data", "score_users", "score_users_for_model_evaluation", "retrieve_model_quality_report",
         "get_lookalike_audience_statistics_id", "create_audience_user_list_lal", "run_create_audience_user_list_lal",
         "estimate_audience_size_for_advertiser", "estimate_audience_size_for_publisher",
         "estimate_audience_size_for_advertiser_lal", "estimate_audience_size_for_publisher_lal",
         "get_audience_user_list_for_publisher", "get_audience_user_list_for_advertiser",
         "get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_advertiser_lal",
         "get_audiences_for_advertiser", "get_audiences_for_publisher"]


@pytest.fixture(scope="module", params=sorted(VERSIONS))
def room(request, tmp_path_factory):
    """Every node run once in node order, "shoes" requested and its lookalike at reach 20."""
    room = Room(tmp_path_factory.mktemp("room"), request.param)
    room.leaf("audiences.json", json.dumps(STORED_AUDIENCES))
    room.leaf("generate_audience.json", payload("overlap-shoes", SHOES))
    room.leaf("lal_audience.json", payload("lal-shoes", SHOES, LAL_SHOES))
    for node in ORDER:
        room.run(node)
    return room


def test_every_node_runs_and_the_results_are_the_v0_rooms(room):
    assert sorted(ORDER) == sorted(v2_table.NODES)
    overlap = room.json("compute_overlap_statistics", "overlap_statistics.json")["audiences"]
    assert [a["audience_type"] for a in overlap] == ["boats", "cars", "shoes"]
    attributes = {a["attribute"]: a["values"] for a in room.json("get_data_attributes", "data_attributes.json")
                  ["attributes"]}
    assert attributes == {"segment": ["news", "sport", "travel"], "age": ["18-24", "25-34"], "gender": ["f", "m"]}
    assert room.json("compute_insights", "insights.metadata.json")["absolute_values_hidden"] is False
    for node in ("get_audience_user_list_for_publisher", "get_audience_user_list_for_advertiser"):
        assert (room.output(node) / "audience_users.csv").read_text().split() == users(*range(20))
    # The seed (p00..p19) and 20% of the 27 other relevant users (those with segments or embeddings).
    for node in ("get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_advertiser_lal"):
        assert room.json(node, "activated_audience.json") == {"audience_id": "lal-shoes", "num_users": 25}
    for node, target in (("estimate_audience_size_for_advertiser", "overlap-shoes"),
                         ("estimate_audience_size_for_publisher_lal", "lal-shoes")):
        assert room.json(node, "audience_size.json")["audience_id"] == target
    # The triggers write nothing.
    assert list(room.output("run_create_audience_user_list").iterdir()) == []
    assert list(room.output("run_create_audience_user_list_lal").iterdir()) == []


def test_model_evaluation_and_report_cover_four_models(room):
    report = room.json("retrieve_model_quality_report", "model_quality_report.json")["audiences"]
    assert [a["audience_type"] for a in report] == ["cars", "shoes"]
    for audience in report:
        assert [m["model_type"] for m in audience["models"]] == ["XGB", "LOGIT", "KNN", "HOWSO"]
        assert all(0.0 <= m["auc"] <= 1.0 for m in audience["models"])
    assert room.json("score_users", "scoring.metadata.json")["model_type"] == "XGB"


SEGMENTS, DEMOGRAPHICS = "/input/ingest_segments/dataset.parquet", "/input/ingest_demographics/dataset.parquet"
MATCHING, AUDIENCES = "/input/ingest_matching/dataset.parquet", "/input/ingest_audiences/dataset.parquet"
OVERLAP, RELEVANT = "/input/compute_overlap/overlap.parquet", "/input/compute_relevant_users/relevant_users.parquet"
TRAINING = "/input/prepare_user_data/training_data.parquet"


@pytest.mark.parametrize("node,inputs", [
    ("ingest_embeddings", ["/input/embeddings"]),
    ("compute_relevant_users", [MATCHING, SEGMENTS, "/input/ingest_embeddings/embeddings.parquet"]),
    ("compute_overlap", [AUDIENCES, MATCHING]),
    ("get_data_attributes", [SEGMENTS, DEMOGRAPHICS]),
    ("compute_insights", [SEGMENTS, DEMOGRAPHICS]),
    ("create_audience_user_list", [OVERLAP, SEGMENTS, DEMOGRAPHICS, RELEVANT]),
    ("create_audience_user_list_lal", [OVERLAP, SEGMENTS, DEMOGRAPHICS, RELEVANT, "/input/score_users/*.parquet"]),
    ("prepare_user_data", [RELEVANT, OVERLAP, MATCHING, "/input/ingest_embeddings/embeddings.parquet",
                           DEMOGRAPHICS, SEGMENTS]),
    ("score_users", [TRAINING, "/input/create_audience_user_list/users.parquet"]),
    ("score_users_for_model_evaluation", [TRAINING]),
    ("get_audience_user_list_for_publisher_lal", ["/input/create_audience_user_list_lal/users.parquet"]),
])
def test_spark_sessions_declare_files_that_exist(room, node, inputs):
    if room.version == "v7":
        # v7 scripts open one session and name no files.
        assert room.spark_inputs(node) == [None]
        return
    assert room.spark_inputs(node) == [inputs]
    # Each declared input is there when the node runs after the nodes it mounts.
    base = room.root / "nodes" / node / "input"
    for path in inputs:
        assert glob.glob(path.replace("/input", str(base), 1)), path


def test_the_lookalike_list_adds_the_scores_only_when_they_are_mounted(room):
    room.without("score_users")
    try:
        room.fails("create_audience_user_list_lal", "Lookalike audience with id 'lal-shoes' needs the lookalike user list")
        assert room.spark_inputs("create_audience_user_list_lal") == [
            None if room.version == "v7" else [OVERLAP, SEGMENTS, DEMOGRAPHICS, RELEVANT]]
    finally:
        room.restore("score_users", "create_audience_user_list_lal")


@pytest.mark.parametrize("content", [None, ""])
def test_ingest_embeddings_writes_nothing_without_embeddings(room, content):
    try:
        if content is None:
            room.without("embeddings")
        else:
            room.leaf("empty_embeddings", content)
            room.sources["embeddings"] = room.sources.pop("empty_embeddings")
        room.run("ingest_embeddings")
        assert list(room.output("ingest_embeddings").iterdir()) == []
    finally:
        room.restore("embeddings", "ingest_embeddings")


def test_publisher_estimates_show_sizes_that_advertiser_estimates_hide(room):
    v2_texts_only(room)
    room.leaf("config.json", config_text(hide_sizes=True))
    try:
        for node, shown in (("estimate_audience_size_for_advertiser", False),
                            ("estimate_audience_size_for_advertiser_lal", False),
                            ("estimate_audience_size_for_publisher", True),
                            ("estimate_audience_size_for_publisher_lal", True)):
            room.run(node)
            assert ("audience_size" in room.json(node, "audience_size.json")) == shown, node
    finally:
        room.leaf("config.json", config_text())


def overlap_metadata(room, counts):
    folder = room.root / "overlap_metadata"
    folder.mkdir(exist_ok=True)
    (folder / "overlap.metadata.json").write_text(json.dumps({"audiences": {
        t: {"advertiser_count": 1000, "overlap_count": c} for t, c in counts.items()}, "noise": True}))
    room.sources["compute_overlap"] = folder


# No stored list (absent, or an empty file): one default per audience type, in name order.
@pytest.mark.parametrize("stored,hide", [(None, True), ("", False)])
def test_advertiser_default_audiences_from_the_overlap(room, stored, hide):
    v2_texts_only(room)
    overlap_metadata(room, {"zeta": 250, "alpha": 120})
    room.leaf("audiences.json", stored)
    room.leaf("config.json", config_text(hide_sizes=hide))
    try:
        room.run("get_audiences_for_advertiser")
        entries = [{"id": f"overlap-{t}", "kind": "advertiser", "audience_type": t,
                    "mutable": {"name": f"All publisher users in {t}", "status": "ready"}}
                   for t in ("alpha", "zeta")]
        if not hide:
            entries[0]["audience_size"], entries[1]["audience_size"] = 100, 300
        expected = {"version": 1, "advertiser_manifest_hash": None, "segments_manifest_hash": None,
                    "embeddings_manifest_hash": None, "demographics_manifest_hash": None,
                    "matching_manifest_hash": None, "audiences": entries}
        assert (room.output("get_audiences_for_advertiser") / "audiences.json").read_text() == json.dumps(expected)
    finally:
        room.restore("compute_overlap")
        room.leaf("audiences.json", json.dumps(STORED_AUDIENCES))
        room.leaf("config.json", config_text())


def test_publisher_sees_the_published_audiences_with_every_other_member(room):
    v2_texts_only(room)
    stored = {"version": 1, "extra": {"kept": [1, 2]}, "audiences": [
        dict(TRAVEL, mutable={"name": "a", "status": "ready"}),
        dict(SHOES, mutable={"name": "b", "status": "published"}),
        dict(LAL_SHOES, mutable={"name": "c", "status": "published_as_intermediate"}),
        # Entries without a status are not published; they do not fail the list.
        dict(TRAVEL, id="rb-null", mutable=None),
        dict(TRAVEL, id="rb-absent"),
    ]}
    room.leaf("audiences.json", json.dumps(stored))
    try:
        room.run("get_audiences_for_publisher")
        assert (room.output("get_audiences_for_publisher") / "audiences.json").read_text() == json.dumps(
            dict(stored, audiences=stored["audiences"][1:3]))
        room.leaf("audiences.json", None)
        room.run("get_audiences_for_publisher")
        # The publisher's default has no matching_manifest_hash.
        assert room.json("get_audiences_for_publisher", "audiences.json") == {
            "version": 1, "advertiser_manifest_hash": None, "segments_manifest_hash": None,
            "embeddings_manifest_hash": None, "demographics_manifest_hash": None, "audiences": []}
    finally:
        room.leaf("audiences.json", json.dumps(STORED_AUDIENCES))


def test_an_absent_segments_data_set_is_no_data_set(room):
    room.without("segments_validation")
    room.leaf("generate_audience.json", request("rb-travel", TRAVEL))
    try:
        room.run("get_data_attributes")
        assert [a["attribute"] for a in room.json("get_data_attributes", "data_attributes.json")["attributes"]] == [
            "age", "gender"]
        room.run("compute_relevant_users")
        assert room.spark_inputs("compute_relevant_users") == [
            None if room.version == "v7" else [MATCHING, "/input/ingest_embeddings/embeddings.parquet"]]
        room.run("prepare_user_data")
        names = json.loads((room.output("prepare_user_data") / "training_data.json").read_text())["feature_names"]
        assert names and not any(n.startswith("segment:") for n in names)
        room.fails("compute_insights", "Computation of data insights requires segments information")
        room.fails("create_audience_user_list", "Attribute 'segment' is not available in this DCR")
    finally:
        room.leaf("generate_audience.json", request("overlap-shoes", SHOES))
        room.restore("segments_validation", "compute_relevant_users", "prepare_user_data", "get_data_attributes",
                     "compute_insights", "create_audience_user_list")


def test_requests_the_configuration_forbids_are_refused(room):
    try:
        # Without rule-based audiences a rule-based target is refused by both list computations.
        room.leaf("config.json", config_text(rule_based=False))
        room.leaf("generate_audience.json", request("rb-travel", TRAVEL))
        room.fails("create_audience_user_list",
                   "Target audience is rule-based, but rule-based audiences are not allowed in this DCR")
        room.leaf("lal_audience.json", request("rb-travel", TRAVEL))
        room.fails("create_audience_user_list_lal",
                   "Target audience is rule-based, but rule-based audiences are not allowed in this DCR")
        # Without remarketing every download refuses an advertiser target, also through a lookalike payload.
        room.leaf("config.json", config_text(remarketing=False))
        room.leaf("generate_audience.json", request("overlap-shoes", SHOES))
        room.leaf("lal_audience.json", request("overlap-shoes", SHOES))
        for node in ("get_audience_user_list_for_publisher", "get_audience_user_list_for_advertiser",
                     "get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_advertiser_lal"):
            room.fails(node, "Target audience is of type advertiser, but remarketing is not allowed in this DCR")
            assert not (room.output(node) / "audience_users.csv").exists(), node
    finally:
        room.leaf("config.json", config_text())
        room.leaf("generate_audience.json", request("overlap-shoes", SHOES))
        room.leaf("lal_audience.json", request("lal-shoes", SHOES, LAL_SHOES))


@pytest.mark.parametrize("report", [
    {"version": "v0", "report": {"outcome": "FAILED"}},
    {"version": "v0", "report": {}},
    "not a report",
])
def test_a_table_whose_validation_did_not_pass_is_refused(room, report):
    failed = room.root / "failed_matching"
    shutil.rmtree(failed, ignore_errors=True)
    shutil.copytree(room.leaves / "matching_validation", failed)
    (failed / "validation-report.json").write_text(report if isinstance(report, str) else json.dumps(report))
    room.sources["matching_validation"] = failed
    try:
        room.fails("compute_overlap", "The data set mounted as 'ingest_matching' did not pass its validation")
    finally:
        room.restore("matching_validation", "compute_overlap")
