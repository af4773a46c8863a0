"""pv_media_dcr: the Python support package of data lab rooms (v3, v4) and of
v3 media insights rooms.

Data lab statistics scripts import it as `pv` and call `pv.data_lab`. The
media insights scripts call `pv.load_config` and the node functions below,
whose tables are SQLite files (`sqlite_steps`).
"""
from . import data_lab
from .activations import RequestedAudience
from .config import (
    ModelEvaluationConfig,
    ModelEvaluationDistanceToEmbedding,
    ModelEvaluationJaccard,
    ModelEvaluationRocCurve,
    PackageConfig,
    load_config,
)
from .error import MediaDcrError
from .noise import set_noise_seed
from .scoring import ModelType
from .sqlite_steps import (
    compute_available_audiences,
    compute_data_insights,
    compute_relevant_users,
    create_activated_audiences,
    get_activated_audience,
    ingest_audiences,
    ingest_demographics,
    ingest_embeddings,
    ingest_matching,
    ingest_segments,
    overlap_basic,
    prepare_training_data,
    retrieve_model_quality_report,
    score_users,
)

__all__ = [
    "MediaDcrError",
    "ModelEvaluationConfig",
    "ModelEvaluationDistanceToEmbedding",
    "ModelEvaluationJaccard",
    "ModelEvaluationRocCurve",
    "ModelType",
    "PackageConfig",
    "RequestedAudience",
    "compute_available_audiences",
    "compute_data_insights",
    "compute_relevant_users",
    "create_activated_audiences",
    "data_lab",
    "get_activated_audience",
    "ingest_audiences",
    "ingest_demographics",
    "ingest_embeddings",
    "ingest_matching",
    "ingest_segments",
    "load_config",
    "overlap_basic",
    "prepare_training_data",
    "retrieve_model_quality_report",
    "score_users",
    "set_noise_seed",
]
