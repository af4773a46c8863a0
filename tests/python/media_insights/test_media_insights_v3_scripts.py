"""The node scripts of v3 media insights rooms and the packages that v3 to v5
rooms unpack (archives data_lab_v3, data_lab_v5, media_insights_v5): every v3
script compiles; the two audience views run on small JSON fixtures; a
compiled v3 room and a compiled v5 room run their Python nodes in node order
on small CSV fixtures; and package functions are called directly."""
import json
import os
import py_compile
from pathlib import Path

import numpy as np
import pandas as pd
import pytest

import support_archives
from compiled_room import CompiledRoom, compile_room
from node_room import NodeRoom, own

SOURCE_DIR = Path(os.environ.get("TAMRIC_SOURCE_DIR", Path(__file__).resolve().parents[3]))
SCRIPTS = SOURCE_DIR / "tamric" / "templates" / "media_insights" / "v3"
CONFIG = ("lm_dcr_config.json", "lm_dcr_config.json")

NODES = {
    "get_audiences_for_advertiser": ("get_audiences_for_advertiser.py", "run.py",
                                     [own("activated_audiences.json"), own("compute_available_audiences"), CONFIG]),
    "get_audiences_for_publisher": ("get_audiences_for_publisher.py", "view.py",
                                    [own("activated_audiences.json"), CONFIG]),
}


def test_every_script_compiles(tmp_path):
    scripts = sorted(SCRIPTS.glob("*.py"))
    assert len(scripts) == 19
    for script in scripts:
        py_compile.compile(str(script), cfile=str(tmp_path / (script.name + "c")), doraise=True)
        # SQLite files only: no Spark session, no parquet.
        text = script.read_text()
        assert "parquet" not in text and "spark" not in text, script.name


AVAILABLE = {"available_audiences": {
    "retarget": [{"audience_type": "credit_card"}, {"audience_type": "mortgage"}, {"audience_type": "auto"}],
    "exclusion_targeting": [{"audience_type": "mortgage"}, {"audience_type": "credit_card"}],
    "lookalike": [{"audience_type": "credit_card", "reach": 5}],
}}


def default(audience_type, activation_type):
    return {"audience_type": audience_type, "activation_type": activation_type, "is_published": False}


RETARGET_DEFAULTS = [default(t, "retarget") for t in ("credit_card", "mortgage", "auto")]
EXCLUSION_DEFAULTS = [default(t, "exclusion_targeting") for t in ("mortgage", "credit_card")]


def room_with(tmp_path, activation_text):
    room = NodeRoom(tmp_path, SCRIPTS, NODES)
    room.leaf("lm_dcr_config.json", "{}")
    available = room.output("compute_available_audiences")
    available.mkdir(parents=True)
    (available / "available_audiences.json").write_text(json.dumps(AVAILABLE))
    if activation_text is not None:
        room.leaf("activated_audiences.json", activation_text)
    return room


@pytest.mark.parametrize(
    "activation_text, expected",
    [
        # Nothing activated: the defaults in the order of the available audiences.
        (None, {"advertiser_manifest_hash": None, "activated_audiences": RETARGET_DEFAULTS + EXCLUSION_DEFAULTS}),
        ("", {"advertiser_manifest_hash": None, "activated_audiences": RETARGET_DEFAULTS + EXCLUSION_DEFAULTS}),
        ('{"advertiser_manifest_hash": "h", "activated_audiences": ['
         '{"audience_type": "credit_card", "activation_type": "lookalike", "reach": 5, "is_published": true},'
         '{"audience_type": "mortgage", "activation_type": "retarget", "is_published": false},'
         '{"audience_type": "credit_card", "activation_type": "exclusion_targeting", "is_published": true}]}',
         {"advertiser_manifest_hash": "h", "activated_audiences": [
             {"audience_type": "credit_card", "activation_type": "lookalike", "reach": 5, "is_published": True},
             {"audience_type": "mortgage", "activation_type": "retarget", "is_published": False},
             {"audience_type": "credit_card", "activation_type": "exclusion_targeting", "is_published": True},
             RETARGET_DEFAULTS[0], RETARGET_DEFAULTS[2], EXCLUSION_DEFAULTS[0]]}),
        # A type no longer available, and one named twice, remove nothing more
        # and no longer fail the node.
        ('{"activated_audiences": ['
         '{"audience_type": "gone", "activation_type": "retarget", "is_published": true},'
         '{"audience_type": "auto", "activation_type": "retarget", "is_published": true},'
         '{"audience_type": "auto", "activation_type": "retarget", "is_published": false},'
         '{"audience_type": "gone", "activation_type": "exclusion_targeting", "is_published": true}]}',
         {"advertiser_manifest_hash": None, "activated_audiences": [
             {"audience_type": "gone", "activation_type": "retarget", "is_published": True},
             {"audience_type": "auto", "activation_type": "retarget", "is_published": True},
             {"audience_type": "auto", "activation_type": "retarget", "is_published": False},
             {"audience_type": "gone", "activation_type": "exclusion_targeting", "is_published": True},
             RETARGET_DEFAULTS[0], RETARGET_DEFAULTS[1]] + EXCLUSION_DEFAULTS}),
    ],
)
def test_advertiser_view(tmp_path, activation_text, expected):
    room = room_with(tmp_path, activation_text)
    room.run("get_audiences_for_advertiser")
    text = (room.output("get_audiences_for_advertiser") / "activated_audiences.json").read_text()
    assert json.loads(text) == expected
    # json.dumps's default form, no final line break.
    assert text == json.dumps(expected)


def test_advertiser_view_needs_the_activation_type(tmp_path):
    room = room_with(tmp_path, '{"activated_audiences": [{"audience_type": "auto"}]}')
    assert room.run("get_audiences_for_advertiser", check=False).returncode != 0


def test_publisher_view_keeps_the_published_entries(tmp_path):
    room = room_with(tmp_path, None)
    room.run("get_audiences_for_publisher")
    assert room.json("get_audiences_for_publisher", "activated_audiences.json") == {
        "advertiser_manifest_hash": None, "activated_audiences": []}
    entries = [
        {"audience_type": "a", "activation_type": "exclusion_targeting", "is_published": True},
        {"audience_type": "b", "activation_type": "retarget", "is_published": False},
        {"audience_type": "c", "activation_type": "lookalike", "reach": 3},
        {"audience_type": "d", "activation_type": "lookalike", "reach": 3, "is_published": True},
    ]
    room = room_with(tmp_path / "again", json.dumps({"advertiser_manifest_hash": "h", "activated_audiences": entries}))
    room.run("get_audiences_for_publisher")
    assert room.json("get_audiences_for_publisher", "activated_audiences.json") == {
        "advertiser_manifest_hash": "h", "activated_audiences": [entries[0], entries[3]]}


# --- a compiled room run node by node: v3 (SQLite) and v5 (Parquet) ---------------
#
# The scripts, mounts, configuration and package archive are the compiled
# room's. Fixture (400 publisher users p000..p399 with matching ids
# m000..m399; p007 and p240 also have a second matching id, n007 and n240):
# - "credit_card": m000..m199, n007 and 50 ids the publisher lacks: 200
#   distinct users in 201 overlap rows, above the minimum of 150;
# - "boat": m240..m388 and n240: 149 distinct users in 150 overlap rows, below
#   the minimum; a seed audience of 150 rows, which the v3 package scores and
#   the v5 package, counting distinct users, does not;
# - "mortgage": m300..m339, 40 users, below; and a type whose name is SQL.
# Embeddings (scopes "web" and "app"): the credit card users and p200..p219
# (their lookalikes) lie near one direction, everyone else near another.
#
# The v5 tables are CSV stand-ins for Parquet (no engine on test machines),
# and the Spark stand-in yields a session that the package leaves unused.

SQL_TYPE = "x'); DROP TABLE overlap; --"
CREDIT_CARD = [f"p{i:03d}" for i in range(200)]
BOAT = [f"p{i:03d}" for i in range(240, 389)]
LOOKALIKES = [f"p{i:03d}" for i in range(200, 220)]
PUBLISHER = [f"p{i:03d}" for i in range(400)]
ALL_FLAGS = dict(enableInsights=True, enableLookalike=True, enableRetargeting=True, enableExclusionTargeting=True,
                 enableAdvertiserAudienceDownload=True)
MODEL_EVALUATION = {"preScopeMerge": ["ROC_CURVE", "JACCARD"],
                    "postScopeMerge": ["ROC_CURVE", "DISTANCE_TO_EMBEDDING", "JACCARD"]}
# The nodes in an order their dependencies allow; the user lists run per test.
RUN_ORDER = ("ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences", "ingest_matching",
             "compute_relevant_users", "overlap_basic", "compute_overlap_statistics", "prepare_training_data",
             "score_users", "score_users_for_model_evaluation", "persist_lookalike_audience_users",
             "compute_insights", "compute_available_audiences", "get_audiences_for_advertiser",
             "get_audiences_for_publisher", "retrieve_model_quality_report")
USER_LISTS = ("get_audience_user_list", "get_audience_user_list_for_advertiser")
PARQUET_STAND_IN = {"PV_MEDIA_DCR_TABLE_FORMAT": "csv", "PARVEL_SPARK_STUB_SESSION": "1"}
# Per compute version: its archive, the ending of its tables, whether a seed
# audience counts its rows (v3) or its distinct users (v5), the environment.
VERSIONS = {
    "v3": dict(archive="data_lab_v3", ext=".db", seed_rows=True, environment={}),
    "v5": dict(archive="media_insights_v5", ext=".parquet", seed_rows=False, environment=PARQUET_STAND_IN),
}


def room_request(**flags):
    import proto_api

    driver, python = proto_api.enclave_specifications()
    request = {
        "id": "room-3", "name": "Shoes", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
        "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x"], "observerEmails": [], "agencyEmails": [],
        "enableDebugMode": False, "enableInsights": False, "enableLookalike": False, "enableRetargeting": False,
        "enableDataPartner": False, "hideAbsoluteValuesFromInsights": False, "enableExclusionTargeting": False,
        "authenticationRootCertificatePem": "", "driverEnclaveSpecification": driver,
        "pythonEnclaveSpecification": python, "matchingIdFormat": "STRING", "modelEvaluation": MODEL_EVALUATION}
    request.update(flags)
    return request


def embedding_rows():
    rng = np.random.default_rng(5)
    rows = []
    for i in range(400):
        centre = np.array([1.0, 0.2, 0.0]) if i < 220 else np.array([0.0, 1.0, 0.4])
        for scope in ("web", "app") if i % 2 == 0 else ("web",):
            rows.append([f"p{i:03d}", scope] + [f"{v:.5f}" for v in centre + rng.normal(0, 0.08, 3)])
    return rows


def fill(room, segments=True):
    room.table("matching", [[f"p{i:03d}", f"m{i:03d}"] for i in range(400)] + [["p007", "n007"], ["p240", "n240"]])
    audiences = [[f"m{i:03d}", "credit_card"] for i in range(200)] + [["n007", "credit_card"]]
    audiences += [[f"x{i:03d}", "credit_card"] for i in range(50)]
    audiences += [[f"m{i:03d}", "boat"] for i in range(240, 389)] + [["n240", "boat"]]
    audiences += [[f"m{i:03d}", "mortgage"] for i in range(300, 340)]
    # Quoted for the CSV file; the type itself has no double quotes.
    audiences += [[f"m{i:03d}", f'"{SQL_TYPE}"'] for i in range(340, 360)]
    room.validated_audiences(audiences, "dataset" + (".csv" if room.version == "v3" else ".parquet"))
    if segments:
        room.table("segments", [[f"p{i:03d}", "finance"] for i in range(180)]
                   + [[f"p{i:03d}", "sports"] for i in range(0, 400, 3)])
    room.table("demographics", [[f"p{i:03d}", "25-34" if i % 2 else "35-44", "" if i % 5 == 0 else "f"]
                                for i in range(400)])
    room.table("embeddings", embedding_rows())


def media_room(root, version, **flags):
    environment = dict(VERSIONS[version]["environment"], PV_MEDIA_DCR_NOISE_SEED="11")
    room = CompiledRoom(root, compile_room(version, room_request(**flags)), environment)
    room.version = version
    return room


def activate(room, entries, manifest_hash="ab" * 32):
    room.leaf("activated_audiences.json",
              json.dumps({"advertiser_manifest_hash": manifest_hash, "activated_audiences": entries}))


def request_audience(room, audience_type, activation_type, reach=None):
    room.leaf("requested_audience.json",
              json.dumps({"audience_type": audience_type, "activation_type": activation_type, "reach": reach}))


def read_table(room, node, name):
    """A table a node wrote, as a frame (SQLite in v3, the CSV stand-in of Parquet in v5)."""
    path = room.output(node) / (name + VERSIONS[room.version]["ext"])
    if room.version == "v3":
        import sqlite3

        with sqlite3.connect(path) as db:
            return pd.read_sql_query(f'SELECT * FROM "{name}"', db)
    return pd.read_csv(path, keep_default_na=False)


def scored_types(room):
    """The types whose seed audience was scored: "boat" only where rows count."""
    return ["boat", "credit_card"] if VERSIONS[room.version]["seed_rows"] else ["credit_card"]


ACTIVATIONS = [
    {"audience_type": "credit_card", "activation_type": "lookalike", "reach": 10, "is_published": True},
    {"audience_type": "credit_card", "activation_type": "exclusion_targeting", "is_published": True},
    {"audience_type": "boat", "activation_type": "lookalike", "reach": 20, "is_published": False},
    # Below the overlap minimum: never available, yet activated by hand.
    {"audience_type": "mortgage", "activation_type": "retarget", "is_published": True},
]


@pytest.fixture(scope="module", params=sorted(VERSIONS))
def room(request, tmp_path_factory):
    room = media_room(tmp_path_factory.mktemp("room_" + request.param), request.param, **ALL_FLAGS)
    fill(room)
    activate(room, ACTIVATIONS)
    for node in RUN_ORDER:
        room.run(node)
    return room


def test_the_room_runs_every_python_node_of_its_graph(room):
    assert sorted(room.nodes) == sorted(RUN_ORDER + USER_LISTS)
    assert room.contents["pv_media_dcr"] == support_archives.archive_bytes(VERSIONS[room.version]["archive"])
    assert room.config() == {"modelEvaluation": MODEL_EVALUATION, "enableDebugMode": False,
                             "enableRetargeting": True, "enableInsights": True, "enableLookalike": True,
                             "hideAbsoluteValuesFromInsights": False, "enableExclusionTargeting": True}


def test_the_nodes_write_the_files_their_readers_expect(room):
    ext = VERSIONS[room.version]["ext"]
    tables = {
        "ingest_demographics": ["demographics"], "ingest_segments": ["segments"], "ingest_embeddings": ["embeddings"],
        "ingest_matching": ["matching"], "compute_relevant_users": ["relevant_users"],
        # Nor does either leave a working database "db.db" behind.
        "prepare_training_data": ["seeds", "training_data", "users"],
        "score_users": ["audience_types", "evaluation", "scores"],
        # Only the evaluation data: no scored users are kept.
        "score_users_for_model_evaluation": ["audience_types", "evaluation"],
    }
    expected = {node: [name + ext for name in names] for node, names in tables.items()}
    expected.update({
        "ingest_audiences": ["audiences" + ext, "report.json"],
        "overlap_basic": sorted(["overlap" + ext, "overlap.json"]), "compute_overlap_statistics": ["overlap.json"],
        "compute_insights": ["insights.json"],
        "persist_lookalike_audience_users": ["activated_audience_users.json", "users_001.csv"]
        + (["users_002.csv"] if "boat" in scored_types(room) else []),
        "compute_available_audiences": ["available_audiences.json"],
        "get_audiences_for_advertiser": ["activated_audiences.json"],
        "get_audiences_for_publisher": ["activated_audiences.json"],
        "retrieve_model_quality_report": ["model_quality_report.json"],
    })
    for node in ("score_users", "score_users_for_model_evaluation"):
        expected[node] = sorted(expected[node] + ["scoring.json"])
    assert {node: room.outputs(node) for node in RUN_ORDER} == expected


def test_the_overlap_counts_users_and_publishes_only_above_the_minimum(room):
    statistics = room.json("compute_overlap_statistics", "overlap.json")
    assert statistics == room.json("overlap_basic", "overlap.json")
    assert statistics["min_overlap_size"] == 150
    by_type = {s["audience_type"]: s for s in statistics["overlap_statistics"]}
    assert list(by_type) == ["boat", "credit_card", "mortgage", SQL_TYPE]
    assert by_type["credit_card"]["above_minimum"] and abs(by_type["credit_card"]["overlap_size"] - 200) <= 60
    for small in ("boat", "mortgage", SQL_TYPE):
        assert by_type[small]["overlap_size"] is None and not by_type[small]["above_minimum"]
    overlap = read_table(room, "overlap_basic", "overlap")
    counted = overlap.groupby("audience_type").agg(rows=("user_id", "size"), users=("user_id", "nunique"),
                                                  above=("above_minimum", lambda v: set(map(str, v))))
    assert counted.to_dict("index") == {
        "boat": {"rows": 150, "users": 149, "above": {"False" if room.version == "v5" else "0"}},
        "credit_card": {"rows": 201, "users": 200, "above": {"True" if room.version == "v5" else "1"}},
        "mortgage": {"rows": 40, "users": 40, "above": {"False" if room.version == "v5" else "0"}},
        SQL_TYPE: {"rows": 20, "users": 20, "above": {"False" if room.version == "v5" else "0"}}}


def test_seed_audiences_below_the_minimum_are_not_scored(room):
    rows = VERSIONS[room.version]["seed_rows"]
    boat, credit_card = ([150, 251, 1], [201, 200, 1]) if rows else ([149, 0, 0], [200, 200, 1])
    for node in ("score_users", "score_users_for_model_evaluation"):
        types = read_table(room, node, "audience_types")
        types["scored"] = types["scored"].map(lambda v: int(str(v) in ("1", "True")))
        # "boat" has 149 distinct seed users in 150 rows.
        assert types.values.tolist() == [["boat"] + boat, ["credit_card"] + credit_card, ["mortgage", 40, 0, 0],
                                         [SQL_TYPE, 20, 0, 0]], node


def test_available_audiences_list_the_three_kinds(room):
    assert room.json("compute_available_audiences", "available_audiences.json") == {"available_audiences": {
        "retarget": [{"audience_type": "credit_card"}],
        "exclusion_targeting": [{"audience_type": "credit_card"}],
        "lookalike": [{"audience_type": t, "reach": r} for t in scored_types(room) for r in (5, 10, 15, 20, 25, 30)],
    }}


def test_the_views_of_the_activations(room):
    assert room.json("get_audiences_for_advertiser", "activated_audiences.json") == {
        "advertiser_manifest_hash": "ab" * 32,
        "activated_audiences": ACTIVATIONS + [
            {"audience_type": "credit_card", "activation_type": "retarget", "is_published": False}]}
    assert room.json("get_audiences_for_publisher", "activated_audiences.json") == {
        "advertiser_manifest_hash": "ab" * 32, "activated_audiences": [ACTIVATIONS[0], ACTIVATIONS[1], ACTIVATIONS[3]]}


def test_lookalike_lists_hold_the_nearest_candidates(room):
    lists = [{"audience_type": "credit_card", "reach": 10, "users_file": "users_001.csv"}]
    if "boat" in scored_types(room):
        # Scored, so its activation, published or not, gets a list too.
        lists.append({"audience_type": "boat", "reach": 20, "users_file": "users_002.csv"})
        boat = room.lines("persist_lookalike_audience_users", "users_002.csv")
        # 20 % of its 251 candidates, the users outside its seed.
        assert len(boat) == 51 and not set(boat) & set(BOAT)
    assert room.json("persist_lookalike_audience_users", "activated_audience_users.json") == {
        "activated_audiences": lists}
    assert sorted(room.lines("persist_lookalike_audience_users", "users_001.csv")) == LOOKALIKES


def test_the_model_quality_report_covers_three_model_types(room):
    report = room.json("retrieve_model_quality_report", "model_quality_report.json")["model_quality"]
    assert [(e["audience_type"], e["model_type"]) for e in report] == [
        (t, m) for t in scored_types(room) for m in ("XGB", "LOGIT", "KNN")]
    for entry in report:
        # The evaluation run asks for the curve after the scopes are merged only.
        assert entry["preScopeMerge"] == [] and list(entry["postScopeMerge"]) == ["ROC_CURVE"]
        curve = entry["postScopeMerge"]["ROC_CURVE"]
        assert curve["fpr"][0] == 0 and curve["tpr"][-1] == 1
        if entry["audience_type"] == "credit_card":
            # The held-out seed users lie in the seed's cluster; only the 20
            # lookalikes among the others are as close.
            assert curve["auc"] > 0.85, entry["model_type"]


def test_insights_compare_the_published_overlap_with_the_base(room):
    insights = room.json("compute_insights", "insights.json")
    assert insights["audience_types"] == [{"audience_type": t, "has_insights": t == "credit_card"}
                                          for t in ("boat", "credit_card", "mortgage", SQL_TYPE)]
    rows = {(r["attribute"], r["value"]): r for r in insights["insights"]}
    assert {r["audience_type"] for r in insights["insights"]} == {"credit_card"}
    # 180 of the 200 overlap users are in "finance", 180 of 400 base users;
    # "sports" (67 overlap users) is below the published minimum (100 in v3, 50 later).
    finance = rows[("segment", "finance")]
    assert abs(finance["share_in_overlap"] - 0.9) < 0.1 and finance["share_in_base"] == 0.45
    assert (("segment", "sports") in rows) == (room.version != "v3") and ("gender", "f") in rows


def test_the_results_are_the_same_in_both_storages(room):
    """The computations are shared: what one storage gives, the other gives too
    (the insights and available audiences differ by the v3 constants and seed rule)."""
    for node, file in (("compute_overlap_statistics", "overlap.json"),
                       ("persist_lookalike_audience_users", "users_001.csv"),
                       ("retrieve_model_quality_report", "model_quality_report.json")):
        data = (room.output(node) / file).read_bytes()
        if node == "retrieve_model_quality_report":
            report = json.loads(data)["model_quality"]
            data = [e for e in report if e["audience_type"] == "credit_card"]
        assert _results.setdefault(node, data) == data, node


_results = {}
EXCLUDED = [u for u in PUBLISHER if u not in CREDIT_CARD]


@pytest.mark.parametrize(
    "node, activations, requested, served",
    [
        ("get_audience_user_list", ACTIVATIONS, ("credit_card", "exclusion_targeting", None), EXCLUDED),
        ("get_audience_user_list", ACTIVATIONS + [
            {"audience_type": "credit_card", "activation_type": "retarget", "is_published": True}],
         ("credit_card", "retarget", None), CREDIT_CARD),
        ("get_audience_user_list", ACTIVATIONS, ("credit_card", "lookalike", 10.0), "users_001.csv"),
        # The advertiser's download serves the defaults of its view, unpublished.
        ("get_audience_user_list_for_advertiser", ACTIVATIONS, ("credit_card", "retarget", None), CREDIT_CARD),
        ("get_audience_user_list_for_advertiser", None, ("credit_card", "exclusion_targeting", None), EXCLUDED),
        ("get_audience_user_list_for_advertiser", ACTIVATIONS, ("boat", "lookalike", 20), "users_002.csv"),
    ],
)
def test_user_lists_serve_the_three_kinds(room, node, activations, requested, served):
    if activations is None:
        room.forget("activated_audiences.json")
    else:
        activate(room, activations)
    if node == "get_audience_user_list_for_advertiser":
        room.run("get_audiences_for_advertiser")
    request_audience(room, *requested)
    if served == "users_002.csv" and "boat" not in scored_types(room):
        # Listed in the advertiser's view, but never scored: no list.
        room.fails(node, "The requested audience is not available")
        return
    room.run(node)
    if isinstance(served, str):
        served = room.lines("persist_lookalike_audience_users", served)
    assert room.lines(node, "audience_users.csv") == served


@pytest.mark.parametrize(
    "node, requested, message",
    [
        ("get_audience_user_list", ("credit_card", "retarget", None),
         "The requested audience has not been published by the advertiser"),
        ("get_audience_user_list", ("boat", "lookalike", 20),
         "The requested audience has not been published by the advertiser"),
        # Published, but below the overlap minimum.
        ("get_audience_user_list", ("mortgage", "retarget", None), "The requested audience is not available"),
        ("get_audience_user_list_for_advertiser", ("mortgage", "exclusion_targeting", None),
         "The requested audience is not among the advertiser's audiences"),
        ("get_audience_user_list_for_advertiser", (SQL_TYPE, "retarget", None),
         "The requested audience is not among the advertiser's audiences"),
    ],
)
def test_user_lists_refuse(room, node, requested, message):
    activate(room, ACTIVATIONS)
    if node == "get_audience_user_list_for_advertiser":
        room.run("get_audiences_for_advertiser")
    request_audience(room, *requested)
    room.fails(node, message)
    assert not (room.output(node) / "audience_users.csv").exists()


def test_requested_audience_takes_only_its_three_members(room):
    activate(room, ACTIVATIONS)
    room.leaf("requested_audience.json", json.dumps(
        {"audience_type": "credit_card", "activation_type": "lookalike", "reach": 10, "users_file": "../x"}))
    done = room.run("get_audience_user_list", check=False)
    assert done.returncode == 1 and "unexpected keyword argument 'users_file'" in done.stderr


def test_fixed_seeds_give_fixed_results(room):
    results = {"overlap_basic": "overlap.json", "compute_insights": "insights.json",
               "retrieve_model_quality_report": "model_quality_report.json"}
    before = {node: (room.output(node) / name).read_bytes() for node, name in results.items()}
    for node in ("overlap_basic", "compute_insights", "score_users_for_model_evaluation",
                 "retrieve_model_quality_report"):
        room.run(node)
    assert {node: (room.output(node) / name).read_bytes() for node, name in results.items()} == before


@pytest.mark.parametrize("version", sorted(VERSIONS))
def test_absent_optional_data_sets(tmp_path, version):
    # No Spark session may open before the insights fail (the stand-in would fail it).
    room = media_room(tmp_path, version, **ALL_FLAGS)
    fill(room, segments=False)
    room.table("demographics", [])
    room.forget("embeddings")
    for node in ("ingest_demographics", "ingest_segments", "ingest_embeddings"):
        room.run(node)
        assert room.outputs(node) == []
    for node in ("ingest_audiences", "ingest_matching", "compute_relevant_users", "overlap_basic",
                 "prepare_training_data"):
        room.run(node)
    # The segments path is passed although nothing is there: no users, no features.
    ext = VERSIONS[version]["ext"]
    assert room.outputs("prepare_training_data") == ["seeds" + ext, "training_data" + ext, "users" + ext]
    room.environment.pop("PARVEL_SPARK_STUB_SESSION", None)
    room.fails("compute_insights", "Computation of data insights requires segments information")


# --- package functions, called directly ----------------------------------------


@pytest.fixture
def pv(tmp_path):
    with support_archives.imported("data_lab_v3", tmp_path / "package") as package:
        yield package


def test_model_evaluation_takes_metric_names_or_objects(pv):
    config = pv.ModelEvaluationConfig(post_scope_merge=[pv.ModelEvaluationRocCurve()])
    assert config == pv.ModelEvaluationConfig((), ("ROC_CURVE",))
    assert config.to_json() == {"preScopeMerge": [], "postScopeMerge": ["ROC_CURVE"]}
    with pytest.raises(pv.MediaDcrError, match='^"modelEvaluation.preScopeMerge" must be a list of'):
        pv.ModelEvaluationConfig(pre_scope_merge=["AUC"])


@pytest.mark.parametrize(
    "change, message",
    [
        ({"enableExclusionTargeting": None}, 'The room configuration needs the boolean "enableExclusionTargeting"'),
        ({"hideAbsoluteValuesFromInsights": 1}, 'The room configuration needs the boolean "hideAbsoluteValuesFromInsights"'),
        ({"modelEvaluation": {"preScopeMerge": ["ROC_CURVE"]}},
         '"modelEvaluation.postScopeMerge" must be a list of ROC_CURVE, DISTANCE_TO_EMBEDDING, JACCARD'),
    ],
)
def test_load_config_needs_the_seven_members(pv, tmp_path, change, message):
    config = {"modelEvaluation": None, "enableDebugMode": False, "enableRetargeting": True, "enableInsights": False,
              "enableLookalike": True, "hideAbsoluteValuesFromInsights": True, "enableExclusionTargeting": True}
    path = tmp_path / "lm_dcr_config.json"
    path.write_text(json.dumps(config))
    loaded = pv.load_config(str(path))
    assert (loaded.enable_exclusion_targeting, loaded.hide_absolute_values_from_insights) == (True, True)
    path.write_text(json.dumps(dict(config, **change)))
    with pytest.raises(pv.MediaDcrError) as info:
        pv.load_config(str(path))
    assert str(info.value) == message


@pytest.mark.parametrize("model_type", ["XGB", "LOGIT", "KNN"])
def test_every_model_type_tells_two_clusters_apart(pv, model_type):
    from pv_media_dcr import computations, scoring

    rng = np.random.default_rng(1)
    users = [f"u{i:03d}" for i in range(400)]
    rows = []
    for i, user in enumerate(users):
        centre = (1.0, 0.0) if i < 200 else (0.0, 1.0)
        for d, value in enumerate(np.array(centre) + rng.normal(0, 0.1, 2)):
            rows.append((user, "embedding", "web", f"e{d}", float(value)))
    features = pd.DataFrame(rows, columns=list(computations.FEATURES))
    seeds = pd.DataFrame({"audience_type": "t", "user_id": users[:180], "matching_id": users[:180]})
    evaluation = pv.ModelEvaluationConfig(("ROC_CURVE",), ("ROC_CURVE", "JACCARD"))
    types, scores, evaluations = scoring.score(pd.DataFrame({"user_id": users}), features, seeds,
                                               [pv.ModelType(model_type)], evaluation, True, False)
    assert types.values.tolist() == [["t", 180, 220, True]]
    # The 20 seed-like candidates come first.
    assert set(scores.sort_values("rank")["user_id"][:20]) == set(users[180:200])
    report = scoring.quality_report(types, evaluations, evaluation, [model_type])["model_quality"]
    # Held out: seed users and the 20 seed-like others among the rest.
    assert report[0]["postScopeMerge"]["ROC_CURVE"]["auc"] > 0.85
    assert [s["scope"] for s in report[0]["preScopeMerge"]] == ["web"]


def test_a_damaged_lookalike_list_names_no_other_file(pv, tmp_path):
    activated = tmp_path / "activated_audiences.json"
    activated.write_text(json.dumps({"activated_audiences": [
        {"audience_type": "a", "activation_type": "lookalike", "reach": 10, "is_published": True}]}))
    lists = tmp_path / "lists"
    lists.mkdir()
    (lists / "activated_audience_users.json").write_text(json.dumps({"activated_audiences": [
        {"audience_type": "a", "reach": 10, "users_file": "../activated_audiences.json"}]}))
    with pytest.raises(pv.MediaDcrError, match="^The lookalike audience list is damaged$"):
        pv.get_activated_audience(
            requested_audience=pv.RequestedAudience("a", "lookalike", 10), activated_audiences_path=str(activated),
            lookalike_audiences_dir=str(lists), lookalike_audiences_config_path=str(lists / "activated_audience_users.json"),
            overlap_db_path=None, matching_db_path=None, output_csv_path=str(tmp_path / "out.csv"),
            output_dir=str(tmp_path), require_is_published=True)


@pytest.mark.parametrize("archive, scored", [("data_lab_v5", True), ("media_insights_v5", False)])
def test_a_seed_of_150_rows_from_149_users(tmp_path, monkeypatch, archive, scored):
    """The v4 archive (data_lab_v5) sizes a seed audience by its rows, the v5
    archive by its distinct users; direct calls with the scripts' keywords."""
    monkeypatch.setenv("PV_MEDIA_DCR_TABLE_FORMAT", "csv")
    data = tmp_path / "data"
    data.mkdir()
    (data / "matching").write_text("".join(f"u{i:03d},m{i:03d}\n" for i in range(300)) + "u000,n000\n")
    (data / "segments").write_text("".join(f"u{i:03d},{'a' if i < 149 else 'b'}\n" for i in range(300)))
    # 149 users, one of them through two matching ids: 150 rows.
    (data / "dataset.parquet").write_text("".join(f"m{i:03d},boat\n" for i in range(149)) + "n000,boat\n")

    def out(name):
        return str(tmp_path / name)

    scratch = {"temp_dir": out("scratch"), "ss": None}
    with support_archives.imported(archive, tmp_path / "package") as pv:
        assert pv.fixes.FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG is not scored
        pv.ingest_audiences(output_dir=out("audiences"), path=str(data / "dataset.parquet"), **scratch)
        pv.ingest_matching(output_dir=out("matching"), csv_path=str(data / "matching"), **scratch)
        pv.ingest_segments(output_dir=out("segments"), csv_path=str(data / "segments"), **scratch)
        pv.compute_relevant_users(output_dir=out("relevant"), segments_path=out("segments/segments.parquet"),
                                  embeddings_path=None, **scratch)
        pv.overlap_basic(audiences_path=out("audiences/audiences.parquet"), matching_path=out("matching/matching.parquet"),
                         output_dir=out("overlap"), min_overlap_size_in_statistics=150, add_noise=False,
                         hide_absolute_values_from_insights=False, **scratch)
        pv.prepare_training_data(
            output_dir=out("training"), relevant_users_path=out("relevant/relevant_users.parquet"),
            segments_file=out("segments/segments.parquet"), matching_file=out("matching/matching.parquet"),
            embeddings_file=None, demographics_file=None, overlap_file=out("overlap/overlap.parquet"),
            overlap_statistics_file=out("overlap/overlap.json"), **scratch)
        pv.score_users(output_dir=out("scores"), ss=None, training_data_dir_path=out("training"),
                       model_evaluation_config=None, model_types=[pv.ModelType.XGB], store_scored_users=True)
    types = pd.read_csv(tmp_path / "scores" / "audience_types.parquet")
    assert types.values.tolist() == [["boat", 150 if scored else 149, 151 if scored else 0, scored]]
    assert not (tmp_path / "scratch").exists()


def test_parquet_tables_need_an_engine_or_the_csv_switch(tmp_path, monkeypatch):
    monkeypatch.delenv("PV_MEDIA_DCR_TABLE_FORMAT", raising=False)
    (tmp_path / "matching").write_text("u1,m1\n")
    with support_archives.imported("media_insights_v5", tmp_path / "package") as pv:
        with pytest.raises(pv.tables.TableEngineMissing, match="set PV_MEDIA_DCR_TABLE_FORMAT=csv"):
            pv.ingest_matching(output_dir=str(tmp_path / "out"), csv_path=str(tmp_path / "matching"), ss=None,
                               temp_dir=str(tmp_path))
