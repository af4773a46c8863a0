"""The room configuration file "lm_dcr_config.json" that every node mounts."""
import json
from dataclasses import dataclass, field

from .errors import MediaDcrError

METRICS = ("ROC_CURVE", "DISTANCE_TO_EMBEDDING", "JACCARD")

_FLAGS = (
    ("enableDebugMode", "enable_debug_mode"),
    ("enableRetargeting", "enable_retargeting"),
    ("enableInsights", "enable_insights"),
    ("enableLookalike", "enable_lookalike"),
)


@dataclass(frozen=True)
class ModelEvaluationConfig:
    """The metrics to compute on the model per scope (pre) and after the scopes are merged (post)."""

    pre_scope_merge: tuple = field(default_factory=tuple)
    post_scope_merge: tuple = field(default_factory=tuple)

    @classmethod
    def from_json(cls, value):
        """Reads {"preScopeMerge": [...], "postScopeMerge": [...]}; a metric name outside METRICS fails."""
        if not isinstance(value, dict):
            raise MediaDcrError.from_safe('"modelEvaluation" must be an object or null')
        lists = []
        for key in ("preScopeMerge", "postScopeMerge"):
            metrics = value.get(key)
            if not isinstance(metrics, list) or not all(m in METRICS for m in metrics):
                raise MediaDcrError.from_safe(f'"modelEvaluation.{key}" must be a list of {", ".join(METRICS)}')
            # A metric listed twice is computed once.
            lists.append(tuple(dict.fromkeys(metrics)))
        return cls(*lists)

    def to_json(self):
        return {"preScopeMerge": list(self.pre_scope_merge), "postScopeMerge": list(self.post_scope_merge)}


@dataclass(frozen=True)
class PackageConfig:
    """The room's settings, as the compiler wrote them."""

    model_evaluation: object  # ModelEvaluationConfig or None
    enable_debug_mode: bool
    enable_retargeting: bool
    enable_insights: bool
    enable_lookalike: bool


def load_config(path):
    """Reads and checks the configuration file at path and returns it as a PackageConfig."""
    try:
        with open(path, "r", encoding="utf-8") as f:
            data = json.load(f)
    except OSError:
        raise MediaDcrError.from_safe("The room configuration file is missing") from None
    except (ValueError, RecursionError):
        raise MediaDcrError.from_safe("The room configuration file is not valid JSON") from None
    if not isinstance(data, dict):
        raise MediaDcrError.from_safe("The room configuration must be a JSON object")
    evaluation = data.get("modelEvaluation")
    flags = {}
    for key, name in _FLAGS:
        value = data.get(key)
        if not isinstance(value, bool):
            raise MediaDcrError.from_safe(f'The room configuration needs the boolean "{key}"')
        flags[name] = value
    return PackageConfig(
        model_evaluation=None if evaluation is None else ModelEvaluationConfig.from_json(evaluation),
        **flags,
    )


def as_model_evaluation(value):
    """A ModelEvaluationConfig from one, from its JSON object, or None."""
    if value is None or isinstance(value, ModelEvaluationConfig):
        return value
    return ModelEvaluationConfig.from_json(value)
