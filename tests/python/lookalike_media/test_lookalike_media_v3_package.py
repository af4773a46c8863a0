# Runs only Python programs on fixtures (no call into the module).
"""The package pv_media_dcr that lookalike rooms of format v3 with compute v1
to v3 carry: the two embedded archives, unpacked and imported, their
functions called in pipeline order as the node scripts call them, on the
fixture population of the v0 script tests (1000 publisher users; audiences
"shoes" with a 300 users overlap, a type whose name is SQL with 20, and
"cars", which matches nobody)."""
import csv
import io
import json
import math
import sqlite3
import sys
import tarfile

import numpy as np
import pytest

from node_room import STUBS
from support_archives import archive_bytes, imported
from test_lookalike_media_v0_scripts import FASHION, LOOKALIKES, SQL_TYPE, aggregation, user

if str(STUBS) not in sys.path:
    sys.path.insert(0, str(STUBS))

ARCHIVES = {1: "lookalike_media_v3_compute_v1", 3: "lookalike_media_v3_compute_v3"}
SEED = 11
ACTIVATIONS = [
    {"audience_type": "shoes", "reach": 22, "is_published": True},
    {"audience_type": "shoes", "reach": 30, "is_published": False},
    {"audience_type": SQL_TYPE, "reach": 10, "is_published": True},
    {"audience_type": "cars", "reach": 5, "is_published": True},
    {"audience_type": "shoes", "reach": 22.0, "is_published": True},
]
EVALUATION = {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["ROC_CURVE", "JACCARD"]}
# The interface the node scripts call.
INTERFACE = [
    "init_from_path", "init_from_config", "ingest_demographics", "ingest_segments", "ingest_embeddings",
    "ingest_audiences", "ingest_matching", "compute_relevant_users", "prepare_advertiser_data",
    "compute_data_insights", "prepare_training_data", "score_users", "create_activated_audiences",
    "retrieve_model_quality_report", "compute_audience_sizes", "prepare_advertiser_data_for_created_audiences",
]


def write_csv(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\n").writerows(rows)
    return path


def write_leaves(folder, demographics=True, embeddings=True):
    """The room's data sets as files, as the validation and the uploads hand them on."""
    folder.mkdir(parents=True, exist_ok=True)
    audiences = [[f"m{i:04d}", "shoes"] for i in range(300)] + [[f"x{i:03d}", "shoes"] for i in range(40)]
    audiences += [[f"m{i:04d}", SQL_TYPE] for i in range(300, 320)] + [[f"y{i:03d}", "cars"] for i in range(10)]
    write_csv(folder / "audiences.csv", audiences)
    write_csv(folder / "matching", [[user(i), f"m{i:04d}"] for i in range(900)])
    write_csv(folder / "segments", [[user(i), "fashion"] for i in FASHION] +
              [[user(i), "sports"] for i in range(0, 950, 2)])
    if demographics:
        write_csv(folder / "demographics",
                  [[user(i), "18-24" if i % 2 else "25-34", ["f", "m", ""][i % 3]] for i in range(1000)])
    if embeddings:
        rng = np.random.default_rng(7)
        fashion = set(FASHION)
        rows = []
        for i in range(1000):
            centre = np.array([1.0, 0.1, 0.0]) if i in fashion else np.array([0.0, 1.0, 0.3])
            rows.append([user(i), "web"] + [f"{v:.5f}" for v in centre + rng.normal(0, 0.05, 3)])
        write_csv(folder / "embeddings", rows)
    (folder / "activated_audiences.json").write_text(
        json.dumps({"advertiser_manifest_hash": "ab" * 32, "activated_audiences": ACTIVATIONS}))
    return folder


def insights_arguments(compute):
    """The constants the insights scripts of a compute version pass."""
    extra = {"round_counts_to": 100} if compute == 1 else {"add_noise": True}
    return dict(round_floats_to=3, min_postmatch_postround_segment_size=100, min_overlap_size_in_statistics=150,
                drop_na_segments=True, store_results_as_csv=False, **extra)


def run_pipeline(pv, compute, root, demographics=True, embeddings=True, evaluation=None, debug=False):
    """Every node's package calls in pipeline order, with the scripts' keywords; returns the output folders."""
    leaves = write_leaves(root / "leaves", demographics, embeddings)
    out = {name: root / name for name in (
        "ingest_audiences", "ingest_matching", "ingest_segments", "ingest_demographics", "ingest_embeddings",
        "compute_relevant_users", "overlap_basic", "consentless_overlap_insights", "prepare_training_data",
        "score_users", "create_activated_audiences", "modelled_audience_insights", "compute_audience_sizes",
        "retrieve_model_quality_report")}
    config = {"modelEvaluation": evaluation, "enableDebugMode": debug}
    config_path = root / "lm_dcr_config.json"
    config_path.write_text(json.dumps(config))
    pv.init_from_path(str(config_path))
    demographics_db = out["ingest_demographics"] / "demographics.db"
    embeddings_db = out["ingest_embeddings"] / "embeddings.db"

    pv.ingest_audiences(output_dir=str(out["ingest_audiences"]), csv_path=str(leaves / "audiences.csv"))
    pv.ingest_matching(output_dir=str(out["ingest_matching"]),
                       audiences_db_path=str(out["ingest_audiences"] / "audiences.db"),
                       matching_csv_path=str(leaves / "matching"))
    pv.ingest_segments(output_dir=str(out["ingest_segments"]), csv_path=str(leaves / "segments"))
    # The scripts skip these two calls when the data set was not published.
    if demographics:
        pv.ingest_demographics(output_dir=str(out["ingest_demographics"]), csv_path=str(leaves / "demographics"))
    if embeddings:
        pv.ingest_embeddings(output_dir=str(out["ingest_embeddings"]), csv_path=str(leaves / "embeddings"))
    pv.compute_relevant_users(
        db_path=str(out["compute_relevant_users"] / "relevant_users.db"),
        output_dir=str(out["compute_relevant_users"]),
        segments_path=str(out["ingest_segments"] / "segments.db"),
        embeddings_path=str(embeddings_db) if embeddings_db.exists() else None)
    relevant = str(out["compute_relevant_users"] / "relevant_users.db")
    pv.overlap.compute_overlap(
        str(out["overlap_basic"] / "overlap.db"), relevant_users_path=relevant,
        audiences_path=str(out["ingest_audiences"] / "audiences.db"),
        matching_path=str(out["ingest_matching"] / "matching.db"), output_dir=str(out["overlap_basic"]))

    db = out["consentless_overlap_insights"] / "db.db"
    pv.prepare_advertiser_data(db_path=str(db), output_dir=str(out["consentless_overlap_insights"]),
                               audiences_path=str(out["ingest_audiences"] / "audiences.db"))
    pv.compute_data_insights(
        db_path=str(db), output_dir=str(out["consentless_overlap_insights"]),
        matching_path=str(out["ingest_matching"] / "matching.db"),
        segments_path=str(out["ingest_segments"] / "segments.db"), relevant_users_path=relevant,
        demographics_path=str(demographics_db) if demographics_db.exists() else None,
        **insights_arguments(compute))
    db.unlink()

    db = out["prepare_training_data"] / "db.db"
    pv.prepare_training_data(
        db_path=str(db), output_dir=str(out["prepare_training_data"]), relevant_users_path=relevant,
        segments_file=str(out["ingest_segments"] / "segments.db"),
        matching_db_path=str(out["ingest_matching"] / "matching.db"),
        embeddings_file=str(embeddings_db) if embeddings_db.exists() else None,
        demographics_file=str(demographics_db) if demographics_db.exists() else None,
        merged_db_path=str(out["overlap_basic"] / "overlap.db"))
    db.unlink()
    # As the score_users script: the configuration read as an object.
    config = json.loads(config_path.read_text())
    pv.init_from_config(config)
    pv.score_users(
        output_dir=str(out["score_users"]), training_data_dir_path=str(out["prepare_training_data"]),
        model_evaluation_config=pv.ModelEvaluationConfig.with_stringified_types(
            pre_scope_merge=config["modelEvaluation"]["preScopeMerge"],
            post_scope_merge=config["modelEvaluation"]["postScopeMerge"],
        ) if config.get("modelEvaluation") else None)
    pv.create_activated_audiences(output_dir=str(out["create_activated_audiences"]),
                                  scored_users_dir=str(out["score_users"]),
                                  activated_audiences_path=str(leaves / "activated_audiences.json"))

    created = out["create_activated_audiences"]
    db = out["modelled_audience_insights"] / "db.db"
    pv.prepare_advertiser_data_for_created_audiences(
        db_path=str(db), output_dir=str(out["modelled_audience_insights"]), created_audiences_dir=str(created),
        created_audiences_config_path=str(created / "activated_audience_users.json"))
    pv.compute_data_insights(
        db_path=str(db), output_dir=str(out["modelled_audience_insights"]),
        segments_path=str(out["ingest_segments"] / "segments.db"), relevant_users_path=relevant,
        demographics_path=str(demographics_db) if demographics_db.exists() else None,
        **insights_arguments(compute))
    db.unlink()
    pv.compute_audience_sizes(scored_users_dir=str(out["score_users"]), output_dir=str(out["compute_audience_sizes"]))
    if evaluation:
        pv.retrieve_model_quality_report(output_dir=str(out["retrieve_model_quality_report"]),
                                         scored_users_dir=str(out["score_users"]))
    return out


def read_json(folder, name):
    return json.loads((folder / name).read_text())


def audiences_of(out, node):
    return read_json(out[node], "segments.json")["audiences"]


@pytest.fixture(scope="module", params=sorted(ARCHIVES), ids=["compute_v1", "compute_v3"])
def package(request, tmp_path_factory):
    """(compute version, the imported package)."""
    with imported(ARCHIVES[request.param], tmp_path_factory.mktemp(f"package_v{request.param}")) as pv:
        yield request.param, pv


@pytest.fixture(scope="module")
def room(package, tmp_path_factory):
    compute, pv = package
    if compute == 3:
        pv.noise.set_noise_seed(SEED)
    return compute, run_pipeline(pv, compute, tmp_path_factory.mktemp(f"room_v{compute}"), evaluation=EVALUATION)


# --- the package ----------------------------------------------------------------


@pytest.mark.parametrize("compute", sorted(ARCHIVES))
def test_the_archive_holds_the_package_without_a_top_folder(compute):
    with tarfile.open(fileobj=io.BytesIO(archive_bytes(ARCHIVES[compute])), mode="r:gz") as archive:
        names = archive.getnames()
    assert "pv_media_dcr/__init__.py" in names and all(n.startswith("pv_media_dcr/") for n in names)
    assert ("pv_media_dcr/noisy_insights.py" in names) == (compute == 3)


def test_the_package_offers_what_the_scripts_call(package):
    _, pv = package
    for name in INTERFACE:
        assert callable(getattr(pv, name)), name
    assert callable(pv.overlap.compute_overlap) and type(pv.overlap).__name__ == "module"
    assert issubclass(pv.MediaDcrError, sys.modules["parvel_util.error"].SafeError)
    assert str(pv.MediaDcrError.from_safe("text")) == "text"
    assert callable(pv.ModelEvaluationConfig.with_stringified_types)


# --- configuration --------------------------------------------------------------

MEDIA_INSIGHTS_FLAGS = ("enableRetargeting", "enableInsights", "enableLookalike")
BAD_FILES = [
    (None, "The room configuration file is missing"),
    ('{"modelEvaluation": null, ', "The room configuration file is not valid JSON"),
    ("[]", "The room configuration must be a JSON object"),
    ('{"modelEvaluation": null}', 'The room configuration needs the boolean "enableDebugMode"'),
    ('{"modelEvaluation": null, "enableDebugMode": "true"}',
     'The room configuration needs the boolean "enableDebugMode"'),
    ('{"modelEvaluation": {"preScopeMerge": ["AUC"], "postScopeMerge": []}, "enableDebugMode": false}',
     '"modelEvaluation.preScopeMerge" must be a list of ROC_CURVE, DISTANCE_TO_EMBEDDING, JACCARD'),
    ('{"modelEvaluation": [], "enableDebugMode": false}', '"modelEvaluation" must be an object or null'),
]


@pytest.mark.parametrize("text, message", BAD_FILES)
def test_init_from_path_refuses_a_bad_file_with_the_load_config_texts(package, tmp_path, text, message):
    _, pv = package
    path = tmp_path / "lm_dcr_config.json"
    if text is not None:
        path.write_text(text)
    with pytest.raises(pv.MediaDcrError) as refused:
        pv.init_from_path(str(path))
    assert str(refused.value) == message
    # The media insights reader says the same of the file, given the flags
    # only media insights rooms have.
    try:
        value = json.loads(text)
    except (TypeError, ValueError):
        value = None
    if isinstance(value, dict):
        path.write_text(json.dumps({**value, **{f: True for f in MEDIA_INSIGHTS_FLAGS}}))
    with pytest.raises(pv.MediaDcrError) as also:
        sys.modules["pv_media_dcr.config"].load_config(str(path))
    assert str(also.value) == message


def test_init_reads_both_members(package, tmp_path):
    _, pv = package
    settings = pv.init_from_config({"modelEvaluation": None, "enableDebugMode": True})
    assert settings.model_evaluation is None and settings.enable_debug_mode is True
    path = tmp_path / "lm_dcr_config.json"
    path.write_text(json.dumps({"modelEvaluation": EVALUATION, "enableDebugMode": False}))
    settings = pv.init_from_path(str(path))
    assert settings.model_evaluation.to_json() == EVALUATION and settings.enable_debug_mode is False
    assert isinstance(settings.model_evaluation, pv.ModelEvaluationConfig)


def test_stringified_types_make_the_model_evaluation(package):
    _, pv = package
    made = pv.ModelEvaluationConfig.with_stringified_types(pre_scope_merge=["JACCARD", "JACCARD"],
                                                           post_scope_merge=["ROC_CURVE"])
    assert (made.pre_scope_merge, made.post_scope_merge) == (("JACCARD",), ("ROC_CURVE",))
    with pytest.raises(pv.MediaDcrError, match="postScopeMerge"):
        pv.ModelEvaluationConfig.with_stringified_types(pre_scope_merge=[], post_scope_merge=["roc_curve"])


# --- the pipeline ----------------------------------------------------------------


@pytest.mark.parametrize("demographics, embeddings", [(True, True), (False, True), (True, False), (False, False)])
def test_ingests_with_and_without_the_optional_data_sets(package, tmp_path, demographics, embeddings):
    compute, pv = package
    out = run_pipeline(pv, compute, tmp_path, demographics, embeddings)
    assert read_json(out["ingest_audiences"], "report.json")["audiences"] == [
        {"audience_type": "cars", "num_matching_ids": 10}, {"audience_type": "shoes", "num_matching_ids": 340},
        {"audience_type": SQL_TYPE, "num_matching_ids": 20}]
    assert (out["ingest_demographics"] / "demographics.db").exists() == demographics
    assert (out["ingest_embeddings"] / "embeddings.db").exists() == embeddings
    with sqlite3.connect(out["ingest_matching"] / "matching.db") as db:
        # Every publisher user with a matching id, in an audience or not.
        assert db.execute("SELECT COUNT(*) FROM matching").fetchone() == (900,)
    with sqlite3.connect(out["compute_relevant_users"] / "relevant_users.db") as db:
        # Without embeddings only the 725 users with segments are relevant.
        assert db.execute("SELECT COUNT(*) FROM relevant_users").fetchone() == ((1000,) if embeddings else (725,))
    ids = ["segment", "age", "gender"] if demographics else ["segment"]
    for node in ("consentless_overlap_insights", "modelled_audience_insights"):
        assert [a["id"] for a in audiences_of(out, node)[1]["aggregations"]] == ids
    # The fashion users are found with or without embeddings.
    assert set((out["create_activated_audiences"] / "users_001.csv").read_text().split()) <= LOOKALIKES
    assert sorted(p.name for p in out["consentless_overlap_insights"].iterdir()) == ["segments.json"]


def test_overlap_sizes_are_exact(room):
    _, out = room
    assert read_json(out["overlap_basic"], "overlap.json") == {"audience_types": [
        {"audience_type": "cars", "advertiser_size": 10, "overlap_size": 0},
        {"audience_type": "shoes", "advertiser_size": 340, "overlap_size": 300},
        {"audience_type": SQL_TYPE, "advertiser_size": 20, "overlap_size": 20},
    ]}


def test_v1_insights_round_counts_down_to_100(room):
    compute, out = room
    if compute != 1:
        pytest.skip("compute v1 and v2")
    shoes = audiences_of(out, "consentless_overlap_insights")[1]
    assert aggregation(shoes, "segment")["rows"] == [
        ["fashion", 1.8, 1.0, 0.556, 500, 300], ["sports", 0.75, 0.333, 0.444, 400, 100]]
    modelled = audiences_of(out, "modelled_audience_insights")
    assert [(a["audience_type"], a["reach"]) for a in modelled] == [
        ("shoes", 22), ("shoes", 30), (SQL_TYPE, 10), ("cars", 5)]
    # 154 lookalikes, all "fashion": published as 100.
    assert aggregation(modelled[0], "segment")["rows"] == [["fashion", 2.0, 1.0, 0.5, 500, 100]]


def published_rows(audiences):
    for audience in audiences:
        for found in audience["aggregations"]:
            for row in found["rows"]:
                yield audience, found, row


def test_v3_insights_are_noisy_finite_and_within_the_thresholds(room):
    compute, out = room
    if compute != 3:
        pytest.skip("compute v3")
    counts = []
    for node in ("consentless_overlap_insights", "modelled_audience_insights"):
        audiences = audiences_of(out, node)
        assert audiences and all(audience["aggregations"] for audience in audiences)
        for _, found, row in published_rows(audiences):
            value, affinity, in_overlap, in_base, base_count, count = row
            assert count >= 100 and base_count >= 100
            assert value in found["aggregation"][0]["possible_values"]
            assert all(isinstance(x, float) and math.isfinite(x) for x in (affinity, in_overlap, in_base))
            assert 0 <= in_overlap <= 1 and 0 <= in_base <= 1
            counts += [count, base_count]
        assert any(found["rows"] for found in audiences[1]["aggregations"])
        # The small audiences (20 users; 98 lookalikes) show no rows.
        for audience in audiences:
            if audience["audience_type"] in ("cars", SQL_TYPE):
                assert all(found["rows"] == [] for found in audience["aggregations"])
    assert any(c % 100 for c in counts)
    shoes = aggregation(audiences_of(out, "consentless_overlap_insights")[1], "segment")["rows"]
    # Near the exact counts (fashion 300 of 500, sports 150 of 450), not rounded.
    assert [row[0] for row in shoes] == ["fashion", "sports"]
    for row, (count, base_count) in zip(shoes, [(300, 500), (150, 450)]):
        assert abs(row[5] - count) <= 60 and abs(row[4] - base_count) <= 60
    # A value's addressable count is drawn once: the same in every audience and node.
    addressable = {}
    for node in ("consentless_overlap_insights", "modelled_audience_insights"):
        for _, found, row in published_rows(audiences_of(out, node)):
            addressable.setdefault((node, found["id"], row[0]), set()).add(row[4])
    assert all(len(values) == 1 for values in addressable.values())


def test_v3_noise_repeats_with_its_seed_and_is_absent_without_add_noise(package, room, tmp_path):
    compute, pv = package
    if compute != 3:
        pytest.skip("compute v3")
    _, out = room
    relevant = str(out["compute_relevant_users"] / "relevant_users.db")

    def insights(seed, **arguments):
        pv.noise.set_noise_seed(seed)
        folder = tmp_path / f"insights_{seed}_{len(arguments)}"
        pv.prepare_advertiser_data(db_path=str(folder / "db.db"), output_dir=str(folder),
                                   audiences_path=str(out["ingest_audiences"] / "audiences.db"))
        pv.compute_data_insights(
            db_path=str(folder / "db.db"), output_dir=str(folder),
            matching_path=str(out["ingest_matching"] / "matching.db"),
            segments_path=str(out["ingest_segments"] / "segments.db"), relevant_users_path=relevant,
            demographics_path=str(out["ingest_demographics"] / "demographics.db"),
            **{**insights_arguments(3), **arguments})
        return read_json(folder, "segments.json")

    try:
        assert insights(SEED) == read_json(out["consentless_overlap_insights"], "segments.json")
        assert insights(SEED + 1) != insights(SEED)
        exact = insights(SEED, add_noise=False, store_results_as_csv=False)
    finally:
        pv.noise.set_noise_seed(SEED)
    # Without noise the counts are exact: nothing is rounded.
    assert aggregation(exact["audiences"][1], "segment")["rows"] == [
        ["fashion", 1.8, 1.0, 0.556, 500, 300], ["sports", 1.0, 0.5, 0.5, 450, 150]]


def test_activated_lists_keep_the_reach_and_are_named_by_a_counter(room):
    _, out = room
    created = out["create_activated_audiences"]
    assert read_json(created, "activated_audience_users.json") == {"activated_audiences": [
        {"audience_type": "shoes", "reach": 22, "users_file": "users_001.csv"},
        {"audience_type": "shoes", "reach": 30, "users_file": "users_002.csv"},
        {"audience_type": SQL_TYPE, "reach": 10, "users_file": "users_003.csv"},
        {"audience_type": "cars", "reach": 5, "users_file": "users_004.csv"},
    ]}
    # 700 candidates outside the seed: 22 % is 154 users, the best-scored first.
    lists = [(created / f"users_00{n}.csv").read_text().split() for n in (1, 2, 3, 4)]
    assert [len(users) for users in lists] == [154, 210, 98, 0]
    assert set(lists[0]) <= LOOKALIKES and lists[1][:154] == lists[0]


def test_audience_sizes_are_whole_percentages_without_noise(room):
    _, out = room
    sizes = read_json(out["compute_audience_sizes"], "audience_sizes.json")["audience_sizes"]
    assert [s["audience_type"] for s in sizes] == ["shoes", SQL_TYPE]
    assert sizes[0]["audience_sizes"] == [{"reach": r, "size": 7 * r} for r in range(1, 31)]


def test_the_model_quality_report_follows_the_evaluation(room):
    _, out = room
    assert read_json(out["score_users"], "model_evaluation.json") == EVALUATION
    report = read_json(out["retrieve_model_quality_report"], "model_quality_report.json")["model_quality"]
    assert [entry["audience_type"] for entry in report] == ["shoes", SQL_TYPE]
    assert [scope["scope"] for scope in report[0]["preScopeMerge"]] == ["web"]
    assert sorted(report[0]["postScopeMerge"]) == ["JACCARD", "ROC_CURVE"]


def test_without_model_evaluation_scoring_runs_and_no_report_is_made(package, tmp_path):
    compute, pv = package
    out = run_pipeline(pv, compute, tmp_path, evaluation=None)
    assert read_json(out["score_users"], "model_evaluation.json") is None
    assert len((out["create_activated_audiences"] / "users_001.csv").read_text().split()) == 154
    with pytest.raises(pv.MediaDcrError, match="Model evaluation is not configured for this data room"):
        pv.retrieve_model_quality_report(output_dir=str(tmp_path / "report"),
                                         scored_users_dir=str(out["score_users"]))


# --- debug mode -------------------------------------------------------------------


@pytest.mark.parametrize("debug", [True, False])
def test_a_timer_report_is_written_only_in_debug_mode(package, tmp_path, debug):
    compute, pv = package
    try:
        out = run_pipeline(pv, compute, tmp_path, evaluation=EVALUATION, debug=debug)
    finally:
        pv.init_from_config({"modelEvaluation": None, "enableDebugMode": False})
    reports = sorted(p.parent.name for p in tmp_path.glob("*/timer_report.csv"))
    if not debug:
        assert reports == []
        return
    assert reports == sorted(out)
    with open(out["overlap_basic"] / "timer_report.csv", encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    assert rows[0] == ["step", "seconds"] and [row[0] for row in rows[1:]] == ["compute_overlap"]
    assert float(rows[1][1]) >= 0
    with open(out["consentless_overlap_insights"] / "timer_report.csv", encoding="utf-8", newline="") as f:
        steps = [row[0] for row in csv.reader(f)][1:]
    # Both calls of a node land in its one report, in call order.
    assert steps == ["prepare_advertiser_data", "compute_data_insights"]


def test_a_failing_call_still_reports_its_time(package, tmp_path):
    _, pv = package
    pv.init_from_config({"modelEvaluation": None, "enableDebugMode": True})
    try:
        with pytest.raises(pv.MediaDcrError, match="The audiences data is not available"):
            pv.ingest_matching(output_dir=str(tmp_path / "out"), audiences_db_path=str(tmp_path / "absent.db"),
                               matching_csv_path=str(write_csv(tmp_path / "matching", [["p1", "m1"]])))
    finally:
        pv.init_from_config({"modelEvaluation": None, "enableDebugMode": False})
    assert (tmp_path / "out" / "timer_report.csv").read_text().splitlines()[1].startswith("ingest_matching,")
