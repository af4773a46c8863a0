"""The room configuration "lm_dcr_config.json" of media insights rooms from v3
on, and the model evaluation settings that the scoring scripts pass.

The file holds, in this order, "modelEvaluation" ({"preScopeMerge": [...],
"postScopeMerge": [...]} of metric names, or null) and the booleans
"enableDebugMode", "enableRetargeting", "enableInsights", "enableLookalike",
"hideAbsoluteValuesFromInsights" and "enableExclusionTargeting".
"""
import json
from dataclasses import dataclass

from .error import MediaDcrError

ROC_CURVE = "ROC_CURVE"
DISTANCE_TO_EMBEDDING = "DISTANCE_TO_EMBEDDING"
JACCARD = "JACCARD"
METRICS = (ROC_CURVE, DISTANCE_TO_EMBEDDING, JACCARD)

_FLAGS = (
    ("enableDebugMode", "enable_debug_mode"),
    ("enableRetargeting", "enable_retargeting"),
    ("enableInsights", "enable_insights"),
    ("enableLookalike", "enable_lookalike"),
    ("hideAbsoluteValuesFromInsights", "hide_absolute_values_from_insights"),
    ("enableExclusionTargeting", "enable_exclusion_targeting"),
)


class _Metric:
    """A metric that a script names as an object; it stands for its name."""

    name = None

    def __eq__(self, other):
        return isinstance(other, _Metric) and other.name == self.name

    def __hash__(self):
        return hash(self.name)

    def __repr__(self):
        return f"{type(self).__name__}()"


class ModelEvaluationRocCurve(_Metric):
    name = ROC_CURVE


class ModelEvaluationDistanceToEmbedding(_Metric):
    name = DISTANCE_TO_EMBEDDING


class ModelEvaluationJaccard(_Metric):
    name = JACCARD


def _metric_names(metrics, key):
    if metrics is None:
        return ()
    if isinstance(metrics, (str, _Metric)) or not isinstance(metrics, (list, tuple)):
        raise MediaDcrError.from_safe(f'"modelEvaluation.{key}" must be a list of {", ".join(METRICS)}')
    names = []
    for metric in metrics:
        name = metric.name if isinstance(metric, _Metric) else metric
        if name not in METRICS:
            raise MediaDcrError.from_safe(f'"modelEvaluation.{key}" must be a list of {", ".join(METRICS)}')
        names.append(name)
    # A metric listed twice is computed once.
    return tuple(dict.fromkeys(names))


@dataclass(frozen=True)
class ModelEvaluationConfig:
    """The metrics computed per embedding scope (pre) and on the merged score
    (post); each list holds metric names or metric objects, kept as names."""

    pre_scope_merge: tuple = ()
    post_scope_merge: tuple = ()

    def __post_init__(self):
        object.__setattr__(self, "pre_scope_merge", _metric_names(self.pre_scope_merge, "preScopeMerge"))
        object.__setattr__(self, "post_scope_merge", _metric_names(self.post_scope_merge, "postScopeMerge"))

    @classmethod
    def from_json(cls, value):
        if not isinstance(value, dict):
            raise MediaDcrError.from_safe('"modelEvaluation" must be an object or null')
        lists = []
        for key in ("preScopeMerge", "postScopeMerge"):
            metrics = value.get(key)
            if not isinstance(metrics, list):
                raise MediaDcrError.from_safe(f'"modelEvaluation.{key}" must be a list of {", ".join(METRICS)}')
            lists.append(metrics)
        return cls(*lists)

    def to_json(self):
        return {"preScopeMerge": list(self.pre_scope_merge), "postScopeMerge": list(self.post_scope_merge)}

    def is_empty(self):
        return not self.pre_scope_merge and not self.post_scope_merge


def as_model_evaluation(value):
    """A ModelEvaluationConfig from one, from its JSON object, or None."""
    if value is None or isinstance(value, ModelEvaluationConfig):
        return value
    return ModelEvaluationConfig.from_json(value)


@dataclass(frozen=True)
class PackageConfig:
    """The room's settings, as the compiler wrote them."""

    model_evaluation: object  # ModelEvaluationConfig or None
    enable_debug_mode: bool
    enable_retargeting: bool
    enable_insights: bool
    enable_lookalike: bool
    hide_absolute_values_from_insights: bool
    enable_exclusion_targeting: bool


def load_config(path):
    """Reads and checks the configuration file at path; returns a PackageConfig."""
    try:
        with open(path, "r", encoding="utf-8") as f:
            data = json.load(f)
    except OSError:
        raise MediaDcrError.from_safe("The room configuration file is missing") from None
    except (ValueError, RecursionError):
        raise MediaDcrError.from_safe("The room configuration file is not valid JSON") from None
    if not isinstance(data, dict):
        raise MediaDcrError.from_safe("The room configuration must be a JSON object")
    flags = {}
    for key, name in _FLAGS:
        value = data.get(key)
        if not isinstance(value, bool):
            raise MediaDcrError.from_safe(f'The room configuration needs the boolean "{key}"')
        flags[name] = value
    evaluation = data.get("modelEvaluation")
    return PackageConfig(
        model_evaluation=None if evaluation is None else ModelEvaluationConfig.from_json(evaluation), **flags)
