"""The lookalike models, in numpy: boosted trees (XGB), logistic regression
(LOGIT) and nearest neighbours (KNN).

Each `fit_model(model_type, X, y)` returns a model whose `predict(X)` gives
scores in [0, 1]; higher means more like the positives. Training is
deterministic: the same rows give the same scores.
"""
import numpy as np

from .config import ModelType


class _Standardiser:
    def __init__(self, X):
        self.mean = X.mean(axis=0) if len(X) else np.zeros(X.shape[1])
        std = X.std(axis=0) if len(X) else np.ones(X.shape[1])
        self.std = np.where(std > 0, std, 1.0)

    def __call__(self, X):
        return (X - self.mean) / self.std


def _sigmoid(z):
    return 1.0 / (1.0 + np.exp(-np.clip(z, -30, 30)))


def _balanced_weights(y):
    positives = y.sum()
    negatives = len(y) - positives
    return np.where(y > 0, len(y) / (2.0 * max(positives, 1)), len(y) / (2.0 * max(negatives, 1)))


class LogisticModel:
    """L2-regularised logistic regression with balanced class weights."""

    ITERATIONS = 300
    LEARNING_RATE = 0.5
    L2 = 1e-3

    def __init__(self, X, y):
        self.scale = _Standardiser(X)
        Z = self.scale(X)
        w = _balanced_weights(y)
        self.coef = np.zeros(Z.shape[1])
        self.bias = 0.0
        for _ in range(self.ITERATIONS):
            error = (_sigmoid(Z @ self.coef + self.bias) - y) * w
            self.coef -= self.LEARNING_RATE * (Z.T @ error / len(y) + self.L2 * self.coef)
            self.bias -= self.LEARNING_RATE * error.mean()

    def predict(self, X):
        return _sigmoid(self.scale(X) @ self.coef + self.bias)


class NearestNeighboursModel:
    """Share of positives among the k nearest training users (Euclidean, standardised)."""

    K = 10
    BLOCK_CELLS = 1 << 22  # distances held at once: bounds memory whatever the data size

    def __init__(self, X, y):
        self.scale = _Standardiser(X)
        self.Z = self.scale(X)
        self.norms = (self.Z ** 2).sum(axis=1)
        self.y = y.astype(float)
        self.k = max(1, min(self.K, len(y)))

    def predict(self, X):
        Q = self.scale(X)
        scores = np.empty(len(Q))
        rows = max(1, self.BLOCK_CELLS // max(1, len(self.Z)))
        for start in range(0, len(Q), rows):
            block = Q[start:start + rows]
            distances = (block ** 2).sum(axis=1)[:, None] + self.norms[None, :] - 2.0 * block @ self.Z.T
            # A stable sort breaks distance ties by training row order.
            nearest = np.argsort(distances, axis=1, kind="stable")[:, :self.k]
            scores[start:start + rows] = self.y[nearest].mean(axis=1)
        return scores


class BoostedTreesModel:
    """Gradient-boosted regression trees on the logistic loss (Newton steps)."""

    ROUNDS = 40
    DEPTH = 2
    LEARNING_RATE = 0.3
    LAMBDA = 1.0
    THRESHOLDS = 16  # candidate split points per feature (quantiles)

    def __init__(self, X, y):
        self.base = float(np.log(max(y.mean(), 1e-6) / max(1 - y.mean(), 1e-6)))
        self.candidates = [np.unique(np.quantile(X[:, j], np.linspace(0, 1, self.THRESHOLDS + 2)[1:-1]))
                           if len(X) else np.array([]) for j in range(X.shape[1])]
        w = _balanced_weights(y)
        margin = np.full(len(y), self.base)
        self.trees = []
        for _ in range(self.ROUNDS):
            p = _sigmoid(margin)
            g, h = (p - y) * w, np.maximum(p * (1 - p), 1e-6) * w
            tree = self._grow(X, g, h, np.arange(len(y)), self.DEPTH)
            self.trees.append(tree)
            margin += self.LEARNING_RATE * self._apply(tree, X)

    def _leaf(self, g, h):
        return ("leaf", -g.sum() / (h.sum() + self.LAMBDA))

    def _grow(self, X, g, h, rows, depth):
        G, H = g[rows].sum(), h[rows].sum()
        if depth == 0 or len(rows) < 2:
            return self._leaf(g[rows], h[rows])
        best = None
        parent = G * G / (H + self.LAMBDA)
        for j, thresholds in enumerate(self.candidates):
            values = X[rows, j]
            for t in thresholds:
                left = values <= t
                if left.all() or not left.any():
                    continue
                GL, HL = g[rows][left].sum(), h[rows][left].sum()
                gain = GL * GL / (HL + self.LAMBDA) + (G - GL) ** 2 / (H - HL + self.LAMBDA) - parent
                if gain > 1e-12 and (best is None or gain > best[0]):
                    best = (gain, j, t, left)
        if best is None:
            return self._leaf(g[rows], h[rows])
        _, j, t, left = best
        return ("split", j, t, self._grow(X, g, h, rows[left], depth - 1),
                self._grow(X, g, h, rows[~left], depth - 1))

    def _apply(self, tree, X):
        if tree[0] == "leaf":
            return np.full(len(X), tree[1])
        _, j, t, low, high = tree
        left = X[:, j] <= t
        out = np.empty(len(X))
        out[left] = self._apply(low, X[left])
        out[~left] = self._apply(high, X[~left])
        return out

    def predict(self, X):
        margin = np.full(len(X), self.base)
        for tree in self.trees:
            margin += self.LEARNING_RATE * self._apply(tree, X)
        return _sigmoid(margin)


_MODELS = {
    ModelType.XGB: BoostedTreesModel,
    ModelType.LOGIT: LogisticModel,
    ModelType.KNN: NearestNeighboursModel,
}


def fit_model(model_type, X, y):
    """Trains the model of `model_type` (a ModelType) on features X and labels y (0/1)."""
    return _MODELS[ModelType(model_type)](np.asarray(X, dtype=float), np.asarray(y, dtype=float))
