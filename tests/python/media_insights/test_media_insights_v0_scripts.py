"""The node scripts of v0 (and v1) media insights rooms and the media package
they unpack.

The scripts run as real processes, in the order their nodes depend on each
other, on a small room: each node gets its own /input folder holding its
mounts (links to the outputs of earlier nodes, the leaves, the package
archive and the configuration file) and its own /output folder. The fixed
enclave paths of each script are rewritten to those folders. The package
archive is the one the compiler embeds, as every v0 room carries it.
"""
import json
import os
import sys
import tarfile
from pathlib import Path

import numpy as np
import pytest

from node_room import STUBS, NodeRoom, own

SOURCE_DIR = Path(os.environ.get("TAMRIC_SOURCE_DIR", Path(__file__).resolve().parents[3]))
SCRIPTS = SOURCE_DIR / "tamric" / "templates" / "media_insights" / "v0"
PACKAGE_ROOT = SOURCE_DIR / "tamric" / "support" / "media_insights" / "v0"
TESTS = Path(__file__).resolve().parents[1]

# The package is imported from its sources: leave no compiled files beside them.
sys.dont_write_bytecode = True
for path in (str(STUBS), str(PACKAGE_ROOT), str(TESTS)):
    if path not in sys.path:
        sys.path.insert(0, path)

import pv_media_dcr as pv  # noqa: E402
from pv_media_dcr import model  # noqa: E402
import support_archives  # noqa: E402

ARCHIVE = "media_insights_v0"

PACKAGE = ("pv_media_dcr.tar.gz", "pv_media_dcr")
CONFIG = ("lm_dcr_config.json", "lm_dcr_config.json")


# Node name -> (script file, mounted as, further mounts in order), as the
# compiled graph wires them with every feature on.
NODES = {
    "ingest_demographics": ("ingest_demographics.py", "ingest.py", [own("demographics"), PACKAGE, CONFIG]),
    "ingest_segments": ("ingest_segments.py", "ingest.py", [own("segments"), PACKAGE, CONFIG]),
    "ingest_embeddings": ("ingest_embeddings.py", "ingest.py", [own("embeddings"), PACKAGE, CONFIG]),
    "ingest_audiences": ("ingest_audiences.py", "ingest.py", [("audiences", "audiences_validation"), PACKAGE, CONFIG]),
    "ingest_matching": ("ingest_matching.py", "ingest.py",
                        [own("ingest_audiences"), own("matching"), PACKAGE, CONFIG]),
    "compute_relevant_users": ("compute_relevant_users.py", "run.py",
                               [own("ingest_embeddings"), own("ingest_segments"), PACKAGE, CONFIG]),
    "overlap_basic": ("overlap_basic.py", "run.py", [own("ingest_matching"), own("ingest_audiences"), PACKAGE, CONFIG]),
    "compute_overlap_statistics": ("compute_overlap_statistics.py", "run.py", [own("overlap_basic"), PACKAGE, CONFIG]),
    "prepare_training_data": ("prepare_training_data.py", "run.py", [
        own("ingest_demographics"), own("ingest_segments"), own("ingest_embeddings"),
        own("compute_relevant_users"), own("ingest_matching"), own("overlap_basic"), PACKAGE, CONFIG]),
    "score_users": ("score_users.py", "run.py", [own("prepare_training_data"), PACKAGE, CONFIG]),
    "persist_lookalike_audience_users": ("persist_lookalike_audience_users.py", "run.py",
                                         [own("activated_audiences.json"), own("score_users"), PACKAGE, CONFIG]),
    "compute_insights": ("compute_insights.py", "run.py", [
        own("compute_relevant_users"), own("overlap_basic"), own("ingest_audiences"), own("ingest_matching"),
        own("ingest_demographics"), own("ingest_segments"), PACKAGE, CONFIG]),
    "compute_available_audiences": ("compute_available_audiences.py", "run.py",
                                    [own("overlap_basic"), own("score_users"), PACKAGE, CONFIG]),
    "get_audiences_for_advertiser": ("get_audiences_for_advertiser.py", "run.py",
                                     [own("activated_audiences.json"), own("compute_available_audiences"), CONFIG]),
    "get_audiences_for_publisher": ("get_audiences_for_publisher.py", "view.py",
                                    [own("activated_audiences.json"), CONFIG]),
    "get_audience_user_list": ("get_audience_user_list.py", "run.py", [
        own("activated_audiences.json"), own("requested_audience.json"), PACKAGE, CONFIG,
        own("persist_lookalike_audience_users"), own("overlap_basic")]),
    "retrieve_model_quality_report": ("retrieve_model_quality_report.py", "run.py",
                                      [own("score_users"), PACKAGE, CONFIG]),
}

ALL_FEATURES_CONFIG = {
    "modelEvaluation": {"preScopeMerge": ["ROC_CURVE", "JACCARD"],
                        "postScopeMerge": ["ROC_CURVE", "DISTANCE_TO_EMBEDDING", "JACCARD"]},
    "enableDebugMode": False,
    "enableRetargeting": True,
    "enableInsights": True,
    "enableLookalike": True,
}


def build_archive(path):
    """The archive as the room carries it."""
    Path(path).write_bytes(support_archives.archive_bytes(ARCHIVE))


class Room(NodeRoom):
    """A media insights room: the node table above, the configuration and the archive as leaves."""

    def __init__(self, root, config=ALL_FEATURES_CONFIG, nodes=NODES, archive=ARCHIVE):
        super().__init__(root, SCRIPTS, nodes, {"PV_MEDIA_DCR_NOISE_SEED": "11"})
        (root / "leaves" / "pv_media_dcr.tar.gz").write_bytes(support_archives.archive_bytes(archive))
        self.sources["pv_media_dcr"] = root / "leaves" / "pv_media_dcr.tar.gz"
        self.leaf("lm_dcr_config.json", json.dumps(config, separators=(",", ":")))


# --- fixture room -------------------------------------------------------------
#
# 400 publisher users p000..p399 with matching ids m000..m399.
# Advertiser audiences: "credit_card" holds m000..m199 (overlap 200, above the
# minimum of 150) and 50 ids the publisher lacks; "mortgage" holds m300..m339
# (overlap 40, below); a third type whose name is SQL holds m340..m359.
# Embeddings (scopes "web" and "app"): the credit card users and p200..p219
# (their lookalikes) lie near one direction, everyone else near another.

SQL_TYPE = "x'); DROP TABLE overlap; --"
CREDIT_CARD = [f"p{i:03d}" for i in range(200)]
LOOKALIKES = [f"p{i:03d}" for i in range(200, 220)]


def embedding_rows():
    rng = np.random.default_rng(5)
    rows = []
    for i in range(400):
        user = f"p{i:03d}"
        centre = np.array([1.0, 0.2, 0.0]) if i < 220 else np.array([0.0, 1.0, 0.4])
        for scope in ("web", "app") if i % 2 == 0 else ("web",):
            vector = centre + rng.normal(0, 0.08, 3)
            rows.append([user, scope] + [f"{v:.5f}" for v in vector])
    return rows


def fill_room(room):
    room.table("matching", [[f"p{i:03d}", f"m{i:03d}"] for i in range(400)])
    audiences = [[f"m{i:03d}", "credit_card"] for i in range(200)]
    audiences += [[f"x{i:03d}", "credit_card"] for i in range(50)]
    audiences += [[f"m{i:03d}", "mortgage"] for i in range(300, 340)]
    # Quoted for the CSV file; the type itself has no double quotes.
    audiences += [[f"m{i:03d}", f'"{SQL_TYPE}"'] for i in range(340, 360)]
    validated = room.root / "leaves" / "audiences_validation"
    validated.mkdir()
    (validated / "dataset.csv").write_text("".join(",".join(row) + "\n" for row in audiences))
    room.sources["audiences_validation"] = validated
    segments = [[f"p{i:03d}", "finance"] for i in range(180)]
    segments += [[f"p{i:03d}", "sports"] for i in range(0, 400, 3)]
    room.table("segments", segments)
    room.table("demographics", [[f"p{i:03d}", "25-34" if i % 2 else "35-44", "" if i % 5 == 0 else "f"]
                                for i in range(400)])
    room.table("embeddings", embedding_rows())


def activate(room, entries, manifest_hash="ab" * 32):
    room.leaf("activated_audiences.json",
              json.dumps({"advertiser_manifest_hash": manifest_hash, "activated_audiences": entries}))


def request(room, audience_type, activation_type, reach=None):
    room.leaf("requested_audience.json",
              json.dumps({"audience_type": audience_type, "activation_type": activation_type, "reach": reach}))


ACTIVATIONS = [
    {"audience_type": "credit_card", "activation_type": "lookalike", "reach": 10, "is_published": True},
    # Below the overlap minimum: never available, yet activated by hand.
    {"audience_type": "mortgage", "activation_type": "retarget", "is_published": True},
    {"audience_type": "credit_card", "activation_type": "lookalike", "reach": 20, "is_published": False},
]


@pytest.fixture(scope="module")
def room(tmp_path_factory):
    """A room run up to every node that does not depend on the request parameter."""
    room = Room(tmp_path_factory.mktemp("room"))
    fill_room(room)
    activate(room, ACTIVATIONS)
    for node in ("ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences",
                 "ingest_matching", "compute_relevant_users", "overlap_basic", "compute_overlap_statistics",
                 "prepare_training_data", "score_users", "persist_lookalike_audience_users", "compute_insights",
                 "compute_available_audiences", "get_audiences_for_advertiser", "get_audiences_for_publisher",
                 "retrieve_model_quality_report"):
        room.run(node)
    return room


# --- the chain ----------------------------------------------------------------


def test_the_chain_wires_the_nodes_as_a_compiled_room_does():
    """NODES above is the graph of a compiled room with every feature on:
    the same scripts, mounted under the same names, reading the same nodes."""
    import _tamric_py
    import proto_api

    classes = proto_api.classes()
    spec = {"attestationProtoBase64": "AA==", "workerProtocol": 1}
    request = {
        "id": "r", "name": "r", "mainPublisherEmail": "p", "mainAdvertiserEmail": "a", "publisherEmails": ["p"],
        "advertiserEmails": ["a"], "observerEmails": [], "agencyEmails": [], "enableDebugMode": False,
        "enableInsights": True, "enableLookalike": True, "enableRetargeting": True,
        "authenticationRootCertificatePem": "", "driverEnclaveSpecification": dict(spec, id="d"),
        "pythonEnclaveSpecification": dict(spec, id="p"), "matchingIdFormat": "STRING",
        "modelEvaluation": ALL_FEATURES_CONFIG["modelEvaluation"]}
    room_text = _tamric_py.create_media_insights_dcr_serialized(json.dumps({"v0": request}))
    room = proto_api.parse_delimited(classes["DataRoom"], _tamric_py.compile_media_insights_dcr_serialized(room_text))
    branches = {e.id: e.compute_node.branch for e in room.initial_configuration.elements
                if e.WhichOneof("element") == "compute_node" and e.compute_node.WhichOneof("node") == "branch"}

    def content(node):
        return proto_api.parse_delimited(classes["StaticContentConfiguration"], branches[node].config).content.content

    for node, (script, mounted_as, mounts) in NODES.items():
        task = proto_api.parse_delimited(classes["ContainerWorkerConfiguration"], branches[node].config).task
        wired = [(p.path, p.dependency) for p in task.mount_points]
        assert wired[0][0] == mounted_as, node
        assert wired[1:] == mounts, node
        assert content(wired[0][1]) == (SCRIPTS / script).read_bytes(), node
    assert json.loads(content("lm_dcr_config.json")) == ALL_FEATURES_CONFIG


def test_ingest_report_describes_the_advertiser_data(room):
    report = room.json("ingest_audiences", "report.json")
    assert report["num_rows"] == 310 and report["num_duplicate_rows"] == 0
    assert report["audiences"] == [
        {"audience_type": "credit_card", "num_matching_ids": 250},
        {"audience_type": "mortgage", "num_matching_ids": 40},
        {"audience_type": SQL_TYPE, "num_matching_ids": 20},
    ]


def test_overlap_is_kept_and_published_only_above_the_minimum(room):
    statistics = room.json("compute_overlap_statistics", "overlap.json")
    assert statistics == room.json("overlap_basic", "overlap.json")
    by_type = {s["audience_type"]: s for s in statistics["overlap_statistics"]}
    assert statistics["min_overlap_size"] == 150
    assert by_type["credit_card"]["above_minimum"] and abs(by_type["credit_card"]["overlap_size"] - 200) <= 60
    for small in ("mortgage", SQL_TYPE):
        assert by_type[small]["overlap_size"] is None and not by_type[small]["above_minimum"]
    import sqlite3

    with sqlite3.connect(room.output("overlap_basic") / "overlap.db") as db:
        kept = db.execute("SELECT audience_type, COUNT(*) FROM overlap GROUP BY audience_type").fetchall()
    assert kept == [("credit_card", 200)]


def test_working_databases_are_not_left_in_the_outputs(room):
    for node in ("prepare_training_data", "compute_insights"):
        assert not (room.output(node) / "db.db").exists()
    assert (room.output("prepare_training_data") / "training_data.db").exists()


def test_available_audiences_offer_retargeting_and_lookalike_above_the_minimum(room):
    available = room.json("compute_available_audiences", "available_audiences.json")["available_audiences"]
    assert {a["audience_type"] for a in available} == {"credit_card"}
    assert all(a["type"] == a["activation_type"] for a in available)
    assert [(a["activation_type"], a["reach"]) for a in available] == [("retarget", None)] + [
        ("lookalike", r) for r in (5, 10, 15, 20, 25, 30)
    ]
    # 200 candidates: every relevant user outside the seed.
    assert [a["size"] for a in available if a["activation_type"] == "lookalike"] == [10, 20, 30, 40, 50, 60]


@pytest.mark.parametrize(
    "lookalike, retargeting, offered",
    [(True, False, {"lookalike"}), (False, True, {"retarget"}), (False, False, set())],
)
def test_available_audiences_follow_the_room_flags(room, lookalike, retargeting, offered):
    config = dict(ALL_FEATURES_CONFIG, enableLookalike=lookalike, enableRetargeting=retargeting)
    room.leaf("lm_dcr_config.json", json.dumps(config))
    try:
        room.run("compute_available_audiences")
        available = room.json("compute_available_audiences", "available_audiences.json")["available_audiences"]
        assert {a["activation_type"] for a in available} == offered
    finally:
        room.leaf("lm_dcr_config.json", json.dumps(ALL_FEATURES_CONFIG))
        room.run("compute_available_audiences")


def test_lookalike_lists_hold_the_nearest_candidates(room):
    listed = room.json("persist_lookalike_audience_users", "activated_audience_users.json")
    assert listed == {"activated_audiences": [
        {"audience_type": "credit_card", "reach": 10, "users_file": "users_001.csv"},
        {"audience_type": "credit_card", "reach": 20, "users_file": "users_002.csv"},
    ]}
    assert sorted(room.lines("persist_lookalike_audience_users", "users_001.csv")) == LOOKALIKES
    twenty = room.lines("persist_lookalike_audience_users", "users_002.csv")
    assert len(twenty) == 40 and set(LOOKALIKES) <= set(twenty) and not set(twenty) & set(CREDIT_CARD)


def test_advertiser_view_keeps_an_unavailable_activation_and_adds_defaults(room):
    view = room.json("get_audiences_for_advertiser", "activated_audiences.json")
    assert view == {
        "advertiser_manifest_hash": "ab" * 32,
        "activated_audiences": ACTIVATIONS + [
            {"audience_type": "credit_card", "activation_type": "retarget", "is_published": False},
        ],
    }


def test_publisher_view_shows_the_published_activations(room):
    view = room.json("get_audiences_for_publisher", "activated_audiences.json")
    assert view == {"advertiser_manifest_hash": "ab" * 32, "activated_audiences": ACTIVATIONS[:2]}


def test_model_quality_report_has_the_configured_metrics(room):
    report = room.json("retrieve_model_quality_report", "model_quality_report.json")["model_quality"]
    assert [entry["audience_type"] for entry in report] == ["credit_card"]
    entry = report[0]
    assert [scope["scope"] for scope in entry["preScopeMerge"]] == ["app", "web"]
    for scope in entry["preScopeMerge"]:
        assert set(scope) == {"scope", "ROC_CURVE", "JACCARD"}
    post = entry["postScopeMerge"]
    assert set(post) == {"ROC_CURVE", "DISTANCE_TO_EMBEDDING", "JACCARD"}
    # The held-out seed users lie in the seed's cluster; only the 20
    # lookalikes among the candidates are as close.
    assert post["ROC_CURVE"]["auc"] > 0.85
    assert post["ROC_CURVE"]["fpr"][0] == 0 and post["ROC_CURVE"]["tpr"][-1] == 1
    distances = post["DISTANCE_TO_EMBEDDING"]
    assert distances["mean_distance_seed"] < distances["mean_distance_candidates"]


def test_insights_compare_the_overlap_with_the_base(room):
    insights = room.json("compute_insights", "insights.json")
    assert insights["audience_types"] == [
        {"audience_type": "credit_card", "has_insights": True},
        {"audience_type": "mortgage", "has_insights": False},
        {"audience_type": SQL_TYPE, "has_insights": False},
    ]
    rows = {(r["attribute"], r["value"]): r for r in insights["insights"]}
    # 180 of the 200 overlap users are in "finance", 180 of 400 base users;
    # "sports" (67 overlap users) is below the published minimum of 100.
    finance = rows[("segment", "finance")]
    assert finance["audience_type"] == "credit_card"
    assert abs(finance["share_in_overlap"] - 0.9) < 0.1 and finance["share_in_base"] == 0.45
    assert finance["affinity_ratio"] > 1.5
    assert ("segment", "sports") not in rows
    assert ("age", "35-44") in rows and ("gender", "f") in rows


@pytest.mark.parametrize(
    "activations, requested, message",
    [
        # Activated and published, but below the overlap minimum.
        (ACTIVATIONS, ("mortgage", "retarget", None), "The requested audience is not available"),
        (ACTIVATIONS, ("credit_card", "lookalike", 20), "The requested audience has not been published by the advertiser"),
        (ACTIVATIONS, ("credit_card", "lookalike", 15), "The requested audience has not been published by the advertiser"),
        (ACTIVATIONS, ("credit_card", "retarget", None), "The requested audience has not been published by the advertiser"),
        (ACTIVATIONS, (SQL_TYPE, "retarget", None), "The requested audience has not been published by the advertiser"),
        ([{"audience_type": SQL_TYPE, "activation_type": "retarget", "is_published": True}],
         (SQL_TYPE, "retarget", None), "The requested audience is not available"),
    ],
)
def test_audience_user_list_serves_only_published_available_audiences(room, activations, requested, message):
    activate(room, activations)
    request(room, *requested)
    room.fails("get_audience_user_list", message)
    assert not (room.output("get_audience_user_list") / "audience_users.csv").exists()


def test_audience_user_list_serves_published_audiences(room):
    activate(room, ACTIVATIONS + [{"audience_type": "credit_card", "activation_type": "retarget", "is_published": True}])
    request(room, "credit_card", "retarget")
    room.run("get_audience_user_list")
    assert room.lines("get_audience_user_list", "audience_users.csv") == CREDIT_CARD
    # The request carries the reach as a 32-bit float.
    request(room, "credit_card", "lookalike", 10.0)
    room.run("get_audience_user_list")
    assert (room.output("get_audience_user_list") / "audience_users.csv").read_text() == (
        room.output("persist_lookalike_audience_users") / "users_001.csv").read_text()


def test_requested_audience_takes_only_its_three_members(room):
    activate(room, ACTIVATIONS)
    room.leaf("requested_audience.json", json.dumps(
        {"audience_type": "credit_card", "activation_type": "lookalike", "reach": 10, "users_file": "../x"}))
    done = room.run("get_audience_user_list", check=False)
    assert done.returncode == 1 and "unexpected keyword argument 'users_file'" in done.stderr


# --- single scripts on their own fixtures -------------------------------------


def test_missing_optional_datasets(tmp_path):
    room = Room(tmp_path)
    room.table("demographics", [])
    for node in ("ingest_demographics", "ingest_segments", "ingest_embeddings"):
        room.run(node)
        assert list(room.output(node).iterdir()) == []
    # Without segments nothing runs at all, not even the configuration check.
    room.leaf("lm_dcr_config.json", "not json")
    room.run("ingest_segments")
    room.fails("ingest_demographics", "The room configuration file is not valid JSON")


def test_insights_require_segments(tmp_path):
    room = Room(tmp_path)
    room.fails("compute_insights", "Computation of data insights requires segments information")


def test_quality_report_needs_a_model_evaluation_configuration(tmp_path):
    config = dict(ALL_FEATURES_CONFIG, modelEvaluation=None)
    room = Room(tmp_path, config)
    fill_room(room)
    for node in ("ingest_segments", "ingest_embeddings", "ingest_audiences", "ingest_matching",
                 "compute_relevant_users", "overlap_basic", "ingest_demographics", "prepare_training_data",
                 "score_users"):
        room.run(node)
    room.fails("retrieve_model_quality_report", "Model evaluation is not configured for this data room")


AVAILABLE = {"available_audiences": [
    {"audience_type": "credit_card", "activation_type": "retarget", "type": "retarget", "reach": None, "size": 300},
    {"audience_type": "credit_card", "activation_type": "lookalike", "type": "lookalike", "reach": 5, "size": 9},
    {"audience_type": "mortgage", "activation_type": "retarget", "type": "retarget", "reach": None, "size": 200},
]}


def default(audience_type):
    return {"audience_type": audience_type, "activation_type": "retarget", "is_published": False}


@pytest.mark.parametrize(
    "activation_text, expected",
    [
        (None, {"advertiser_manifest_hash": None, "activated_audiences": [default("credit_card"), default("mortgage")]}),
        ("", {"advertiser_manifest_hash": None, "activated_audiences": [default("credit_card"), default("mortgage")]}),
        ('{"activated_audiences": [{"audience_type": "credit_card", "activation_type": "retarget", "is_published": true}]}',
         {"advertiser_manifest_hash": None, "activated_audiences": [
             {"audience_type": "credit_card", "activation_type": "retarget", "is_published": True},
             default("mortgage")]}),
        # A retargeting type that is no longer available, and a lookalike of a
        # listed type, remove nothing.
        ('{"advertiser_manifest_hash": "h", "activated_audiences": ['
         '{"audience_type": "gone", "activation_type": "retarget", "is_published": true},'
         '{"audience_type": "mortgage", "activation_type": "lookalike", "reach": 5, "is_published": false}]}',
         {"advertiser_manifest_hash": "h", "activated_audiences": [
             {"audience_type": "gone", "activation_type": "retarget", "is_published": True},
             {"audience_type": "mortgage", "activation_type": "lookalike", "reach": 5, "is_published": False},
             default("credit_card"), default("mortgage")]}),
        ('{"advertiser_manifest_hash": "h"}',
         {"advertiser_manifest_hash": "h", "activated_audiences": [default("credit_card"), default("mortgage")]}),
    ],
)
def test_advertiser_view(tmp_path, activation_text, expected):
    room = Room(tmp_path)
    available = room.output("compute_available_audiences")
    available.mkdir(parents=True)
    (available / "available_audiences.json").write_text(json.dumps(AVAILABLE))
    if activation_text is not None:
        room.leaf("activated_audiences.json", activation_text)
    room.run("get_audiences_for_advertiser")
    assert room.json("get_audiences_for_advertiser", "activated_audiences.json") == expected


def test_publisher_view_filters_on_is_published(tmp_path):
    room = Room(tmp_path)
    room.run("get_audiences_for_publisher")
    assert room.json("get_audiences_for_publisher", "activated_audiences.json") == {
        "advertiser_manifest_hash": None, "activated_audiences": []}
    entries = [
        {"audience_type": "a", "activation_type": "retarget", "is_published": True},
        {"audience_type": "b", "activation_type": "retarget", "is_published": False},
        {"audience_type": "c", "activation_type": "retarget"},
    ]
    activate(room, entries, manifest_hash=None)
    room.run("get_audiences_for_publisher")
    assert room.json("get_audiences_for_publisher", "activated_audiences.json") == {
        "advertiser_manifest_hash": None, "activated_audiences": entries[:1]}


# --- package functions ----------------------------------------------------------


@pytest.mark.parametrize(
    "text, message",
    [
        ("[]", "The room configuration must be a JSON object"),
        ('{"modelEvaluation": null, "enableDebugMode": false, "enableRetargeting": 1, '
         '"enableInsights": false, "enableLookalike": false}',
         'The room configuration needs the boolean "enableRetargeting"'),
        ('{"modelEvaluation": {"preScopeMerge": ["roc_curve"], "postScopeMerge": []}, "enableDebugMode": false, '
         '"enableRetargeting": false, "enableInsights": false, "enableLookalike": false}',
         '"modelEvaluation.preScopeMerge" must be a list of ROC_CURVE, DISTANCE_TO_EMBEDDING, JACCARD'),
    ],
)
def test_load_config_refuses_malformed_files(tmp_path, text, message):
    path = tmp_path / "lm_dcr_config.json"
    path.write_text(text)
    with pytest.raises(pv.MediaDcrError, match="^" + message.replace("(", r"\(") + "$"):
        pv.load_config(str(path))


def test_load_config_reads_the_compiled_text(tmp_path):
    path = tmp_path / "lm_dcr_config.json"
    path.write_text('{"modelEvaluation":{"preScopeMerge":["ROC_CURVE"],"postScopeMerge":[]},"enableDebugMode":false,'
                    '"enableRetargeting":false,"enableInsights":false,"enableLookalike":true}')
    config = pv.load_config(str(path))
    assert config.model_evaluation == pv.ModelEvaluationConfig(("ROC_CURVE",), ())
    assert (config.enable_lookalike, config.enable_retargeting) == (True, False)


@pytest.mark.parametrize(
    "function, text, message",
    [
        (pv.ingest_audiences, "m1,a,extra\n", "The audiences table has 3 columns, expected 2"),
        (pv.ingest_audiences, "m1,a\n,b\n", "Row 2 of the audiences table lacks a required value"),
        (pv.ingest_segments, "u1\n", "The segments table has 1 columns, expected 2"),
        (pv.ingest_embeddings, "u1,s,0.5\nu2,s,abc\n", "The embeddings table holds a value that is not a number"),
        (pv.ingest_embeddings, "u1,s,inf\n", "The embeddings table holds an infinite value"),
    ],
)
def test_ingest_refuses_malformed_tables(tmp_path, function, text, message):
    path = tmp_path / "table.csv"
    path.write_text(text)
    with pytest.raises(pv.MediaDcrError, match=f"^{message}$"):
        function(output_dir=str(tmp_path / "out"), csv_path=str(path))


def test_embeddings_keep_nulls_and_the_empty_scope(tmp_path):
    import sqlite3

    path = tmp_path / "embeddings.csv"
    path.write_text("u1,,0.5,1\nu2,web,,2\nu1,,9,9\n")
    pv.ingest_embeddings(output_dir=str(tmp_path), csv_path=str(path))
    with sqlite3.connect(tmp_path / "embeddings.db") as db:
        rows = db.execute("SELECT * FROM embeddings ORDER BY user_id").fetchall()
    assert rows == [("u1", "", 0.5, 1.0), ("u2", "web", None, 2.0)]


@pytest.mark.parametrize(
    "labels, scores, auc, jaccard",
    [
        ([1, 1, 0, 0], [0.9, 0.8, 0.2, 0.1], 1.0, 1.0),
        ([0, 0, 1, 1], [0.9, 0.8, 0.2, 0.1], 0.0, 0.0),
        # Equal scores: one step through the whole group, the diagonal; the
        # top pick among equals counts as a miss.
        ([1, 0], [0.5, 0.5], 0.5, 0.0),
        ([1, 0, 1, 0], [0.9, 0.7, 0.6, 0.1], 0.75, 1 / 3),
    ],
)
def test_metrics(labels, scores, auc, jaccard):
    assert model.roc_curve(labels, scores)["auc"] == auc
    assert model.jaccard(labels, scores)["jaccard"] == round(jaccard, 4)
    assert model.roc_curve([0, 0], [0.1, 0.2]) == {"fpr": [], "tpr": [], "auc": None}


def test_long_roc_curves_are_thinned_but_keep_their_ends_and_area():
    labels = np.arange(1000) % 2
    scores = np.linspace(1, 0, 1000)
    curve = model.roc_curve(labels, scores)
    assert len(curve["fpr"]) == model.ROC_POINTS
    assert (curve["fpr"][0], curve["tpr"][0], curve["fpr"][-1], curve["tpr"][-1]) == (0, 0, 1, 1)
    assert curve["fpr"] == sorted(curve["fpr"]) and curve["tpr"] == sorted(curve["tpr"])
    # Each positive follows one more negative than the one before: (0 + ... + 499) / 500².
    assert curve["auc"] == 0.499


@pytest.mark.parametrize(
    "members",
    [
        {"audience_type": 3, "activation_type": "retarget"},
        {"audience_type": "a", "activation_type": "lookalike", "reach": "10"},
        {"audience_type": "a", "activation_type": "lookalike", "reach": True},
    ],
)
def test_requested_audience_checks_its_members(members):
    with pytest.raises(pv.MediaDcrError):
        pv.RequestedAudience(**members)


def test_damaged_lookalike_list_names_no_other_file(tmp_path):
    activated = tmp_path / "activated_audiences.json"
    activated.write_text(json.dumps({"activated_audiences": [
        {"audience_type": "a", "activation_type": "lookalike", "reach": 10, "is_published": True}]}))
    lists = tmp_path / "lists"
    lists.mkdir()
    (lists / "activated_audience_users.json").write_text(json.dumps({"activated_audiences": [
        {"audience_type": "a", "reach": 10, "users_file": "../activated_audiences.json"}]}))
    with pytest.raises(pv.MediaDcrError, match="^The lookalike audience list is damaged$"):
        pv.get_activated_audience(
            requested_audience=pv.RequestedAudience("a", "lookalike", 10),
            activated_audiences_path=str(activated), lookalike_audiences_dir=str(lists),
            lookalike_audiences_config_path=str(lists / "activated_audience_users.json"),
            overlap_db_path=None, output_csv_path=str(tmp_path / "out.csv"), output_dir=str(tmp_path))


def test_noise_repeats_with_the_seed_and_stays_off_when_asked():
    pv.set_noise_seed(3)
    try:
        draws = [pv.noise.noisy_count(100, pv.noise.generator()) for _ in range(3)]
    finally:
        pv.set_noise_seed(None)
    assert len(set(draws)) == 1
    assert pv.noise.noisy_count(7, None, add_noise=False) == 7


def test_archive_holds_every_package_source_under_one_top_directory(tmp_path):
    path = tmp_path / "pv_media_dcr.tar.gz"
    build_archive(path)
    with tarfile.open(path) as tar:
        members = {member.name: tar.extractfile(member).read() for member in tar.getmembers()}
    sources = sorted((PACKAGE_ROOT / "pv_media_dcr").glob("*.py"))
    assert sorted(members) == [f"pv_media_dcr/{source.name}" for source in sources]
    for source in sources:
        assert members[f"pv_media_dcr/{source.name}"] == source.read_bytes()


# --- v1 rooms: v0's scripts and package, absolute values hidden on request ---

V1_SCRIPTS = SOURCE_DIR / "tamric" / "templates" / "media_insights" / "v1"
# The two scripts of its own; a path joined to an absolute one is that path.
V1_NODES = dict(NODES, overlap_basic=(V1_SCRIPTS / "overlap_basic.py",) + NODES["overlap_basic"][1:],
                compute_insights=(V1_SCRIPTS / "compute_insights.py",) + NODES["compute_insights"][1:])
V1_INSIGHTS_CHAIN = ("ingest_demographics", "ingest_segments", "ingest_embeddings", "ingest_audiences",
                     "ingest_matching", "compute_relevant_users", "overlap_basic", "compute_overlap_statistics",
                     "compute_insights")


def v1_room(root, hide, ingested=None):
    """A v1 room run through the insights; the ingests of `ingested`, a room
    run before, are read instead of running them again."""
    room = Room(root, dict(ALL_FEATURES_CONFIG, hideAbsoluteValuesFromInsights=hide), V1_NODES, "media_insights_v1")
    fill_room(room)
    for node in V1_INSIGHTS_CHAIN:
        if ingested is not None and node.startswith(("ingest_", "compute_relevant_users")):
            room.sources[node] = ingested.output(node)
        else:
            room.run(node)
    return room


@pytest.fixture(scope="module")
def v1_rooms(tmp_path_factory, room):
    shown = v1_room(tmp_path_factory.mktemp("v1_shown"), False)
    return {False: shown, True: v1_room(tmp_path_factory.mktemp("v1_hidden"), True, shown)}


def test_v1_without_hiding_publishes_what_v0_publishes(room, v1_rooms):
    shown = v1_rooms[False]
    for node, name in (("compute_overlap_statistics", "overlap.json"), ("compute_insights", "insights.json")):
        assert shown.json(node, name) == room.json(node, name), node


def test_v1_hiding_publishes_shares_only(v1_rooms):
    import sqlite3

    shown, hidden = v1_rooms[False], v1_rooms[True]
    sizes = shown.json("compute_overlap_statistics", "overlap.json")
    shares = hidden.json("compute_overlap_statistics", "overlap.json")
    assert shares == hidden.json("overlap_basic", "overlap.json")
    assert shares["min_overlap_size"] == sizes["min_overlap_size"]
    expected = []
    for s in sizes["overlap_statistics"]:
        share = round(min(1.0, s["overlap_size"] / s["advertiser_size"]), 3) if s["above_minimum"] else None
        expected.append({"audience_type": s["audience_type"], "overlap_share": share, "above_minimum": s["above_minimum"]})
    assert shares["overlap_statistics"] == expected
    assert 0.5 < expected[0]["overlap_share"] <= 1.0
    # Later nodes read the counts, which stay in the database.
    for room in (shown, hidden):
        with sqlite3.connect(room.output("overlap_basic") / "overlap.db") as db:
            assert db.execute("SELECT COUNT(*) FROM overlap").fetchone() == (200,)
            assert db.execute("SELECT COUNT(*) FROM statistics WHERE overlap_size IS NOT NULL").fetchone() == (1,)

    counted = shown.json("compute_insights", "insights.json")
    hidden_insights = hidden.json("compute_insights", "insights.json")
    assert hidden_insights["audience_types"] == counted["audience_types"]
    assert hidden_insights["insights"] and all("overlap_count" not in row for row in hidden_insights["insights"])
    assert hidden_insights["insights"] == [{k: v for k, v in row.items() if k != "overlap_count"}
                                           for row in counted["insights"]]


def test_v1_configuration_needs_the_hiding_member(tmp_path):
    room = Room(tmp_path, ALL_FEATURES_CONFIG, V1_NODES, "media_insights_v1")
    fill_room(room)
    room.fails("ingest_audiences", 'The room configuration needs the boolean "hideAbsoluteValuesFromInsights"')
    room.leaf("lm_dcr_config.json", json.dumps(dict(ALL_FEATURES_CONFIG, hideAbsoluteValuesFromInsights="yes")))
    room.fails("ingest_audiences", 'The room configuration needs the boolean "hideAbsoluteValuesFromInsights"')


def test_v1_insights_as_csv_leave_out_the_count(tmp_path, v1_rooms):
    """The package's CSV form, which no script asks for, hides the count too."""
    shown, hidden = v1_rooms[False], v1_rooms[True]
    out = tmp_path / "out"
    code = (
        "import sys, pv_media_dcr as pv\n"
        "pv.compute_data_insights(db_path=sys.argv[1] + '/db.db', output_dir=sys.argv[1], overlap_path=sys.argv[2],"
        " audiences_path=sys.argv[3], matching_path=sys.argv[4], segments_path=sys.argv[5],"
        " relevant_users_path=sys.argv[6], demographics_path=None, round_floats_to=3,"
        " min_postmatch_postround_segment_size=100, min_overlap_size_in_statistics=150, add_noise=False,"
        " drop_na_segments=True, store_results_as_csv=True, hide_absolute_values_from_insights=True)\n")
    package = tmp_path / "package"
    support_archives.extract("media_insights_v1", package)
    import subprocess

    out.mkdir()
    done = subprocess.run(
        [sys.executable, "-c", code, str(out), str(hidden.output("overlap_basic") / "overlap.db"),
         str(shown.output("ingest_audiences") / "audiences.db"), str(shown.output("ingest_matching") / "matching.db"),
         str(shown.output("ingest_segments") / "segments.db"),
         str(shown.output("compute_relevant_users") / "relevant_users.db")],
        env=dict(hidden.env(), PYTHONPATH=f"{package}:{STUBS}"), capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    lines = (out / "insights.csv").read_text().splitlines()
    assert lines[0] == "audience_type,attribute,value,share_in_overlap,share_in_base,affinity_ratio"
    assert len(lines) > 1


# --- v2 rooms: the publisher's and the advertiser's user lists ------------------

V2_SCRIPTS = SOURCE_DIR / "tamric" / "templates" / "media_insights" / "v2"
USER_LIST_TAIL = [PACKAGE, CONFIG, own("persist_lookalike_audience_users"), own("overlap_basic")]
V2_NODES = dict(
    V1_NODES,
    get_audience_user_list=(V2_SCRIPTS / "get_audience_user_list.py",) + NODES["get_audience_user_list"][1:],
    get_audience_user_list_for_advertiser=(
        V2_SCRIPTS / "get_audience_user_list_for_advertiser.py", "run.py",
        [own("get_audiences_for_advertiser"), own("requested_audience.json")] + USER_LIST_TAIL),
)
RETARGETING_ONLY = dict(ALL_FEATURES_CONFIG, enableLookalike=False, hideAbsoluteValuesFromInsights=False)


@pytest.fixture(scope="module")
def v2_room(tmp_path_factory):
    """Retargeting only, run up to the available audiences; each test sets
    the activation file it needs and runs the advertiser's view."""
    room = Room(tmp_path_factory.mktemp("v2"), RETARGETING_ONLY, V2_NODES, "media_insights_v2")
    fill_room(room)
    for node in ("ingest_audiences", "ingest_matching", "overlap_basic", "compute_available_audiences"):
        room.run(node)
    return room


def without_activations(room):
    room.sources.pop("activated_audiences.json", None)
    (room.root / "leaves" / "activated_audiences.json").unlink(missing_ok=True)


def test_v2_publisher_list_serves_only_published_audiences(v2_room):
    activate(v2_room, [{"audience_type": "credit_card", "activation_type": "retarget", "is_published": False}])
    request(v2_room, "credit_card", "retarget")
    v2_room.fails("get_audience_user_list", "The requested audience has not been published by the advertiser")
    activate(v2_room, [{"audience_type": "credit_card", "activation_type": "retarget", "is_published": True}])
    v2_room.run("get_audience_user_list")
    assert v2_room.lines("get_audience_user_list", "audience_users.csv") == CREDIT_CARD


def test_v2_advertiser_list_serves_its_view_before_any_activation(v2_room):
    without_activations(v2_room)
    v2_room.run("get_audiences_for_advertiser")
    view = v2_room.json("get_audiences_for_advertiser", "activated_audiences.json")
    assert view == {"advertiser_manifest_hash": None, "activated_audiences": [default("credit_card")]}
    request(v2_room, "credit_card", "retarget")
    v2_room.run("get_audience_user_list_for_advertiser")
    assert v2_room.lines("get_audience_user_list_for_advertiser", "audience_users.csv") == CREDIT_CARD
    # An audience its view does not list is refused.
    request(v2_room, "credit_card", "lookalike", 10)
    v2_room.fails("get_audience_user_list_for_advertiser",
                  "The requested audience is not among the advertiser's audiences")


def test_v2_advertiser_list_refuses_an_audience_below_the_minimum(v2_room):
    # Activated by hand, so the view lists it, but its overlap was never kept.
    activate(v2_room, [{"audience_type": "mortgage", "activation_type": "retarget", "is_published": True}])
    v2_room.run("get_audiences_for_advertiser")
    request(v2_room, "mortgage", "retarget")
    v2_room.fails("get_audience_user_list_for_advertiser", "The requested audience is not available")
    assert not (v2_room.output("get_audience_user_list_for_advertiser") / "audience_users.csv").exists()
