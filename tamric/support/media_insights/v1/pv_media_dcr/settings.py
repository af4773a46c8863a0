"""The room configuration file "lm_dcr_config.json" of v1 rooms: the v0 file
with the member "hideAbsoluteValuesFromInsights"."""
import json
from dataclasses import dataclass

from . import config
from .errors import MediaDcrError

HIDE_KEY = "hideAbsoluteValuesFromInsights"


@dataclass(frozen=True)
class PackageConfig(config.PackageConfig):
    """The room's settings, as the compiler wrote them."""

    hide_absolute_values_from_insights: bool


def load_config(path):
    """Reads and checks the configuration file at path and returns it as a PackageConfig."""
    common = config.load_config(path)
    # The file read and checked above; only the sixth member is left to read.
    with open(path, "r", encoding="utf-8") as f:
        hide = json.load(f).get(HIDE_KEY)
    if not isinstance(hide, bool):
        raise MediaDcrError.from_safe(f'The room configuration needs the boolean "{HIDE_KEY}"')
    return PackageConfig(
        model_evaluation=common.model_evaluation,
        enable_debug_mode=common.enable_debug_mode,
        enable_retargeting=common.enable_retargeting,
        enable_insights=common.enable_insights,
        enable_lookalike=common.enable_lookalike,
        hide_absolute_values_from_insights=hide,
    )
