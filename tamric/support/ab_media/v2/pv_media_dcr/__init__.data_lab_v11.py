"""pv_media_dcr: the media support package of data lab v11 and v12 rooms and
of AB media v7 rooms.

The data lab statistics script imports it as `pv`, opens `pv.spark_session()`
and calls `pv.data_lab`; `pv.utils.get_spark_config` sizes a Spark session.
Every Python node of an AB media room imports it as `pv` too and calls the
functions below, which exchange files under "/input" and "/output"; tables go
through `tables` (Parquet, or CSV under its test switch), documents are JSON.
`spark_session()` takes no argument (v7 nodes, data labs) or the files a node
reads (`input_files=`, as the v2 to v6 AB media nodes pass them).
"""
from . import data_lab, rounding, utils
from .activation import create_audience_user_list, get_activated_audience
from .audience import RequestedAudience, load_requested_audience
from .config import (Config, ModelEvaluationConfig, ModelEvaluationDistanceToEmbedding, ModelEvaluationJaccard,
                     ModelEvaluationRocCurve, ModelType, load_config)
from .data_attributes import get_data_attributes
from .error import MediaDcrError
from .estimate_audience_size import estimate_audience_size
from .ingest import ingest_audiences, ingest_demographics, ingest_embeddings, ingest_matching, ingest_segments
from .insights import compute_data_insights
from .lookalike_audience_statistics import get_lookalike_audience_statistics
from .model_quality import retrieve_model_quality_report
from .overlap import overlap_basic, overlap_statistics
from .relevant_users import compute_relevant_users
from .rounding import ROUND_FLOATS_TO, round_audience_size
from .score_users import prepare_training_data, score_users, score_users_for_model_evaluation
from .spark import spark_session
from .versions import AUDIENCES_JSON_SUPPORTED_VERSION

__all__ = [
    "AUDIENCES_JSON_SUPPORTED_VERSION", "Config", "MediaDcrError", "ModelEvaluationConfig",
    "ModelEvaluationDistanceToEmbedding", "ModelEvaluationJaccard", "ModelEvaluationRocCurve", "ModelType",
    "ROUND_FLOATS_TO", "RequestedAudience", "compute_data_insights", "compute_relevant_users",
    "create_audience_user_list", "data_lab", "estimate_audience_size", "get_activated_audience",
    "get_data_attributes", "get_lookalike_audience_statistics", "ingest_audiences", "ingest_demographics",
    "ingest_embeddings", "ingest_matching", "ingest_segments", "load_config", "load_requested_audience",
    "overlap_basic", "overlap_statistics", "prepare_training_data", "retrieve_model_quality_report",
    "round_audience_size", "rounding", "score_users", "score_users_for_model_evaluation", "spark_session", "utils",
]
