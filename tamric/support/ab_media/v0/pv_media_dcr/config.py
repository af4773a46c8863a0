"""The room's "config.json" and the model evaluation settings."""
import dataclasses
import enum
import json
from typing import List, Optional


class ModelType(enum.Enum):
    """The lookalike models: boosted trees, logistic regression, nearest neighbours."""
    XGB = "XGB"
    LOGIT = "LOGIT"
    KNN = "KNN"


@dataclasses.dataclass(frozen=True)
class ModelEvaluationRocCurve:
    """Metric: the ROC curve and its area over held-out users."""
    name = "ROC_CURVE"


@dataclasses.dataclass(frozen=True)
class ModelEvaluationDistanceToEmbedding:
    """Metric: mean distance of the top-scored users to the seed's centre."""
    name = "DISTANCE_TO_EMBEDDING"


@dataclasses.dataclass(frozen=True)
class ModelEvaluationJaccard:
    """Metric: Jaccard index of the top-scored held-out users and the held-out seed."""
    name = "JACCARD"


_METRICS = {m.name: m for m in (ModelEvaluationRocCurve, ModelEvaluationDistanceToEmbedding, ModelEvaluationJaccard)}


@dataclasses.dataclass
class ModelEvaluationConfig:
    """The metrics computed before and after the embedding scopes are merged."""
    pre_scope_merge: List[object] = dataclasses.field(default_factory=list)
    post_scope_merge: List[object] = dataclasses.field(default_factory=list)

    @classmethod
    def from_json(cls, value):
        """Reads {"preScopeMerge": [names], "postScopeMerge": [names]}."""
        if not isinstance(value, dict):
            raise ValueError("modelEvaluation must be an object or null")

        def metrics(key):
            names = value.get(key, [])
            if not isinstance(names, list) or any(n not in _METRICS for n in names):
                raise ValueError(f"modelEvaluation.{key} must list metric names of {', '.join(_METRICS)}")
            return [_METRICS[n]() for n in names]

        return cls(pre_scope_merge=metrics("preScopeMerge"), post_scope_merge=metrics("postScopeMerge"))


@dataclasses.dataclass
class Config:
    """The room's features as "config.json" states them."""
    model_evaluation: Optional[ModelEvaluationConfig]
    enable_debug_mode: bool
    enable_remarketing: bool
    enable_insights: bool
    enable_lookalike_audiences: bool
    enable_hide_absolute_audience_sizes: bool
    enable_rulebased: bool


_FLAGS = {
    "enableDebugMode": "enable_debug_mode",
    "enableRemarketing": "enable_remarketing",
    "enableInsights": "enable_insights",
    "enableLookalikeAudiences": "enable_lookalike_audiences",
    "enableHideAbsoluteAudienceSizes": "enable_hide_absolute_audience_sizes",
    "enableRuleBasedAudiences": "enable_rulebased",
}


def load_config(path):
    """Reads the room's "config.json" (written by the compiler) into a `Config`.

    Every flag must be present and boolean; "modelEvaluation" is null or the
    two metric lists. A malformed file raises ValueError: it comes from the
    compiler, not from a user.
    """
    with open(path, "r", encoding="utf-8") as f:
        document = json.load(f)
    if not isinstance(document, dict):
        raise ValueError(f"{path} must hold a JSON object")
    values = {}
    for key, attribute in _FLAGS.items():
        if not isinstance(document.get(key), bool):
            raise ValueError(f"{path}: {key} must be true or false")
        values[attribute] = document[key]
    evaluation = document.get("modelEvaluation")
    values["model_evaluation"] = None if evaluation is None else ModelEvaluationConfig.from_json(evaluation)
    return Config(**values)
