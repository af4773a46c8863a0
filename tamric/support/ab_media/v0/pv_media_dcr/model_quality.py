"""Evaluation of the lookalike models and the model quality report."""
import os

import numpy as np

from . import rounding
from .config import ModelEvaluationDistanceToEmbedding, ModelEvaluationJaccard, ModelEvaluationRocCurve
from .error import MediaDcrError
from .helper import read_json, write_json
from .models import fit_model

TEST_SHARE = 0.25
SPLIT_SEED = 0
REPORT_CURVE_POINTS = 11  # false positive rates 0, 0.1, ..., 1


def roc_curve(y, scores):
    """(fpr, tpr, auc) over the distinct score thresholds, highest first."""
    y = np.asarray(y, dtype=float)
    order = np.argsort(-np.asarray(scores, dtype=float), kind="stable")
    y, s = y[order], np.asarray(scores, dtype=float)[order]
    positives, negatives = y.sum(), len(y) - y.sum()
    if positives == 0 or negatives == 0:
        raise ValueError("a ROC curve needs positives and negatives")
    last_of_score = np.r_[s[1:] != s[:-1], True]
    tp, fp = np.cumsum(y)[last_of_score], np.cumsum(1 - y)[last_of_score]
    tpr = np.r_[0.0, tp / positives]
    fpr = np.r_[0.0, fp / negatives]
    return fpr, tpr, float(np.trapz(tpr, fpr))


def split(y):
    """A stratified, seeded train/test split: (train rows, test rows), each sorted."""
    rng = np.random.default_rng(SPLIT_SEED)
    test = []
    for label in (0, 1):
        rows = np.flatnonzero(y == label)
        rows = rows[rng.permutation(len(rows))]
        test.extend(rows[:max(1, int(round(len(rows) * TEST_SHARE)))])
    test = np.sort(np.array(test, dtype=int))
    train = np.setdiff1d(np.arange(len(y)), test)
    return train, test


def evaluable(y):
    """Whether a split leaves positives and negatives on both sides."""
    return min(int(y.sum()), int(len(y) - y.sum())) >= 2


def evaluate(model_type, X, y, metrics):
    """Trains on the training rows, scores the test rows, computes `metrics`.

    Returns {"model_type", "num_train_users", "num_test_users", "metrics":
    {metric name: value}}: ROC_CURVE as {"fpr", "tpr", "auc"}, JACCARD the
    Jaccard index of the top-scored test users (as many as the test
    positives) and the test positives, DISTANCE_TO_EMBEDDING the mean
    distance of those users to the centre of the training positives.
    """
    train, test = split(y)
    model = fit_model(model_type, X[train], y[train])
    scores = model.predict(X[test])
    result = {}
    for metric in metrics:
        if isinstance(metric, ModelEvaluationRocCurve):
            fpr, tpr, auc = roc_curve(y[test], scores)
            result[metric.name] = {"fpr": fpr.tolist(), "tpr": tpr.tolist(), "auc": auc}
        top = test[np.argsort(-scores, kind="stable")[:int(y[test].sum())]]
        if isinstance(metric, ModelEvaluationJaccard):
            chosen, actual = set(top.tolist()), set(test[y[test] > 0].tolist())
            result[metric.name] = len(chosen & actual) / len(chosen | actual)
        if isinstance(metric, ModelEvaluationDistanceToEmbedding):
            centre = X[train][y[train] > 0].mean(axis=0)
            result[metric.name] = float(np.linalg.norm(X[top] - centre, axis=1).mean())
    return {"model_type": model_type.value, "num_train_users": int(len(train)),
            "num_test_users": int(len(test)), "metrics": result}


def _curve_points(fpr, tpr):
    grid = np.linspace(0.0, 1.0, REPORT_CURVE_POINTS)
    # Several points may share one fpr; the curve's upper envelope is kept.
    values = np.maximum.accumulate(np.interp(grid, fpr, tpr, left=0.0, right=1.0))
    return [{"fpr": rounding.round_float(f), "tpr": rounding.round_float(t)} for f, t in zip(grid, values)]


def retrieve_model_quality_report(output_dir, eval_dir):
    """Turns `eval_dir`/"model_evaluation.json" into `output_dir`/"model_quality_report.json".

    {"audiences": [{"audience_type", "best_model": the model type of the
    highest AUC (None without ROC), "models": [{"model_type", "auc",
    "roc_curve": [{"fpr", "tpr"}] at fpr 0, 0.1, ..., 1, "jaccard",
    "distance_to_embedding"}]}]}: the metrics that were evaluated, floats
    rounded to ROUND_FLOATS_TO decimals. Raises MediaDcrError when there is
    no evaluation.
    """
    path = os.path.join(eval_dir, "model_evaluation.json")
    if not os.path.exists(path):
        raise MediaDcrError.from_safe("No model evaluation results are available")
    evaluation = read_json(path)
    audiences = []
    for entry in evaluation["audiences"]:
        models = []
        for model in entry["models"]:
            metrics = model["metrics"]
            row = {"model_type": model["model_type"]}
            if "ROC_CURVE" in metrics:
                row["auc"] = rounding.round_float(metrics["ROC_CURVE"]["auc"])
                row["roc_curve"] = _curve_points(metrics["ROC_CURVE"]["fpr"], metrics["ROC_CURVE"]["tpr"])
            if "JACCARD" in metrics:
                row["jaccard"] = rounding.round_float(metrics["JACCARD"])
            if "DISTANCE_TO_EMBEDDING" in metrics:
                row["distance_to_embedding"] = rounding.round_float(metrics["DISTANCE_TO_EMBEDDING"])
            models.append(row)
        ranked = [m for m in models if m.get("auc") is not None]
        best = max(ranked, key=lambda m: m["auc"])["model_type"] if ranked else None
        audiences.append({"audience_type": entry["audience_type"], "best_model": best, "models": models})
    report = {"audiences": audiences}
    write_json(os.path.join(output_dir, "model_quality_report.json"), report)
    return report
