"""The lookalike model: training data, scores and the model quality report.

The model is a centroid model, fixed and deterministic. A user is described
by feature blocks:
- one block per embedding scope: the user's embedding of that scope;
- a segments block: which segments the user belongs to (one-hot);
- a demographics block: the user's age and gender values (one-hot).
Every vector is scaled to length 1. For an audience type, the centroid of a
block is the mean of the block vectors of the seed users (the publisher users
in the audience's overlap), again scaled to length 1. A user's block score is
the cosine similarity of the user's vector with that centroid; the user's
score is the mean of the block scores over the blocks that describe the user
("after the scopes are merged"). The lookalike candidates of a type are the
relevant users outside its seed, ranked by score (ties by user id).

Model evaluation holds out about HOLDOUT_SHARE of the seed users (chosen by a
hash of the audience type and the user id, so the choice repeats), builds the
centroids from the rest and compares the scores of the held-out users with
those of the non-seed users: per embedding scope ("preScopeMerge") and for
the merged score ("postScopeMerge").
"""
import hashlib
import json
import math
import os

import numpy as np
import pandas as pd

from . import config as config_module
from . import store
from .errors import MediaDcrError

TRAINING_DB = "training_data.db"
SCORES_DB = "scores.db"
EVALUATION_CONFIG = "model_evaluation.json"
QUALITY_REPORT = "model_quality_report.json"
HOLDOUT_SHARE = 0.2
DECIMALS = 4
# A published curve has at most this many points (the area uses every point).
ROC_POINTS = 101

SEGMENTS_BLOCK = "#segments"
DEMOGRAPHICS_BLOCK = "#demographics"


def prepare_training_data(db_path, output_dir, relevant_users_path, segments_file, matching_db_path,
                          embeddings_file, demographics_file, merged_db_path):
    """Collects the relevant users' features and the seed users into output_dir/training_data.db.

    db_path is the working database (the caller removes it afterwards). The
    result holds the tables users (user_id), labels (audience_type, user_id:
    the seed users of each type that the model can describe), segments,
    embeddings and demographics (each restricted to the users; empty when the
    data set is absent) and summary (num_publisher_users, num_matched_users)
    from the matching data.
    """
    with store.connect(db_path, fresh=True) as db:
        attached = {"relevant": relevant_users_path, "matched": matching_db_path, "merged": merged_db_path}
        for schema, path in attached.items():
            db.execute(f"ATTACH DATABASE ? AS {schema}", (_existing(path),))
        db.execute("CREATE TABLE users AS SELECT DISTINCT user_id FROM relevant.relevant_users")
        db.execute("CREATE UNIQUE INDEX users_by_id ON users (user_id)")
        db.execute(
            "CREATE TABLE labels AS SELECT DISTINCT o.audience_type, o.user_id"
            " FROM merged.overlap AS o JOIN users AS u ON u.user_id = o.user_id"
            " ORDER BY o.audience_type, o.user_id"
        )
        db.execute(
            "CREATE TABLE summary AS SELECT (SELECT num_users FROM matched.publisher) AS num_publisher_users,"
            " (SELECT COUNT(DISTINCT user_id) FROM matched.matching) AS num_matched_users"
        )
        optional = (
            ("segments", segments_file, "segments", "user_id TEXT, segment TEXT"),
            ("embeddings", embeddings_file, "embeddings", "user_id TEXT, scope TEXT"),
            ("demographics", demographics_file, "demographics", "user_id TEXT, age TEXT, gender TEXT"),
        )
        for schema, path, table, empty_columns in optional:
            if path is not None and os.path.isfile(path):
                db.execute(f"ATTACH DATABASE ? AS {schema}", (path,))
                db.execute(
                    f"CREATE TABLE {table} AS SELECT t.* FROM {schema}.{table} AS t"
                    " JOIN users AS u ON u.user_id = t.user_id ORDER BY t.rowid"
                )
            else:
                db.execute(f"CREATE TABLE {table} ({empty_columns})")
        db.commit()
        os.makedirs(output_dir, exist_ok=True)
        target = os.path.join(output_dir, TRAINING_DB)
        if os.path.exists(target):
            os.remove(target)
        db.execute("VACUUM INTO ?", (target,))


def _existing(path):
    with store.open_existing(path, "training"):
        pass
    return path


# --- features ---------------------------------------------------------------


class Block:
    """The unit-length vectors of the users that one feature block describes."""

    def __init__(self, name, users, vectors):
        self.name = name
        self.index = {user: i for i, user in enumerate(users)}
        norms = np.linalg.norm(vectors, axis=1, keepdims=True) if len(users) else np.zeros((0, 1))
        self.vectors = np.divide(vectors, norms, out=np.zeros_like(vectors, dtype=float), where=norms > 0)

    def centroid(self, users):
        rows = [self.index[u] for u in users if u in self.index]
        if not rows:
            return None
        centre = self.vectors[rows].mean(axis=0)
        norm = np.linalg.norm(centre)
        return centre / norm if norm > 0 else None

    def scores(self, centre):
        return dict(zip(self.index, (self.vectors @ centre).tolist()))


def _one_hot(frame, columns):
    """Block vectors marking each user's values of columns (nulls mark nothing)."""
    pairs = []
    for column in columns:
        part = frame[["user_id", column]].dropna()
        pairs.append(pd.DataFrame({"user_id": part["user_id"], "value": column + "\0" + part[column].astype(str)}))
    pairs = pd.concat(pairs) if pairs else pd.DataFrame(columns=["user_id", "value"])
    users = sorted(set(pairs["user_id"]))
    values = sorted(set(pairs["value"]))
    vectors = np.zeros((len(users), max(len(values), 1)))
    user_index = {u: i for i, u in enumerate(users)}
    value_index = {v: i for i, v in enumerate(values)}
    for user, value in zip(pairs["user_id"], pairs["value"]):
        vectors[user_index[user], value_index[value]] = 1.0
    return users, vectors


def load_blocks(db):
    """The feature blocks of a training database: embedding scopes first (by scope), then the others."""
    blocks = []
    embeddings = pd.read_sql_query("SELECT * FROM embeddings", db)
    values = [c for c in embeddings.columns if c not in ("user_id", "scope")]
    if values:
        embeddings = embeddings.dropna(subset=values)
        for scope, part in sorted(embeddings.groupby("scope", sort=False), key=lambda item: item[0]):
            blocks.append(Block(scope, list(part["user_id"]), part[values].to_numpy(dtype=float)))
    for name, table, columns in ((SEGMENTS_BLOCK, "segments", ["segment"]),
                                 (DEMOGRAPHICS_BLOCK, "demographics", ["age", "gender"])):
        frame = pd.read_sql_query(f"SELECT * FROM {table}", db)
        if len(frame):
            users, vectors = _one_hot(frame, columns)
            if users:
                blocks.append(Block(name, users, vectors))
    return blocks


def is_scope(block):
    return block.name not in (SEGMENTS_BLOCK, DEMOGRAPHICS_BLOCK)


def in_holdout(audience_type, user_id):
    """Whether a seed user is held out for evaluation: a fixed hash bucket, never a random draw."""
    digest = hashlib.sha256(f"{audience_type}\0{user_id}".encode("utf-8")).digest()
    return int.from_bytes(digest[:8], "big") < HOLDOUT_SHARE * 2**64


def merged_scores(blocks, centres):
    """Each user's mean block score over the blocks that have a centroid and describe the user."""
    totals = {}
    for block, centre in zip(blocks, centres):
        if centre is None:
            continue
        for user, score in block.scores(centre).items():
            total = totals.setdefault(user, [0.0, 0])
            total[0] += score
            total[1] += 1
    return {user: s / n for user, (s, n) in totals.items()}


def score_users(output_dir, training_data_dir_path, model_evaluation_config):
    """Scores every relevant user for every audience type with seed users.

    Writes output_dir/scores.db with the tables
    - audience_types (audience_type, num_seed_users, num_candidates);
    - scores (audience_type, rank, user_id, score): the lookalike candidates,
      rank 1 the most similar;
    - evaluation (audience_type, stage, scope, label, score): the held-out
      seed users (label 1) and the candidates (label 0), per embedding scope
      (stage "preScopeMerge") and merged (stage "postScopeMerge"); only with
      a model evaluation configuration;
    and output_dir/model_evaluation.json, the configuration (or null).
    """
    evaluation = config_module.as_model_evaluation(model_evaluation_config)
    with store.open_existing(os.path.join(training_data_dir_path, TRAINING_DB), "training") as db:
        users = [row[0] for row in db.execute("SELECT user_id FROM users ORDER BY user_id")]
        labels = db.execute("SELECT audience_type, user_id FROM labels ORDER BY audience_type, user_id").fetchall()
        blocks = load_blocks(db)
    seeds = {}
    for audience_type, user in labels:
        seeds.setdefault(audience_type, []).append(user)

    type_rows, score_rows, evaluation_rows = [], [], []
    for audience_type in sorted(seeds):
        seed = seeds[audience_type]
        seed_set = set(seed)
        candidates = [u for u in users if u not in seed_set]
        held_out = [u for u in seed if in_holdout(audience_type, u)] if evaluation else []
        held_out_set = set(held_out)
        training = [u for u in seed if u not in held_out_set] or seed

        centres = [block.centroid(training) for block in blocks]
        merged = merged_scores(blocks, centres)
        ranked = sorted(candidates, key=lambda u: (-merged.get(u, 0.0), u))
        type_rows.append((audience_type, len(seed), len(ranked)))
        score_rows.extend((audience_type, i + 1, u, merged.get(u, 0.0)) for i, u in enumerate(ranked))

        if evaluation:
            labelled = [(u, 1) for u in held_out] + [(u, 0) for u in candidates]
            for block, centre in zip(blocks, centres):
                if is_scope(block) and centre is not None:
                    scores = block.scores(centre)
                    evaluation_rows.extend(
                        (audience_type, "preScopeMerge", block.name, label, scores[u])
                        for u, label in labelled if u in scores
                    )
            evaluation_rows.extend(
                (audience_type, "postScopeMerge", None, label, merged.get(u, 0.0)) for u, label in labelled
            )

    os.makedirs(output_dir, exist_ok=True)
    with store.connect(os.path.join(output_dir, SCORES_DB), fresh=True) as out:
        store.write_rows(out, "audience_types", ["audience_type", "num_seed_users", "num_candidates"], type_rows,
                         {"num_seed_users": "INTEGER", "num_candidates": "INTEGER"})
        store.write_rows(out, "scores", ["audience_type", "rank", "user_id", "score"], score_rows,
                         {"rank": "INTEGER", "score": "REAL"})
        out.execute("CREATE INDEX scores_by_rank ON scores (audience_type, rank)")
        store.write_rows(out, "evaluation", ["audience_type", "stage", "scope", "label", "score"], evaluation_rows,
                         {"label": "INTEGER", "score": "REAL"})
    with open(os.path.join(output_dir, EVALUATION_CONFIG), "w", encoding="utf-8") as f:
        json.dump(evaluation.to_json() if evaluation else None, f)


# --- quality report ---------------------------------------------------------


def roc_curve(labels, scores):
    """{"fpr", "tpr", "auc"}: the curve over the distinct score thresholds, highest first.

    The curve starts at (0, 0) and ends at (1, 1); a longer one is thinned
    to ROC_POINTS evenly spaced points, its ends kept.
    """
    labels = np.asarray(labels, dtype=int)
    scores = np.asarray(scores, dtype=float)
    positives = int(labels.sum())
    negatives = len(labels) - positives
    if positives == 0 or negatives == 0:
        return {"fpr": [], "tpr": [], "auc": None}
    order = np.lexsort((labels, -scores))  # equal scores: negatives first, then the whole group counts
    labels, scores = labels[order], scores[order]
    last_of_group = np.r_[scores[1:] != scores[:-1], True]
    tpr = np.r_[0.0, np.cumsum(labels)[last_of_group] / positives]
    fpr = np.r_[0.0, np.cumsum(1 - labels)[last_of_group] / negatives]
    auc = float(np.sum((fpr[1:] - fpr[:-1]) * (tpr[1:] + tpr[:-1]) / 2))
    if len(fpr) > ROC_POINTS:
        keep = np.unique(np.linspace(0, len(fpr) - 1, ROC_POINTS).round().astype(int))
        fpr, tpr = fpr[keep], tpr[keep]
    return {"fpr": _rounded(fpr), "tpr": _rounded(tpr), "auc": round(auc, DECIMALS)}


def distance_to_embedding(labels, scores):
    """Mean cosine distance (1 - score) to the centroid of the held-out seed users and of the candidates."""
    labels = np.asarray(labels, dtype=int)
    distances = 1.0 - np.asarray(scores, dtype=float)

    def mean(mask):
        return round(float(distances[mask].mean()), DECIMALS) if mask.any() else None

    return {"mean_distance_seed": mean(labels == 1), "mean_distance_candidates": mean(labels == 0)}


def jaccard(labels, scores):
    """Jaccard index of the held-out seed users and the same number of best-scored users."""
    labels = np.asarray(labels, dtype=int)
    count = int(labels.sum())
    if count == 0:
        return {"jaccard": None}
    order = np.lexsort((labels, -np.asarray(scores, dtype=float)))
    hits = int(labels[order[:count]].sum())
    return {"jaccard": round(hits / (2 * count - hits), DECIMALS)}


METRIC_FUNCTIONS = {"ROC_CURVE": roc_curve, "DISTANCE_TO_EMBEDDING": distance_to_embedding, "JACCARD": jaccard}


def _rounded(values):
    return [round(float(v), DECIMALS) for v in values]


def retrieve_model_quality_report(output_dir, scored_users_dir):
    """Writes output_dir/model_quality_report.json: the configured metrics per audience type.

    {"model_quality": [{"audience_type", "preScopeMerge": [{"scope", METRIC: ...}],
    "postScopeMerge": {METRIC: ...}}]}, types in order. Fails when the room
    has no model evaluation configuration.
    """
    with open(os.path.join(scored_users_dir, EVALUATION_CONFIG), "r", encoding="utf-8") as f:
        evaluation = config_module.as_model_evaluation(json.load(f))
    if evaluation is None:
        raise MediaDcrError.from_safe("Model evaluation is not configured for this data room")
    with store.open_existing(os.path.join(scored_users_dir, SCORES_DB), "scores") as db:
        types = [row[0] for row in db.execute("SELECT audience_type FROM audience_types ORDER BY audience_type")]
        rows = pd.read_sql_query("SELECT audience_type, stage, scope, label, score FROM evaluation", db)

    def metrics(part, names):
        result = {}
        for name in names:
            result[name] = METRIC_FUNCTIONS[name](part["label"].to_numpy(), part["score"].to_numpy())
        return result

    report = []
    for audience_type in types:
        mine = rows[rows["audience_type"] == audience_type]
        pre = mine[mine["stage"] == "preScopeMerge"]
        entry = {"audience_type": audience_type, "preScopeMerge": [], "postScopeMerge": {}}
        if evaluation.pre_scope_merge:
            for scope in sorted(set(pre["scope"])):
                entry["preScopeMerge"].append(
                    {"scope": scope, **metrics(pre[pre["scope"] == scope], evaluation.pre_scope_merge)}
                )
        entry["postScopeMerge"] = metrics(mine[mine["stage"] == "postScopeMerge"], evaluation.post_scope_merge)
        report.append(entry)
    os.makedirs(output_dir, exist_ok=True)
    with open(os.path.join(output_dir, QUALITY_REPORT), "w", encoding="utf-8") as f:
        json.dump({"model_quality": report}, f)


def audience_size(reach, num_candidates):
    """The number of best-scored candidates in a lookalike audience of reach percent."""
    return min(num_candidates, math.ceil(num_candidates * float(reach) / 100 - 1e-9))


def write_lookalike_users(scores_db, output_dir, number, audience_type, reach, num_candidates):
    """Writes a type's lookalike audience of reach percent to output_dir/users_NNN.csv and returns the file name.

    NNN is number, at least three digits; the names never come from an
    audience type. The file holds one user id per line, best-scored first,
    from the scores table of an open scores database.
    """
    users = scores_db.execute(
        "SELECT user_id FROM scores WHERE audience_type = ? AND rank <= ? ORDER BY rank",
        (audience_type, audience_size(reach, num_candidates)),
    )
    name = f"users_{number:03d}.csv"
    store.write_lines(os.path.join(output_dir, name), (row[0] for row in users))
    return name
