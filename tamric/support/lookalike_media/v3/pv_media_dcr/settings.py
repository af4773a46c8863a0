"""The room configuration file "lm_dcr_config.json" of lookalike rooms of
compute v1 to v3, and the timer report of debug mode.

The file is {"modelEvaluation": object or null, "enableDebugMode": boolean}.
init_from_path and init_from_config check it as the media insights
config.load_config checks its file, with the same texts, and keep it for
the calls that follow.

Timer report: when "enableDebugMode" is true, every package call that a
script makes appends one row (step, seconds) to "timer_report.csv" in that
call's output directory (the file starts with the header line "step,seconds";
a call that fails still reports its time). The rooms' "_timer_report" copy
nodes fetch that file. Without debug mode nothing is written.
"""
import csv
import functools
import inspect
import json
import os
import time
from dataclasses import dataclass

from . import config
from .errors import MediaDcrError

TIMER_REPORT = "timer_report.csv"
DEBUG_KEY = "enableDebugMode"
EVALUATION_KEY = "modelEvaluation"


class ModelEvaluationConfig(config.ModelEvaluationConfig):
    """The model evaluation settings, made from the metric names as the configuration file gives them."""

    @classmethod
    def with_stringified_types(cls, pre_scope_merge, post_scope_merge):
        """The settings of two lists of metric names (texts of config.METRICS); other values fail."""
        return cls.from_json({"preScopeMerge": pre_scope_merge, "postScopeMerge": post_scope_merge})


@dataclass(frozen=True)
class Settings:
    """The room's settings, as the compiler wrote them."""

    model_evaluation: object  # ModelEvaluationConfig or None
    enable_debug_mode: bool


_current = Settings(model_evaluation=None, enable_debug_mode=False)


def init_from_config(value):
    """Checks the parsed configuration and keeps it for the calls that follow; returns it."""
    global _current
    if not isinstance(value, dict):
        raise MediaDcrError.from_safe("The room configuration must be a JSON object")
    debug = value.get(DEBUG_KEY)
    if not isinstance(debug, bool):
        raise MediaDcrError.from_safe(f'The room configuration needs the boolean "{DEBUG_KEY}"')
    evaluation = value.get(EVALUATION_KEY)
    _current = Settings(
        model_evaluation=None if evaluation is None else ModelEvaluationConfig.from_json(evaluation),
        enable_debug_mode=debug,
    )
    return _current


def init_from_path(path):
    """Reads the configuration file at path, then as init_from_config."""
    try:
        with open(path, "r", encoding="utf-8") as f:
            value = json.load(f)
    except OSError:
        raise MediaDcrError.from_safe("The room configuration file is missing") from None
    except (ValueError, RecursionError):
        raise MediaDcrError.from_safe("The room configuration file is not valid JSON") from None
    return init_from_config(value)


def current():
    """The settings of the last init call (no debug mode, no evaluation before any)."""
    return _current


def timed(step):
    """step, appending its duration to the timer report of its output_dir in debug mode."""
    signature = inspect.signature(step)

    @functools.wraps(step)
    def run(*args, **kwargs):
        if not _current.enable_debug_mode:
            return step(*args, **kwargs)
        output_dir = signature.bind(*args, **kwargs).arguments["output_dir"]
        start = time.perf_counter()
        try:
            return step(*args, **kwargs)
        finally:
            _report(output_dir, step.__name__, time.perf_counter() - start)

    return run


def _report(output_dir, step, seconds):
    os.makedirs(output_dir, exist_ok=True)
    path = os.path.join(output_dir, TIMER_REPORT)
    new = not os.path.exists(path)
    with open(path, "a", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, lineterminator="\n")
        if new:
            writer.writerow(["step", "seconds"])
        writer.writerow([step, f"{seconds:.6f}"])
