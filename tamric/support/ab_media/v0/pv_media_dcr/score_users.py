"""Training data and scoring of the lookalike models."""
import os

import numpy as np
import pandas as pd

from . import tables
from .config import ModelEvaluationRocCurve, ModelType
from .error import MediaDcrError
from .helper import (DEMOGRAPHICS_SCHEMA, MATCHING_SCHEMA, OVERLAP_SCHEMA, SEGMENTS_SCHEMA, USERS_SCHEMA,
                     embeddings_schema, present, read_json, write_json)
from .model_quality import evaluable, evaluate
from .models import fit_model


def _one_hot(users, rows, prefix):
    """Indicator columns "<prefix>:<value>" for the (user_id, value) rows."""
    table = pd.crosstab(rows["user_id"], rows["value"]).clip(upper=1)
    table = table.reindex(index=users, fill_value=0).reindex(columns=sorted(table.columns))
    table.columns = [f"{prefix}:{value}" for value in table.columns]
    return table.astype(float)


def prepare_training_data(temp_dir, output_dir, ss, relevant_users_path, segments_file, matching_file,
                          embeddings_file, demographics_file, overlap_dir):
    """Builds one feature row per relevant user (that is in the matching data).

    Features: an indicator per segment ("segment:<value>"), per age and per
    gender ("age:<value>", "gender:<value>"), and the embedding values e0,
    e1, ... averaged over the user's scopes (the scopes are merged; missing
    values count 0). Inputs whose path is None or does not exist are
    skipped; without any feature source MediaDcrError is raised. The
    overlap (`overlap_dir`) is not read: labels are chosen by the scoring.

    Writes `output_dir`/"training_data.parquet" (user_id, f0, f1, ...) and the
    same data as "training_data.json" {"feature_names", "user_ids",
    "features": rows of numbers}, the two names the scoring nodes read.
    """
    users = sorted(set(ss.read_table(relevant_users_path, USERS_SCHEMA)["user_id"]))
    if present(matching_file):
        matched = set(ss.read_table(matching_file, MATCHING_SCHEMA)["user_id"])
        users = [u for u in users if u in matched]
    parts = []
    if present(segments_file):
        segments = ss.read_table(segments_file, SEGMENTS_SCHEMA).rename(columns={"segment": "value"})
        parts.append(_one_hot(users, segments, "segment"))
    if present(demographics_file):
        demographics = ss.read_table(demographics_file, DEMOGRAPHICS_SCHEMA)
        for attribute in ("age", "gender"):
            rows = demographics[["user_id", attribute]].dropna().rename(columns={attribute: "value"})
            parts.append(_one_hot(users, rows, attribute))
    if present(embeddings_file):
        header = tables.read_columns(embeddings_file)
        embeddings = ss.read_table(embeddings_file, embeddings_schema(header))
        values = [c for c in header if c not in ("user_id", "scope")]
        merged = embeddings.groupby("user_id")[values].mean().reindex(users).fillna(0.0)
        parts.append(merged.astype(float))
    if not parts:
        raise MediaDcrError.from_safe("Lookalike models need segments, demographics or embeddings")
    features = pd.concat(parts, axis=1)
    names = [str(c) for c in features.columns]
    matrix = features.to_numpy(dtype=float)
    table = pd.DataFrame(matrix, columns=[f"f{i}" for i in range(len(names))])
    table.insert(0, "user_id", pd.Series(users, dtype=object))
    tables.write_table(table, os.path.join(output_dir, "training_data.parquet"))
    write_json(os.path.join(output_dir, "training_data.json"),
               {"feature_names": names, "user_ids": users, "features": matrix.tolist()})
    return table


def load_training_data(training_data_dir_path):
    """(user ids, feature matrix) from "training_data.json" of the folder."""
    document = read_json(os.path.join(training_data_dir_path, "training_data.json"))
    users = list(document["user_ids"])
    matrix = np.asarray(document["features"], dtype=float).reshape(len(users), len(document["feature_names"]))
    return users, matrix


def load_training_table(training_data_dir_path):
    """(user ids, feature matrix) from "training_data.parquet" of the folder."""
    path = os.path.join(training_data_dir_path, "training_data.parquet")
    header = [c for c in tables.read_columns(path) if c != "user_id"]
    table = tables.read_table(path, {"user_id": "string", **{c: "float" for c in header}})
    return list(table["user_id"]), table[header].to_numpy(dtype=float)


def _metrics_of(model_evaluation_config):
    """The metrics to compute. The training data holds the embedding scopes
    already merged, so only the post-scope-merge metrics can be evaluated."""
    if model_evaluation_config is None:
        return []
    return list(model_evaluation_config.post_scope_merge)


def _choose_model(model_types, X, y):
    """The first model type, or among several the one of the highest held-out AUC."""
    model_types = [ModelType(m) for m in model_types]
    if not model_types:
        raise ValueError("no model type given")
    if len(model_types) == 1 or not evaluable(y):
        return model_types[0]
    aucs = [evaluate(m, X, y, [ModelEvaluationRocCurve()])["metrics"]["ROC_CURVE"]["auc"] for m in model_types]
    return model_types[int(np.argmax(aucs))]


def score_users(output_dir, ss, seed_audience_path, training_data_dir_path, model_evaluation_config, model_types,
                store_scored_users):
    """Scores every training user by likeness to the seed audience.

    The seed is the user list at `seed_audience_path` ("users.parquet" of the
    seed's user list); its "users.metadata.json" beside it names the seed
    audience. Labels: 1 for seed users, 0 for the others. With one model
    type the model is trained on all users; with several, the one with the
    highest held-out AUC. When `model_evaluation_config` lists post-scope-merge
    metrics, they are evaluated on a held-out split and written as
    "model_evaluation.json" (the form of `score_users_for_model_evaluation`).

    Writes `output_dir`/"scored_users.parquet" (user_id, score, is_seed;
    when `store_scored_users`) and "scoring.metadata.json" {"model_type",
    "num_users", "num_seed_users", "seed_audience_id"}. Raises MediaDcrError
    when the seed shares no user with the training data or covers all of it.
    """
    users, X = load_training_data(training_data_dir_path)
    seed = set(tables.read_table(seed_audience_path, USERS_SCHEMA)["user_id"])
    y = np.array([1.0 if u in seed else 0.0 for u in users])
    if y.sum() == 0:
        raise MediaDcrError.from_safe("The seed audience has no users in common with the publisher's users")
    if y.sum() == len(y):
        raise MediaDcrError.from_safe("The seed audience covers all of the publisher's users")
    model_type = _choose_model(model_types, X, y)
    scores = fit_model(model_type, X, y).predict(X)
    metadata_path = os.path.join(os.path.dirname(seed_audience_path), "users.metadata.json")
    seed_id = read_json(metadata_path).get("audience_id") if os.path.exists(metadata_path) else None
    metrics = _metrics_of(model_evaluation_config)
    if metrics and evaluable(y):
        write_json(os.path.join(output_dir, "model_evaluation.json"), {"audiences": [
            {"audience_type": seed_id, "models": [evaluate(model_type, X, y, metrics)]}]})
    if store_scored_users:
        scored = pd.DataFrame({"user_id": pd.Series(users, dtype=object), "score": scores, "is_seed": y > 0})
        tables.write_table(scored, os.path.join(output_dir, "scored_users.parquet"))
    write_json(os.path.join(output_dir, "scoring.metadata.json"), {
        "model_type": model_type.value, "num_users": len(users), "num_seed_users": int(y.sum()),
        "seed_audience_id": seed_id})
    return scores


def score_users_for_model_evaluation(output_dir, ss, overlap_dir, training_data_dir_path, model_evaluation_config,
                                     model_types):
    """Evaluates each model type on each audience type of the overlap.

    For every audience type of `overlap_dir`/"overlap.parquet" the overlap's
    users are the positives among the training users; every model type is
    trained on a seeded, stratified 75% and scored on the rest, with the
    post-scope-merge metrics of `model_evaluation_config`. A type with fewer
    than two positives or negatives is listed without models.

    Writes `output_dir`/"model_evaluation.json": {"audiences": [{"audience_type",
    "models": [{"model_type", "num_train_users", "num_test_users", "metrics"}]}]}.
    """
    users, X = load_training_table(training_data_dir_path)
    overlap = tables.read_table(os.path.join(overlap_dir, "overlap.parquet"), OVERLAP_SCHEMA)
    metrics = _metrics_of(model_evaluation_config)
    audiences = []
    for audience_type in sorted(set(overlap["audience_type"])):
        members = set(overlap.loc[overlap["audience_type"] == audience_type, "user_id"])
        y = np.array([1.0 if u in members else 0.0 for u in users])
        models = [evaluate(ModelType(m), X, y, metrics) for m in model_types] if evaluable(y) else []
        audiences.append({"audience_type": audience_type, "models": models})
    result = {"audiences": audiences}
    write_json(os.path.join(output_dir, "model_evaluation.json"), result)
    return result
