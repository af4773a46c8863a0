"""pv_media_dcr: the media support package of AB media data rooms.

Every Python node of a room unpacks this package and imports it as `pv`.
The nodes exchange files under "/input" and "/output"; tables go through
`tables` (Parquet, or CSV under its test switch), documents are JSON.
"""
from . import rounding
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
    "create_audience_user_list", "estimate_audience_size", "get_activated_audience", "get_data_attributes",
    "get_lookalike_audience_statistics", "ingest_audiences", "ingest_demographics", "ingest_embeddings",
    "ingest_matching", "ingest_segments", "load_config", "load_requested_audience", "overlap_basic",
    "overlap_statistics", "prepare_training_data", "retrieve_model_quality_report", "round_audience_size",
    "rounding", "score_users", "score_users_for_model_evaluation", "spark_session",
]
