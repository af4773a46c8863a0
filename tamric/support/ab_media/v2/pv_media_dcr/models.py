"""The lookalike models of v2 and later rooms: the three numpy models of the
first rooms (`models_base`) and HOWSO.

HOWSO names the instance-based engine that the room's custom environment
installs. The package never imports that engine: it stands in for it with
`WeightedNeighboursModel`, a numpy model of the same kind (the users most
like a user decide its score, the nearer ones more), deterministic and small
enough for any data the room holds.
"""
import numpy as np

from .config import ModelType
from .models_base import BoostedTreesModel, LogisticModel, NearestNeighboursModel


class WeightedNeighboursModel(NearestNeighboursModel):
    """Inverse-distance-weighted share of positives among the k nearest
    training users (Euclidean, standardised, as `NearestNeighboursModel`).

    A training user at distance d weighs 1 / (d + EPSILON): an exact twin of a
    positive user scores close to 1 whatever its other neighbours are.
    """

    EPSILON = 1e-6

    def predict(self, X):
        Q = self.scale(X)
        scores = np.empty(len(Q))
        rows = max(1, self.BLOCK_CELLS // max(1, len(self.Z)))
        for start in range(0, len(Q), rows):
            block = Q[start:start + rows]
            squared = (block ** 2).sum(axis=1)[:, None] + self.norms[None, :] - 2.0 * block @ self.Z.T
            # A stable sort breaks distance ties by training row order.
            nearest = np.argsort(squared, axis=1, kind="stable")[:, :self.k]
            distances = np.sqrt(np.maximum(np.take_along_axis(squared, nearest, axis=1), 0.0))
            weights = 1.0 / (distances + self.EPSILON)
            scores[start:start + rows] = (weights * self.y[nearest]).sum(axis=1) / weights.sum(axis=1)
        return scores


_MODELS = {
    ModelType.XGB: BoostedTreesModel,
    ModelType.LOGIT: LogisticModel,
    ModelType.KNN: NearestNeighboursModel,
    ModelType.HOWSO: WeightedNeighboursModel,
}


def fit_model(model_type, X, y):
    """Trains the model of `model_type` (a ModelType) on features X and labels y (0/1)."""
    return _MODELS[ModelType(model_type)](np.asarray(X, dtype=float), np.asarray(y, dtype=float))
