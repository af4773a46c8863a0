"""Media insights computations that run inside the clean room's python nodes.

Each node script unpacks this package, calls load_config on the room's
configuration file and then one of the functions below. The data flows
through files: every function reads what earlier nodes wrote under /input
and writes its results into its output directory.

The configuration of these rooms may hide absolute values: the overlap and
the insights then publish shares only (settings, shares).
"""
from .audiences import (
    RequestedAudience,
    compute_available_audiences,
    create_activated_audiences,
    get_activated_audience,
)
from .config import ModelEvaluationConfig
from .errors import MediaDcrError
from .ingest import ingest_audiences, ingest_demographics, ingest_embeddings, ingest_matching, ingest_segments
from .model import prepare_training_data, retrieve_model_quality_report, score_users
from .noise import set_noise_seed
from .relevant_users import compute_relevant_users
from .settings import PackageConfig, load_config
from .shares import compute_data_insights, overlap_basic

__all__ = [
    "MediaDcrError",
    "ModelEvaluationConfig",
    "PackageConfig",
    "RequestedAudience",
    "compute_available_audiences",
    "compute_data_insights",
    "compute_relevant_users",
    "create_activated_audiences",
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
