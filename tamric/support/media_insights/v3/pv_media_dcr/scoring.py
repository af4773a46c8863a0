"""The lookalike models, the scoring of the relevant users and the model quality metrics.

A user is a row of numbers: per embedding scope its values and a column
telling that the user has that scope, then one column per segment, age and
gender value (1 where the user holds it). Columns are standardised over the
relevant users. For an audience type the seed users are the positives and
every other relevant user a negative; a model of one of the ModelType kinds,
all plain numpy and deterministic, gives each user a score in [0, 1]:

- XGB: gradient boosting of decision stumps on the logistic loss (ROUNDS
  rounds, step LEARNING_RATE, leaf weights regularised by LAMBDA);
- LOGIT: L2-regularised logistic regression (gradient descent);
- KNN: the share of seed users among a user's K nearest relevant users
  (Euclidean; a user is never its own neighbour).

The lookalike candidates of a type are the relevant users outside its seed,
ranked by score (ties by user id).

Model evaluation holds out about HOLDOUT_SHARE of the seed users and of the
other users (a hash of the type and the user decides, so the choice
repeats), trains on the rest and scores the held-out users: per embedding
scope on that scope's columns ("preScopeMerge") and on every column
("postScopeMerge").
"""
import enum
import hashlib
import math

import numpy as np
import pandas as pd

from . import computations

HOLDOUT_SHARE = 0.2
DECIMALS = 4
# A published curve has at most this many points (the area uses every point).
ROC_POINTS = 101
# Seed audiences below this size are not scored: the overlap minimum.
MIN_SEED_AUDIENCE_SIZE = 150

ROUNDS = 40
LEARNING_RATE = 0.3
LAMBDA = 1.0
LOGIT_STEPS = 300
LOGIT_STEP_SIZE = 0.5
LOGIT_L2 = 0.01
K = 10
_CHUNK = 512


class ModelType(enum.Enum):
    XGB = "XGB"
    LOGIT = "LOGIT"
    KNN = "KNN"


def _sigmoid(z):
    return 1.0 / (1.0 + np.exp(-np.clip(z, -35, 35)))


class _Stumps:
    def fit(self, x, y):
        p = min(max(y.mean(), 1e-6), 1 - 1e-6)
        self.base = math.log(p / (1 - p))
        self.stumps = []
        f = np.full(len(y), self.base)
        orders = [np.argsort(x[:, j], kind="mergesort") for j in range(x.shape[1])]
        for _ in range(ROUNDS):
            prob = _sigmoid(f)
            g, h = prob - y, prob * (1 - prob)
            best = None
            total_g, total_h = g.sum(), h.sum()
            for j, order in enumerate(orders):
                values = x[order, j]
                cut = np.flatnonzero(values[1:] != values[:-1])  # split after these positions
                if not len(cut):
                    continue
                left_g, left_h = np.cumsum(g[order])[cut], np.cumsum(h[order])[cut]
                gain = (left_g ** 2 / (left_h + LAMBDA) + (total_g - left_g) ** 2 / (total_h - left_h + LAMBDA)
                        - total_g ** 2 / (total_h + LAMBDA))
                i = int(np.argmax(gain))
                if best is None or gain[i] > best[0] + 1e-12:
                    threshold = (values[cut[i]] + values[cut[i] + 1]) / 2
                    best = (gain[i], j, threshold, left_g[i], left_h[i])
            if best is None:
                break
            _, j, threshold, left_g, left_h = best
            left = -left_g / (left_h + LAMBDA) * LEARNING_RATE
            right = -(total_g - left_g) / (total_h - left_h + LAMBDA) * LEARNING_RATE
            self.stumps.append((j, threshold, left, right))
            f += np.where(x[:, j] <= threshold, left, right)
        return self

    def predict(self, x, _rows):
        f = np.full(len(x), self.base)
        for j, threshold, left, right in self.stumps:
            f += np.where(x[:, j] <= threshold, left, right)
        return _sigmoid(f)


class _Logit:
    def fit(self, x, y):
        p = min(max(y.mean(), 1e-6), 1 - 1e-6)
        self.w, self.b = np.zeros(x.shape[1]), math.log(p / (1 - p))
        for _ in range(LOGIT_STEPS):
            error = _sigmoid(x @ self.w + self.b) - y
            self.w -= LOGIT_STEP_SIZE * (x.T @ error / len(y) + LOGIT_L2 * self.w)
            self.b -= LOGIT_STEP_SIZE * error.mean()
        return self

    def predict(self, x, _rows):
        return _sigmoid(x @ self.w + self.b)


class _Neighbours:
    def __init__(self, train_rows):
        self.train_rows = np.asarray(train_rows)

    def fit(self, x, y):
        self.x, self.y = x, y
        return self

    def predict(self, x, rows):
        k = min(K, len(self.y))
        scores = np.zeros(len(x))
        if k == 0:
            return scores
        for start in range(0, len(x), _CHUNK):
            part = x[start:start + _CHUNK]
            distances = ((part[:, None, :] - self.x[None, :, :]) ** 2).sum(axis=2)
            # A user is not its own neighbour.
            distances[np.asarray(rows[start:start + _CHUNK])[:, None] == self.train_rows[None, :]] = np.inf
            kk = min(k, max(len(self.y) - 1, 1))
            nearest = np.argsort(distances, axis=1, kind="mergesort")[:, :kk]
            scores[start:start + _CHUNK] = self.y[nearest].mean(axis=1)
        return scores


def _model(model_type, train_rows):
    if model_type == ModelType.XGB:
        return _Stumps()
    if model_type == ModelType.LOGIT:
        return _Logit()
    return _Neighbours(train_rows)


def as_model_type(value):
    return value if isinstance(value, ModelType) else ModelType(value)


class Matrix:
    """The standardised feature rows of the relevant users, with each column's embedding scope."""

    def __init__(self, users, features):
        self.users = list(users)
        self.index = {u: i for i, u in enumerate(self.users)}
        features = features[features["user_id"].isin(self.index)]
        scope = features["scope"].where(features["block"] == computations.EMBEDDING_BLOCK, None)
        keys = list(zip(features["block"], scope.fillna("\0"), features["name"]))
        # Each embedding scope also gets a column that marks the users it describes.
        marks = {(computations.EMBEDDING_BLOCK, s, "\0has") for b, s, _ in keys if b == computations.EMBEDDING_BLOCK}
        columns = sorted(set(keys) | marks)
        position = {c: i for i, c in enumerate(columns)}
        x = np.zeros((len(self.users), len(columns)))
        rows = features["user_id"].map(self.index).to_numpy()
        x[rows, [position[k] for k in keys]] = features["value"].to_numpy(dtype=float)
        self.scope_rows = {}
        for (block, s, _), row in zip(keys, rows):
            if block == computations.EMBEDDING_BLOCK:
                self.scope_rows.setdefault(s, set()).add(row)
        for s, members in self.scope_rows.items():
            x[sorted(members), position[(computations.EMBEDDING_BLOCK, s, "\0has")]] = 1.0
        std = x.std(axis=0)
        self.x = (x - x.mean(axis=0)) / np.where(std > 0, std, 1.0)
        self.scope_columns = {s: [position[c] for c in columns if c[0] == computations.EMBEDDING_BLOCK and c[1] == s]
                              for s in self.scope_rows}

    def scopes(self):
        """The embedding scopes, sorted; the missing scope as None, first."""
        return sorted(self.scope_rows, key=lambda s: (s != "\0", s))

    @staticmethod
    def scope_name(scope):
        return None if scope == "\0" else scope


def in_holdout(audience_type, user_id):
    """Whether a user is held out for evaluation: a fixed hash bucket, never a random draw."""
    digest = hashlib.sha256(f"{audience_type}\0{user_id}".encode("utf-8")).digest()
    return int.from_bytes(digest[:8], "big") < HOLDOUT_SHARE * 2**64


def _fit_predict(model_type, x, positives, train_rows, score_rows):
    train_rows = np.asarray(sorted(train_rows), dtype=int)
    score_rows = np.asarray(score_rows, dtype=int)
    y = np.array([1.0 if r in positives else 0.0 for r in train_rows])
    if not len(train_rows) or y.min() == y.max():
        return np.zeros(len(score_rows))
    model = _model(model_type, train_rows).fit(x[train_rows], y)
    return model.predict(x[score_rows], score_rows)


def seed_size(seed_rows, distinct_users):
    """A seed audience's size: its rows, or its distinct users when distinct_users."""
    return int(seed_rows["user_id"].nunique()) if distinct_users else int(len(seed_rows))


def score(users, features, seeds, model_types, evaluation, store_scored_users, distinct_seed_users):
    """Scores every type whose seed audience reaches MIN_SEED_AUDIENCE_SIZE.

    Returns three frames:
    - types (audience_type, num_seed, num_candidates, scored) for every type
      with seed rows; num_seed counts rows or distinct users as the rule
      distinct_seed_users says;
    - scores (audience_type, model_type, rank, user_id, score): the
      candidates of the scored types, rank 1 the most similar, per model
      type (empty unless store_scored_users);
    - evaluation (audience_type, model_type, stage, scope, label, score): the
      held-out seed users (label 1) and other users (label 0) (empty without
      an evaluation configuration).
    """
    model_types = [as_model_type(m) for m in model_types]
    matrix = Matrix(sorted(set(users["user_id"].dropna())), features)
    x = matrix.x
    type_rows, score_rows, evaluation_rows = [], [], []
    for audience_type, seed_rows in sorted(seeds.groupby("audience_type"), key=lambda item: item[0]):
        size = seed_size(seed_rows, distinct_seed_users)
        seed = {matrix.index[u] for u in seed_rows["user_id"] if u in matrix.index}
        candidates = [r for r in range(len(matrix.users)) if r not in seed]
        scored = size >= MIN_SEED_AUDIENCE_SIZE and bool(seed)
        type_rows.append((audience_type, size, len(candidates) if scored else 0, scored))
        if not scored:
            continue
        everyone = range(len(matrix.users))
        if store_scored_users:
            for model_type in model_types:
                values = _fit_predict(model_type, x, seed, everyone, candidates)
                ranked = sorted(zip(candidates, values), key=lambda c: (-c[1], matrix.users[c[0]]))
                score_rows.extend((audience_type, model_type.value, rank + 1, matrix.users[r], float(v))
                                  for rank, (r, v) in enumerate(ranked))
        if evaluation is None or evaluation.is_empty():
            continue
        held = {r for r in everyone if in_holdout(audience_type, matrix.users[r])}
        train = [r for r in everyone if r not in held]
        labelled = sorted(held)
        labels = [1 if r in seed else 0 for r in labelled]
        for model_type in model_types:
            if evaluation.post_scope_merge:
                values = _fit_predict(model_type, x, seed, train, labelled)
                evaluation_rows.extend((audience_type, model_type.value, "postScopeMerge", None, label, float(v))
                                       for label, v in zip(labels, values))
            if evaluation.pre_scope_merge:
                for scope in matrix.scopes():
                    described = matrix.scope_rows[scope]
                    columns = matrix.scope_columns[scope]
                    scoped = [r for r in labelled if r in described]
                    values = _fit_predict(model_type, x[:, columns], seed, [r for r in train if r in described],
                                          scoped)
                    evaluation_rows.extend(
                        (audience_type, model_type.value, "preScopeMerge", matrix.scope_name(scope) or "",
                         1 if r in seed else 0, float(v)) for r, v in zip(scoped, values))
    types = pd.DataFrame(type_rows, columns=list(TYPES))
    scores = pd.DataFrame(score_rows, columns=list(SCORES))
    evaluations = pd.DataFrame(evaluation_rows, columns=list(EVALUATION))
    return types.astype({"scored": bool}), scores, evaluations


TYPES = {"audience_type": "string", "num_seed": "int", "num_candidates": "int", "scored": "bool"}
SCORES = {"audience_type": "string", "model_type": "string", "rank": "int", "user_id": "string", "score": "float"}
EVALUATION = {"audience_type": "string", "model_type": "string", "stage": "string", "scope": "string",
              "label": "int", "score": "float"}


def audience_size(reach, num_candidates):
    """The number of best-scored candidates in a lookalike audience of reach percent."""
    return min(num_candidates, math.ceil(num_candidates * float(reach) / 100 - 1e-9))


# --- metrics --------------------------------------------------------------------


def _rounded(values):
    return [round(float(v), DECIMALS) for v in values]


def roc_curve(labels, scores):
    """{"fpr", "tpr", "auc"}: the curve over the distinct score thresholds, highest first.

    It starts at (0, 0) and ends at (1, 1); a longer one is thinned to
    ROC_POINTS evenly spaced points, its ends kept.
    """
    labels = np.asarray(labels, dtype=int)
    scores = np.asarray(scores, dtype=float)
    positives = int(labels.sum())
    negatives = len(labels) - positives
    if positives == 0 or negatives == 0:
        return {"fpr": [], "tpr": [], "auc": None}
    order = np.lexsort((labels, -scores))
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
    """The mean distance (1 - score) of the held-out seed users and of the other users."""
    labels = np.asarray(labels, dtype=int)
    distances = 1.0 - np.asarray(scores, dtype=float)

    def mean(mask):
        return round(float(distances[mask].mean()), DECIMALS) if mask.any() else None

    return {"mean_distance_seed": mean(labels == 1), "mean_distance_candidates": mean(labels == 0)}


def jaccard(labels, scores):
    """Jaccard index of the held-out seed users and as many best-scored users."""
    labels = np.asarray(labels, dtype=int)
    count = int(labels.sum())
    if count == 0:
        return {"jaccard": None}
    order = np.lexsort((labels, -np.asarray(scores, dtype=float)))
    hits = int(labels[order[:count]].sum())
    return {"jaccard": round(hits / (2 * count - hits), DECIMALS)}


METRIC_FUNCTIONS = {"ROC_CURVE": roc_curve, "DISTANCE_TO_EMBEDDING": distance_to_embedding, "JACCARD": jaccard}


def quality_report(types, evaluations, evaluation, model_types):
    """{"model_quality": [{"audience_type", "model_type", "preScopeMerge": [{"scope", METRIC: ...}],
    "postScopeMerge": {METRIC: ...}}]}: per scored type (sorted), per model type in the order scored."""

    def metrics(part, names):
        return {name: METRIC_FUNCTIONS[name](part["label"].to_numpy(), part["score"].to_numpy()) for name in names}

    report = []
    for audience_type in sorted(types.loc[types["scored"], "audience_type"]):
        for model_type in model_types:
            mine = evaluations[(evaluations["audience_type"] == audience_type)
                               & (evaluations["model_type"] == model_type)]
            pre = mine[mine["stage"] == "preScopeMerge"]
            entry = {"audience_type": audience_type, "model_type": model_type, "preScopeMerge": [],
                     "postScopeMerge": metrics(mine[mine["stage"] == "postScopeMerge"], evaluation.post_scope_merge)}
            if evaluation.pre_scope_merge:
                for scope in sorted(set(pre["scope"].fillna(""))):
                    part = pre[pre["scope"].fillna("") == scope]
                    entry["preScopeMerge"].append({"scope": scope, **metrics(part, evaluation.pre_scope_merge)})
            report.append(entry)
    return {"model_quality": report}
