# Runs only Python programs on fixtures (no call into the module).
"""The media support package: training data, the three lookalike models,
scoring, lookalike user lists and statistics, model evaluation and the
model quality report."""
import json

import numpy as np
import pytest
from ab_media_room import user

import pv_media_dcr as pv
from pv_media_dcr import tables
from pv_media_dcr.audience import RequestedAudience
from pv_media_dcr.model_quality import roc_curve
from pv_media_dcr.models import fit_model

SHOES = {"kind": "advertiser", "id": "shoes-aud", "audience_type": "shoes"}
SCORED = {"user_id": "string", "score": "float", "is_seed": "bool"}


def lookalike(reach, exclude_seed=None, source="shoes-aud"):
    return {"kind": "lookalike", "id": "lal", "source_ref": source, "reach": reach,
            "exclude_seed_audience": exclude_seed}


def test_roc_curve_of_a_known_ranking():
    fpr, tpr, auc = roc_curve([1, 0, 1, 0], [0.9, 0.8, 0.7, 0.1])
    assert fpr.tolist() == [0, 0, 0.5, 0.5, 1] and tpr.tolist() == [0, 0.5, 0.5, 1, 1] and auc == 0.75
    # Tied scores form one step.
    fpr, tpr, auc = roc_curve([1, 0], [0.5, 0.5])
    assert fpr.tolist() == [0, 1] and tpr.tolist() == [0, 1] and auc == 0.5


@pytest.mark.parametrize("model_type", list(pv.ModelType))
def test_models_learn_a_separable_pattern_and_repeat_themselves(model_type):
    rng = np.random.default_rng(7)
    X = rng.normal(size=(120, 3))
    y = (X[:, 0] + 0.5 * X[:, 1] > 0.3).astype(float)
    scores = fit_model(model_type, X, y).predict(X)
    assert ((0 <= scores) & (scores <= 1)).all()
    assert roc_curve(y, scores)[2] > 0.9
    assert np.array_equal(scores, fit_model(model_type, X, y).predict(X))


@pytest.fixture(scope="module")
def scored(room):
    """The lookalike chain up to the scores of the seed "shoes-aud"."""
    room.prepare_user_data()
    room.create_user_list(RequestedAudience("shoes-aud", [SHOES]))
    with pv.spark_session(input_files=[room.path("prepare_user_data", "training_data.json")]) as ss:
        pv.score_users(output_dir=room.out("score_users"), ss=ss,
                       seed_audience_path=room.path("create_audience_user_list", "users.parquet"),
                       training_data_dir_path=room.path("prepare_user_data", ""),
                       model_evaluation_config=None, model_types=[pv.ModelType.XGB], store_scored_users=True)
    return room


def test_training_data_is_written_under_both_names(scored):
    document = json.loads(open(scored.path("prepare_user_data", "training_data.json")).read())
    assert document["feature_names"] == ["segment:news", "segment:sport", "segment:travel", "age:18-24",
                                         "age:25-34", "gender:f", "gender:m", "e0", "e1"]
    assert len(document["user_ids"]) == 47
    row = document["features"][document["user_ids"].index("p02")]
    assert row == [0, 1, 1, 0, 1, 0, 1, 0.9, pytest.approx(0.0333)]  # e0 averaged over "web" and "app"
    table = tables.read_table(scored.path("prepare_user_data", "training_data.parquet"),
                              {"user_id": "string", **{f"f{i}": "float" for i in range(9)}})
    assert list(table["user_id"]) == document["user_ids"]
    assert table.drop(columns="user_id").to_numpy().tolist() == pytest.approx(np.array(document["features"]))


def test_training_data_needs_features(room, tmp_path):
    with pv.spark_session() as ss, pytest.raises(pv.MediaDcrError, match="need segments, demographics or embeddings"):
        pv.prepare_training_data(temp_dir=str(tmp_path), output_dir=str(tmp_path), ss=ss,
                                 relevant_users_path=room.path("compute_relevant_users", "relevant_users.parquet"),
                                 segments_file="/absent", matching_file=None, embeddings_file=None,
                                 demographics_file=None, overlap_dir="/absent")


def test_scores_rank_the_seed_lookalikes_first(scored):
    table = tables.read_table(scored.path("score_users", "scored_users.parquet"), SCORED)
    assert sorted(table.loc[table["is_seed"], "user_id"]) == [user(i) for i in range(20)]
    assert json.loads(open(scored.path("score_users", "scoring.metadata.json")).read()) == {
        "model_type": "XGB", "num_users": 47, "num_seed_users": 20, "seed_audience_id": "shoes-aud"}
    seed_scores = table.loc[table["is_seed"], "score"]
    assert seed_scores.min() > table.loc[~table["is_seed"], "score"].max()


def lal_list(room, target, audiences):
    requested = RequestedAudience(target, [SHOES, *audiences])
    return room.create_user_list(requested, node="create_audience_user_list_lal",
                                 scored_users_dir=room.path("score_users", ""))


def test_lookalike_lists_take_the_reach_of_the_best_scored_users(scored):
    table = tables.read_table(scored.path("score_users", "scored_users.parquet"), SCORED)
    candidates = table[~table["is_seed"]].sort_values(["score", "user_id"], ascending=[False, True])
    seed = {user(i) for i in range(20)}
    # 27 candidates: a reach of 10% selects 3 of them.
    top3 = set(candidates["user_id"][:3])
    assert lal_list(scored, "lal", [lookalike(10, exclude_seed=True)]) == sorted(top3)
    assert lal_list(scored, "lal", [lookalike(10)]) == sorted(top3 | seed)
    assert lal_list(scored, "lal", [lookalike(0, exclude_seed=True)]) == []
    assert lal_list(scored, "lal", [lookalike(100, exclude_seed=True)]) == sorted(candidates["user_id"])
    # A rule-based audience over the lookalike audience.
    news = {"kind": "rulebased", "id": "r", "source_ref": "lal",
            "filters": {"boolean_op": "and", "filters": [{"operator": "contains_any_of", "attribute": "segment",
                                                          "values": ["news"]}]}}
    assert lal_list(scored, "r", [lookalike(100, exclude_seed=True), news]) == sorted(
        u for u in candidates["user_id"] if int(u[1:]) % 3 == 0)
    # Fixed seeds: the same request gives the same list.
    assert lal_list(scored, "lal", [lookalike(30, exclude_seed=True)]) == lal_list(
        scored, "lal", [lookalike(30, exclude_seed=True)])


def test_lookalike_lists_refuse_scores_of_another_seed(scored):
    cars = {"kind": "advertiser", "id": "cars-aud", "audience_type": "cars"}
    with pytest.raises(pv.MediaDcrError, match="^Lookalike audience with id 'lal' is not modelled on the scored seed"):
        lal_list(scored, "lal", [cars, lookalike(10, source="cars-aud")])


def test_lookalike_statistics_per_reach(scored, tmp_path):
    result = pv.get_lookalike_audience_statistics(scored_users_dir=scored.path("score_users", ""),
                                                  output_dir=str(tmp_path))
    assert (result["seed_audience_id"], result["model_type"], result["seed_size"],
            result["candidate_size"]) == ("shoes-aud", "XGB", 0, 0)
    assert [r["reach"] for r in result["reach_sizes"]] == list(range(1, 101))
    assert json.loads((tmp_path / "lookalike_audience_statistics.json").read_text()) == result
    with pytest.raises(pv.MediaDcrError, match="No scored users"):
        pv.get_lookalike_audience_statistics(scored_users_dir=str(tmp_path), output_dir=str(tmp_path))


def test_scoring_refuses_a_seed_outside_the_publisher_users(scored, tmp_path):
    seed = tmp_path / "seed"
    tables.write_table(__import__("pandas").DataFrame({"user_id": ["nobody"]}), str(seed / "users.parquet"))
    with pv.spark_session() as ss, pytest.raises(pv.MediaDcrError, match="no users in common"):
        pv.score_users(output_dir=str(tmp_path), ss=ss, seed_audience_path=str(seed / "users.parquet"),
                       training_data_dir_path=scored.path("prepare_user_data", ""), model_evaluation_config=None,
                       model_types=[pv.ModelType.XGB], store_scored_users=True)


def test_model_evaluation_and_quality_report(scored, tmp_path):
    evaluation_dir = tmp_path / "score_users_for_model_evaluation"
    evaluation_dir.mkdir()
    with pv.spark_session() as ss:
        evaluation = pv.score_users_for_model_evaluation(
            output_dir=str(evaluation_dir), ss=ss, overlap_dir=scored.path("compute_overlap", ""),
            training_data_dir_path=scored.path("prepare_user_data", ""),
            model_evaluation_config=pv.ModelEvaluationConfig(post_scope_merge=[pv.ModelEvaluationRocCurve()]),
            model_types=[pv.ModelType.XGB, pv.ModelType.LOGIT, pv.ModelType.KNN])
    by_type = {a["audience_type"]: a for a in evaluation["audiences"]}
    assert sorted(by_type) == ["cars", "shoes"]
    shoes = by_type["shoes"]["models"]
    assert [m["model_type"] for m in shoes] == ["XGB", "LOGIT", "KNN"]
    assert all(m["metrics"]["ROC_CURVE"]["auc"] > 0.9 for m in shoes)  # "travel" gives the shoe buyers away

    report_dir = tmp_path / "report"
    report_dir.mkdir()
    report = pv.retrieve_model_quality_report(output_dir=str(report_dir), eval_dir=str(evaluation_dir))
    assert json.loads((report_dir / "model_quality_report.json").read_text()) == report
    shoes_report = next(a for a in report["audiences"] if a["audience_type"] == "shoes")
    assert shoes_report["best_model"] in ("XGB", "LOGIT", "KNN")
    curve = shoes_report["models"][0]["roc_curve"]
    assert [p["fpr"] for p in curve] == [round(0.1 * i, 3) for i in range(11)]
    assert curve[-1]["tpr"] == 1.0 and all(a["tpr"] <= b["tpr"] for a, b in zip(curve, curve[1:]))
    # Fixed seeds give a fixed report.
    again = tmp_path / "again"
    again.mkdir()
    assert pv.retrieve_model_quality_report(output_dir=str(again), eval_dir=str(evaluation_dir)) == report
    with pytest.raises(pv.MediaDcrError, match="No model evaluation results"):
        pv.retrieve_model_quality_report(output_dir=str(again), eval_dir=str(again))


def test_evaluation_metrics_follow_the_configuration(scored, tmp_path):
    config = pv.ModelEvaluationConfig(post_scope_merge=[pv.ModelEvaluationJaccard(),
                                                        pv.ModelEvaluationDistanceToEmbedding()])
    with pv.spark_session() as ss:
        evaluation = pv.score_users_for_model_evaluation(
            output_dir=str(tmp_path), ss=ss, overlap_dir=scored.path("compute_overlap", ""),
            training_data_dir_path=scored.path("prepare_user_data", ""), model_evaluation_config=config,
            model_types=[pv.ModelType.LOGIT])
    metrics = evaluation["audiences"][1]["models"][0]["metrics"]
    assert sorted(metrics) == ["DISTANCE_TO_EMBEDDING", "JACCARD"]
    assert 0.0 <= metrics["JACCARD"] <= 1.0 and metrics["DISTANCE_TO_EMBEDDING"] >= 0.0


def test_scoring_with_evaluation_settings_and_several_models(scored, tmp_path):
    config = pv.ModelEvaluationConfig(pre_scope_merge=[pv.ModelEvaluationJaccard()],
                                      post_scope_merge=[pv.ModelEvaluationRocCurve()])
    with pv.spark_session() as ss:
        pv.score_users(output_dir=str(tmp_path), ss=ss,
                       seed_audience_path=scored.path("create_audience_user_list", "users.parquet"),
                       training_data_dir_path=scored.path("prepare_user_data", ""), model_evaluation_config=config,
                       model_types=[pv.ModelType.LOGIT, pv.ModelType.KNN], store_scored_users=False)
    metadata = json.loads((tmp_path / "scoring.metadata.json").read_text())
    assert metadata["model_type"] in ("LOGIT", "KNN") and metadata["seed_audience_id"] == "shoes-aud"
    evaluation = json.loads((tmp_path / "model_evaluation.json").read_text())
    [entry] = evaluation["audiences"]
    assert entry["audience_type"] == "shoes-aud"
    assert [m["model_type"] for m in entry["models"]] == [metadata["model_type"]]
    assert list(entry["models"][0]["metrics"]) == ["ROC_CURVE"]  # the scopes are merged before training
    assert not (tmp_path / "scored_users.parquet").exists()
