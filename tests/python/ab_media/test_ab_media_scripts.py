# Runs only Python programs on fixtures (no call into the module).
"""The node scripts of AB media rooms, assembled from their templates.

The texts of v0/v1, of v2 to v6 and of v7 rooms are checked for form
(prologue, header variants, the lines in which sibling scripts differ, the
lines in which v2 bodies differ from v0's, the sizes of the v7 texts). The
v0/v1 scripts then run as real processes in node order on a small room (see
ab_media_script_runner); the v2 and v7 scripts run in test_ab_media_v2_scripts.
"""
import hashlib
import json
import py_compile
import re

import ab_media_script_table
import ab_media_v2_script_table as v2_table
import pytest
from ab_media_room import room_archive, room_datasets
from ab_media_script_runner import ScriptRoom, config_text
from ab_media_script_table import (CLOSE, NO_SAFE_ERROR_HEADER, NODES, OPEN, PROLOGUE, SAFE_ERROR_IMPORT, TEMPLATES,
                                   assemble, imports_file, mounts, prologue)

# --- the texts ----------------------------------------------------------------

HEADERS = {
    1: ["import tarfile", "import sys", "import pathlib"],
    2: ["import tarfile", "import sys", "import os", "import pathlib"],
    3: ["import os", "import tarfile", "import sys", "import pathlib"],
    4: ["import tarfile", "import sys", "import os", "import pathlib", "import json"],
    5: ["import json", "import os", "import pathlib", "import sys", "import tarfile",
        "from typing import Any, Dict, List"],
    6: ["import json", "import os", "import pathlib", "import sys", "import tarfile"],
}
UNPACK = ['', 'pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)',
          'tar = tarfile.open(f"/input/pv_media_dcr.tar.gz")', 'tar.extractall(f"/tmp/pv-media-dcr")',
          'tar.close()', 'sys.path.append(f"/tmp/pv-media-dcr")', '', 'import pv_media_dcr as pv']
SAFE_ERROR_LINE = "from parvel_util.error import catch_safe_error"


# v0/v1 rooms, v2 to v6 rooms and v7 rooms: every script of each.
TABLES = {"v0": ab_media_script_table, "v2": v2_table, "v7": v2_table.V7_SCRIPTS}
SCRIPTS = [(table, node) for table in TABLES.values() for node in sorted(table.NODES)]
SCRIPT_IDS = [f"{version}-{node}" for version, table in TABLES.items() for node in sorted(table.NODES)]


@pytest.mark.parametrize("header", sorted(HEADERS))
def test_prologue_lines_per_header(header):
    expected = HEADERS[header] + UNPACK + ([] if header == NO_SAFE_ERROR_HEADER else [SAFE_ERROR_LINE]) + [""]
    assert prologue(header) == "\n".join(expected) + "\n"


@pytest.mark.parametrize("table,node", SCRIPTS, ids=SCRIPT_IDS)
def test_script_compiles_and_has_the_text_form(table, node, tmp_path):
    text = table.assemble(node)
    assert table.assemble(node) == text
    assert text.endswith("\n") and not text.endswith("\n\n")
    assert "\r" not in text and "\t" not in text and OPEN not in text and CLOSE not in text
    assert all(line == line.rstrip() for line in text.split("\n"))
    path = tmp_path / "run.py"
    path.write_text(text)
    py_compile.compile(str(path), cfile=str(tmp_path / "run.pyc"), doraise=True)
    header = table.NODES[node]["header"]
    if header is not None:
        assert text.startswith(prologue(header))
        # Only the wrapper-less script goes without the error import.
        assert (SAFE_ERROR_LINE in text) == (header != NO_SAFE_ERROR_HEADER)
        assert ("catch_safe_error()" in text) == (header != NO_SAFE_ERROR_HEADER)


@pytest.mark.parametrize("table,node", SCRIPTS, ids=SCRIPT_IDS)
def test_every_input_a_script_names_is_mounted(table, node):
    named = set(re.findall(r'"/input/([^/"]+)', table.assemble(node)))
    assert named <= {path for path, _ in table.mounts(node)}


def test_the_templates_folder_holds_only_what_the_table_uses():
    used = {PROLOGUE, SAFE_ERROR_IMPORT} | {imports_file(h) for h in HEADERS} | {s["body"] for s in NODES.values()}
    assert {p.name for p in TEMPLATES.iterdir()} == used


def edited(text, replaced, inserted=()):
    """The text with lines replaced (None: removed) and lines put after a line, numbered from 1."""
    lines = [[line] for line in text.split("\n")]
    for number, line in replaced.items():
        lines[number - 1] = [] if line is None else [line]
    for after, new in inserted:
        lines[after - 1] = lines[after - 1] + new
    return "\n".join(line for group in lines for line in group)


LAL_DOWNLOAD_COMMENT = [
    "        # Put here as a safety measure since a user could maliciously construct LAL payloads",
    "        # that point to a remarketing audience.",
]


LAL_METADATA = '"/input/create_audience_user_list_lal/users.metadata.json"'


@pytest.mark.parametrize("node,replaced", [
    ("estimate_audience_size_for_advertiser_lal", {
        14: f'AUDIENCE_USER_LIST_METADATA_PATH = {LAL_METADATA}',
        16: 'REQUESTED_AUDIENCE_PATH = "/input/lal_audience.json"',
        23: '        requested_audience = pv.load_requested_audience(REQUESTED_AUDIENCE_PATH)'}),
    ("estimate_audience_size_for_publisher", {
        22: None,
        29: '            require_is_published=True,',
        30: '            hide_absolute_values=False,  # Not required for the publisher.'}),
    ("estimate_audience_size_for_publisher_lal", {
        14: f'AUDIENCE_USER_LIST_METADATA_PATH = {LAL_METADATA}',
        16: 'REQUESTED_AUDIENCE_PATH = "/input/lal_audience.json"',
        22: None,
        23: '        requested_audience = pv.load_requested_audience(REQUESTED_AUDIENCE_PATH)',
        29: '            require_is_published=True,',
        30: '            hide_absolute_values=False,  # Not required for the publisher.'}),
    ("get_audience_user_list_for_advertiser", {
        38: '                require_is_published=False,'}),
    ("get_audience_user_list_for_publisher_lal", {
        16: 'REQUESTED_AUDIENCE_PATH = "/input/lal_audience.json"',
        17: 'AUDIENCE_USER_LIST_PATH = "/input/create_audience_user_list_lal/users.parquet"',
        22: '        requested_audience = pv.load_requested_audience(REQUESTED_AUDIENCE_PATH)'}),
    ("get_audience_user_list_for_advertiser_lal", {
        16: 'REQUESTED_AUDIENCE_PATH = "/input/lal_audience.json"',
        17: 'AUDIENCE_USER_LIST_PATH = "/input/create_audience_user_list_lal/users.parquet"',
        22: '        requested_audience = pv.load_requested_audience(REQUESTED_AUDIENCE_PATH)',
        38: '                require_is_published=False,'}),
])
def test_sibling_scripts_differ_only_in_their_lines(node, replaced):
    download = "user_list" in node
    base = "get_audience_user_list_for_publisher" if download else "estimate_audience_size_for_advertiser"
    # The lookalike downloads carry two comment lines more, after the request is loaded.
    inserted = [(22, LAL_DOWNLOAD_COMMENT)] if download and node.endswith("_lal") else []
    assert assemble(node) == edited(assemble(base), replaced, inserted)


REMARKETING_CHECK = [
    "        if not config.enable_remarketing and requested_audience.is_target_audience_advertiser:",
    "            raise pv.MediaDcrError.from_safe(",
    '                "Target audience is of type advertiser, but remarketing is not allowed in this DCR"',
    "            )",
]


@pytest.mark.parametrize("node", ["get_audience_user_list_for_publisher", "get_audience_user_list_for_advertiser",
                                  "get_audience_user_list_for_publisher_lal",
                                  "get_audience_user_list_for_advertiser_lal"])
def test_downloads_refuse_advertiser_targets_without_remarketing_after_loading_the_request(node):
    lines = assemble(node).split("\n")
    # The configuration is kept (not discarded) and the check runs before any list is read.
    assert lines[20] == "        config = pv.load_config(CONFIG_PATH)"
    assert lines[21].startswith("        requested_audience = pv.load_requested_audience(")
    start = lines.index(REMARKETING_CHECK[0])
    assert lines[start:start + 4] == REMARKETING_CHECK
    assert start == (24 if node.endswith("_lal") else 22)
    assert lines[start + 4] == "        with pv.spark_session("


def test_trigger_has_no_prologue_and_touches_no_file():
    text = assemble("run_create_audience_user_list")
    assert all(not line or line.startswith("#") for line in text.split("\n"))
    assert NODES["run_create_audience_user_list"]["body"] == NODES["run_create_audience_user_list_lal"]["body"]


@pytest.mark.parametrize("node,features,expected", [
    ("get_audience_user_list_for_publisher_lal", [], 6),
    ("get_audience_user_list_for_publisher_lal", ["ENABLE_REMARKETING"], 7),
    ("get_audience_user_list_for_advertiser_lal", ["ENABLE_RULE_BASED_AUDIENCES"], 7),
    ("get_audience_user_list_for_advertiser", ["ENABLE_REMARKETING"], 6),
    ("prepare_user_data", [], 9),
    ("create_audience_user_list", [], 10),
    ("run_create_audience_user_list", [], 2),
])
def test_mount_counts(node, features, expected):
    assert len(mounts(node, features)) == expected


# --- v2/v3 rooms: v0's texts where the steps are v0's -------------------------

DATASET = '"/input/ingest_{0}/dataset.parquet"'
# Every line in which a v2 body differs from the v0 body of its node (numbered
# within the body): the validated tables' paths, the scoring inputs and HOWSO.
V2_BODY_EDITS = {
    "compute_relevant_users": ({2: f"SEGMENTS_DATASET_PATH = {DATASET.format('segments')}",
                                3: f"MATCHING_DATASET_PATH = {DATASET.format('matching')}"}, []),
    "compute_overlap": ({5: f"                    {DATASET.format('audiences')},",
                         6: f"                    {DATASET.format('matching')},",
                         10: f"                audiences_path={DATASET.format('audiences')},",
                         11: f"                matching_path={DATASET.format('matching')},"}, []),
    "get_data_attributes": ({1: f"SEGMENTS_PATH = {DATASET.format('segments')}",
                             2: f"DEMOGRAPHICS_PATH = {DATASET.format('demographics')}"}, []),
    "compute_insights": ({4: f"SEGMENTS_PATH = {DATASET.format('segments')}",
                          9: f"        demographics_dataset_path = {DATASET.format('demographics')}",
                          28: f"                matching_path={DATASET.format('matching')},"}, []),
    "create_audience_user_list": ({2: f"SEGMENTS_PATH = {DATASET.format('segments')}",
                                   3: f"EMBEDDINGS_PATH = {DATASET.format('embeddings')}",
                                   4: f"DEMOGRAPHICS_PATH = {DATASET.format('demographics')}"}, []),
    "create_audience_user_list_lal": ({1: f"SEGMENTS_PATH = {DATASET.format('segments')}",
                                       2: f"DEMOGRAPHICS_PATH = {DATASET.format('demographics')}"}, []),
    "prepare_user_data": ({2: f"DEMOGRAPHICS_DATASET_PATH = {DATASET.format('demographics')}",
                           4: f"SEGMENTS_DATASET_PATH = {DATASET.format('segments')}",
                           5: f"MATCHING_DATASET_PATH = {DATASET.format('matching')}"}, []),
    "score_users": ({2: 'TRAINING_DATA_PATH = os.path.join(TRAINING_DATA_DIR, "training_data.parquet")'},
                    [(12, ["                    AUDIENCE_USER_LIST_PATH,"])]),
    "score_users_for_model_evaluation": ({}, [(25, ["                    pv.ModelType.HOWSO,"])]),
}


@pytest.mark.parametrize("node", sorted(v2_table.NODES))
def test_v2_scripts_are_v0_scripts_but_for_the_listed_lines(node):
    v0, v2 = NODES[node], v2_table.NODES[node]
    assert (v2["header"], v2["script"], v2["element"]) == (v0["header"], v0["script"], v0["element"])
    v0_body = v2_table.V0 + v0["body"]
    if node not in V2_BODY_EDITS:
        assert v2["body"] == v0_body
        return
    assert v2["body"] == v2_table.V2 + v0["body"]
    replaced, inserted = V2_BODY_EDITS[node]
    assert v2_table.template(v2["body"]) == edited(v2_table.template(v0_body), replaced, inserted)


def test_the_v2_templates_folder_holds_only_bodies_the_table_uses():
    folder = v2_table.TEMPLATES_ROOT / v2_table.V2
    assert {v2_table.V2 + p.name for p in folder.glob("*.py")} == {
        s["body"] for s in v2_table.NODES.values() if s["body"].startswith(v2_table.V2)}


# --- v7 rooms: fourteen texts of their own ---------------------------------------

# Lines and bytes of every v7 script given word for word, and the quotes of
# its main guard. The trigger and the two audience list views are left out:
# the trigger is the shared one that writes nothing, the views are our own.
V7_TEXTS = [
    ("compute_relevant_users", 31, 1117, "'"),
    ("compute_overlap", 24, 738, "'"),
    ("get_data_attributes", 26, 760, '"'),
    ("create_audience_user_list", 40, 1600, '"'),
    ("create_audience_user_list_lal", 42, 1681, '"'),
    ("get_audience_user_list_for_publisher", 36, 1393, "'"),
    ("get_audience_user_list_for_advertiser", 36, 1394, "'"),
    ("get_audience_user_list_for_publisher_lal", 38, 1525, "'"),
    ("get_audience_user_list_for_advertiser_lal", 38, 1526, "'"),
    ("ingest_embeddings", 34, 1122, "'"),
    ("prepare_user_data", 46, 1718, "'"),
    ("score_users", 35, 1124, '"'),
    ("score_users_for_model_evaluation", 38, 1222, "'"),
    ("compute_insights", 47, 1847, "'"),
    # The shared texts, v2's in v7 rooms.
    ("compute_overlap_statistics", 21, 648, "'"),
    ("estimate_audience_size_for_advertiser", 31, 1168, '"'),
    ("estimate_audience_size_for_advertiser_lal", 31, 1159, '"'),
    ("estimate_audience_size_for_publisher", 30, 1116, '"'),
    ("estimate_audience_size_for_publisher_lal", 30, 1107, '"'),
    ("get_lookalike_audience_statistics_id", 23, 635, '"'),
    ("retrieve_model_quality_report", 19, 529, "'"),
]


@pytest.mark.parametrize("node,lines,size,quote", V7_TEXTS, ids=[row[0] for row in V7_TEXTS])
def test_v7_text_lines_and_bytes(node, lines, size, quote):
    text = v2_table.assemble(node, "v7")
    assert (text.count("\n"), len(text.encode("utf-8"))) == (lines, size)
    assert f"if __name__ == {quote}__main__{quote}:" in text.split("\n")
    # A v7 session is opened once, naming no files.
    assert text.count("pv.spark_session(") == (node in v2_table.V7_BODIES)
    assert "input_files" not in text
    if node in v2_table.V7_BODIES:
        assert "        with pv.spark_session() as ss:" in text
    else:
        assert text == v2_table.assemble(node)


def test_v7_texts_keep_what_differs_from_their_v2_forms():
    text = {node: v2_table.assemble(node, "v7") for node in v2_table.V7_BODIES}
    # prepare_user_data tests two files (the segments are passed whether they exist).
    assert [line.split(" = ")[0].strip() for line in text["prepare_user_data"].split("\n")
            if "os.path.exists(" in line] == ["use_demographics", "use_embeddings"]
    assert "                segments_file=SEGMENTS_DATASET_PATH," in text["prepare_user_data"]
    # The lookalike list builds no list of paths; the other keeps its unused embeddings path.
    assert "paths" not in text["create_audience_user_list_lal"]
    assert 'EMBEDDINGS_PATH = "/input/ingest_embeddings/dataset.parquet"' in text["create_audience_user_list"]
    # The embeddings comment stands inside the call, after the output folder.
    lines = text["ingest_embeddings"].split("\n")
    call = lines.index("                pv.ingest_embeddings(")
    assert lines[call + 1] == '                    output_dir="/output",'
    assert lines[call + 2].startswith("                    # Note that the embeddings file")
    # The downloads' refusal comes before the session, as in v2.
    for node in ("get_audience_user_list_for_publisher", "get_audience_user_list_for_advertiser_lal"):
        lines = text[node].split("\n")
        start = lines.index(REMARKETING_CHECK[0])
        assert lines[start:start + 5] == REMARKETING_CHECK + ["        with pv.spark_session() as ss:"]


def test_the_v7_templates_folder_holds_only_the_v7_bodies():
    folder = v2_table.TEMPLATES_ROOT / v2_table.V7
    assert {v2_table.V7 + p.name for p in folder.iterdir()} == set(v2_table.V7_BODIES.values())


def test_v0_texts_and_package_keep_their_bytes():
    # Published v0/v1 rooms are verified by recompiling them: these bytes never move.
    digest = hashlib.sha256()
    for path in sorted(TEMPLATES.iterdir()):
        digest.update(path.name.encode() + b"\0" + path.read_bytes() + b"\0")
    assert digest.hexdigest() == "f7e6df8e609900520a8368735dbcc2ac08cc29808d1484f218ff3e27d6e9d4c7"
    assert hashlib.sha256(room_archive()).hexdigest() == \
        "6531fa9a588eeb67c9990ecd0cf47aa5e145ae7268ed065a4ebce76b593aeb90"


# Mounts in all, with the two environment mounts; the first eleven rows are
# the nodes of the estimation and list-building group in their order.
@pytest.mark.parametrize("node,features,expected", [
    ("estimate_audience_size_for_advertiser", [], 8),
    ("estimate_audience_size_for_advertiser_lal", [], 8),
    ("estimate_audience_size_for_publisher", [], 8),
    ("estimate_audience_size_for_publisher_lal", [], 8),
    ("get_lookalike_audience_statistics_id", [], 7),
    ("ingest_embeddings", [], 6),
    ("compute_insights", [], 10),
    ("create_audience_user_list", [], 12),
    ("create_audience_user_list_lal", [], 11),
    ("run_create_audience_user_list", [], 4),
    ("run_create_audience_user_list_lal", [], 4),
    ("get_audience_user_list_for_publisher_lal", ["ENABLE_LOOKALIKE_AUDIENCES"], 8),
    ("get_audience_user_list_for_publisher_lal", ["ENABLE_REMARKETING"], 9),
    ("get_audience_user_list_for_advertiser_lal", ["ENABLE_RULE_BASED_AUDIENCES"], 9),
    ("get_audience_user_list_for_advertiser", ["ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES"], 8),
    ("prepare_user_data", [], 11),
    ("score_users_for_model_evaluation", [], 6),
    ("retrieve_model_quality_report", [], 5),
    ("get_audiences_for_publisher", [], 6),
])
def test_v2_mount_counts(node, features, expected):
    own = v2_table.mounts(node, features)
    assert len(own) + v2_table.ENVIRONMENT_MOUNT_COUNT == expected
    # Every mount is a dependency of its own: no node is mounted twice.
    assert len({source for _, source in own}) == len(own)


# --- running the scripts --------------------------------------------------------

class Room(ScriptRoom):
    """A v0/v1 room: its data sets as the leaves hold them."""

    def __init__(self, root):
        super().__init__(root, ab_media_script_table, room_archive())
        room_datasets(self.leaves)
        self.sources.update({name: self.leaves / name for name in ("matching", "segments", "demographics",
                                                                  "embeddings")})
        self.sources["audiences_validation"] = self.leaves / "audiences"


SHOES = {"id": "overlap-shoes", "kind": "advertiser", "audience_type": "shoes"}
LAL_SHOES = {"id": "lal-shoes", "kind": "lookalike", "source_ref": "overlap-shoes", "reach": 20}
TRAVEL = {"id": "rb-travel", "kind": "rulebased", "source_ref": "ALL_PUBLISHER_USERS",
          "filters": {"boolean_op": "and",
                      "filters": [{"operator": "contains_any_of", "attribute": "segment", "values": ["travel"]}]}}


def stored(entry, status):
    return dict(entry, mutable={"name": entry["id"], "status": status})


STORED_AUDIENCES = {"version": 1, "advertiser_manifest_hash": "ab" * 32, "audiences": [
    stored(SHOES, "published"),
    stored(LAL_SHOES, "published_as_intermediate"),
    stored(TRAVEL, "ready"),
    # An entry whose mutable part is null, and one without it: neither is published.
    dict(TRAVEL, id="rb-null", mutable=None),
    dict(TRAVEL, id="rb-absent"),
]}


def request(target, *audiences):
    return json.dumps({"target_ref": target, "audiences": list(audiences)})


def users(*numbers):
    return [f"p{i:02d}" for i in numbers]


@pytest.fixture(scope="module")
def room(tmp_path_factory):
    """A room run in node order, the advertiser audience "shoes" requested and its lookalike at reach 20."""
    room = Room(tmp_path_factory.mktemp("room"))
    for node in ("ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences",
                 "ingest_matching", "compute_relevant_users", "compute_overlap", "compute_overlap_statistics",
                 "get_data_attributes", "compute_insights", "get_audiences_for_advertiser",
                 "get_audiences_for_publisher"):
        room.run(node)
    room.leaf("audiences.json", json.dumps(STORED_AUDIENCES))
    room.leaf("generate_audience.json", request("overlap-shoes", SHOES))
    room.leaf("lal_audience.json", request("lal-shoes", SHOES, LAL_SHOES))
    for node in ("create_audience_user_list", "run_create_audience_user_list", "prepare_user_data", "score_users",
                 "score_users_for_model_evaluation", "retrieve_model_quality_report",
                 "get_lookalike_audience_statistics_id", "create_audience_user_list_lal",
                 "run_create_audience_user_list_lal", "estimate_audience_size_for_advertiser",
                 "estimate_audience_size_for_publisher", "estimate_audience_size_for_advertiser_lal",
                 "estimate_audience_size_for_publisher_lal", "get_audience_user_list_for_publisher",
                 "get_audience_user_list_for_advertiser", "get_audience_user_list_for_publisher_lal",
                 "get_audience_user_list_for_advertiser_lal"):
        room.run(node)
    return room


def test_data_nodes_feed_the_overlap_and_insights(room):
    report = room.json("ingest_audiences", "report.json")
    assert [a["audience_type"] for a in report["audience_types"]] == ["boats", "cars", "shoes"]
    overlap = room.json("compute_overlap_statistics", "overlap_statistics.json")["audiences"]
    assert [a["audience_type"] for a in overlap] == ["boats", "cars", "shoes"]
    attributes = {a["attribute"]: a["values"] for a in room.json("get_data_attributes", "data_attributes.json")
                  ["attributes"]}
    assert attributes["segment"] == ["news", "sport", "travel"]
    assert (room.output("compute_insights") / "insights.metadata.json").exists()


def test_audience_lists_default_from_the_overlap_and_filter_for_the_publisher(room):
    # Run before audiences.json was stored: the advertiser sees one default per audience type.
    defaults = room.json("get_audiences_for_advertiser", "audiences.json")
    assert [a["id"] for a in defaults["audiences"]] == ["overlap-boats", "overlap-cars", "overlap-shoes"]
    assert room.json("get_audiences_for_publisher", "audiences.json")["audiences"] == []
    room.run("get_audiences_for_advertiser")
    assert room.json("get_audiences_for_advertiser", "audiences.json") == STORED_AUDIENCES
    # Entries without a status are left out instead of failing the whole list.
    room.run("get_audiences_for_publisher")
    published = room.json("get_audiences_for_publisher", "audiences.json")
    assert [a["id"] for a in published["audiences"]] == ["overlap-shoes", "lal-shoes"]
    assert published["advertiser_manifest_hash"] == "ab" * 32


def test_triggers_output_nothing_while_their_lists_are_made(room):
    for trigger, user_list in (("run_create_audience_user_list", "create_audience_user_list"),
                               ("run_create_audience_user_list_lal", "create_audience_user_list_lal")):
        assert list(room.output(trigger).iterdir()) == []
        assert sorted(p.name for p in room.output(user_list).iterdir()) == ["users.metadata.json", "users.parquet"]


def test_user_lists_and_downloads(room):
    assert room.json("create_audience_user_list", "users.metadata.json")["audience_id"] == "overlap-shoes"
    for node in ("get_audience_user_list_for_publisher", "get_audience_user_list_for_advertiser"):
        assert (room.output(node) / "audience_users.csv").read_text().split() == users(*range(20))
    lal = room.json("create_audience_user_list_lal", "users.metadata.json")
    assert lal["audience_id"] == "lal-shoes"
    # The seed (p00..p19) and 20% of the 27 other relevant users (those with segments or embeddings).
    assert lal["audience_size"] == 25
    for node in ("get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_advertiser_lal"):
        assert room.json(node, "activated_audience.json") == {"audience_id": "lal-shoes", "num_users": 25}


def test_estimates_and_statistics(room):
    assert room.json("estimate_audience_size_for_advertiser", "audience_size.json")["audience_id"] == "overlap-shoes"
    assert room.json("estimate_audience_size_for_publisher", "audience_size.json")["audience_id"] == "overlap-shoes"
    assert room.json("estimate_audience_size_for_advertiser_lal", "audience_size.json")["audience_id"] == "lal-shoes"
    assert room.json("estimate_audience_size_for_publisher_lal", "audience_size.json")["audience_id"] == "lal-shoes"
    statistics = room.json("get_lookalike_audience_statistics_id", "lookalike_audience_statistics.json")
    assert (statistics["seed_audience_id"], statistics["model_type"]) == ("overlap-shoes", "XGB")
    report = room.json("retrieve_model_quality_report", "model_quality_report.json")["audiences"]
    # "boats" matches no publisher user, so the overlap holds no row of it to evaluate.
    assert [a["audience_type"] for a in report] == ["cars", "shoes"]
    assert [m["model_type"] for m in report[1]["models"]] == ["XGB", "LOGIT", "KNN"]


def test_requests_the_room_refuses(room):
    try:
        # Not published: the publisher's download and estimate refuse it, the advertiser's do not.
        room.leaf("generate_audience.json", request("rb-travel", TRAVEL))
        room.run("create_audience_user_list")
        room.fails("get_audience_user_list_for_publisher", "Audience with id 'rb-travel' is not published")
        room.fails("estimate_audience_size_for_publisher", "Audience with id 'rb-travel' is not published")
        room.run("get_audience_user_list_for_advertiser")
        assert (room.output("get_audience_user_list_for_advertiser") / "audience_users.csv").read_text().split() \
            == users(*range(20))
        # Without rule-based audiences a rule-based target is refused.
        room.leaf("config.json", config_text(rule_based=False))
        room.fails("create_audience_user_list",
                   "Target audience is rule-based, but rule-based audiences are not allowed in this DCR")
        # Without remarketing a lookalike payload pointing at an advertiser audience is refused by every download.
        room.leaf("config.json", config_text(remarketing=False))
        room.leaf("lal_audience.json", request("overlap-shoes", SHOES))
        room.leaf("generate_audience.json", request("overlap-shoes", SHOES))
        for node in ("get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_advertiser_lal",
                     "get_audience_user_list_for_publisher", "get_audience_user_list_for_advertiser"):
            room.fails(node, "Target audience is of type advertiser, but remarketing is not allowed in this DCR")
        # Insights need segments: without their ingest output the node says so.
        segments = room.output("ingest_segments")
        segments.rename(segments.with_name("kept"))
        try:
            room.fails("compute_insights", "Computation of data insights requires segments information")
        finally:
            segments.with_name("kept").rename(segments)
    finally:
        room.leaf("config.json", config_text())
        room.leaf("generate_audience.json", request("overlap-shoes", SHOES))
        room.leaf("lal_audience.json", request("lal-shoes", SHOES, LAL_SHOES))
