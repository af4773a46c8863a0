"""The room's "config.json" and the model evaluation settings, with the
fourth lookalike model of v2 and later rooms.

Everything but `ModelType` is the first rooms' (`config_base`); the enum
gains HOWSO, which the model evaluation of these rooms compares with the
other three.
"""
import enum

from .config_base import (Config, ModelEvaluationConfig, ModelEvaluationDistanceToEmbedding,
                          ModelEvaluationJaccard, ModelEvaluationRocCurve, load_config)

__all__ = [
    "Config", "ModelEvaluationConfig", "ModelEvaluationDistanceToEmbedding", "ModelEvaluationJaccard",
    "ModelEvaluationRocCurve", "ModelType", "load_config",
]


class ModelType(enum.Enum):
    """The lookalike models: boosted trees, logistic regression, nearest
    neighbours, and distance-weighted neighbours (HOWSO, see `models`)."""
    XGB = "XGB"
    LOGIT = "LOGIT"
    KNN = "KNN"
    HOWSO = "HOWSO"
