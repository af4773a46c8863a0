"""Lookalike media computations that run inside the clean room's python nodes
(rooms of format v3, compute v1 and v2).

Each node script unpacks this package, calls init_from_path (or
init_from_config) on the room's configuration file and then one of the
functions below. The data flows through files: every function reads what
earlier nodes wrote under /input and writes its results into its output
directory. In debug mode each call also reports its time (settings).
Insights round their counts down to a multiple of round_counts_to (insights).
"""
from . import insights, overlap, settings
from .errors import MediaDcrError
from .settings import ModelEvaluationConfig, init_from_config, init_from_path
from .steps import (
    compute_audience_sizes,
    compute_relevant_users,
    create_activated_audiences,
    ingest_audiences,
    ingest_demographics,
    ingest_embeddings,
    ingest_matching,
    ingest_segments,
    prepare_advertiser_data,
    prepare_advertiser_data_for_created_audiences,
    prepare_training_data,
    retrieve_model_quality_report,
    score_users,
)

compute_data_insights = settings.timed(insights.compute_data_insights)

__all__ = [
    "MediaDcrError",
    "ModelEvaluationConfig",
    "compute_audience_sizes",
    "compute_data_insights",
    "compute_relevant_users",
    "create_activated_audiences",
    "ingest_audiences",
    "ingest_demographics",
    "ingest_embeddings",
    "ingest_matching",
    "ingest_segments",
    "init_from_config",
    "init_from_path",
    "overlap",
    "prepare_advertiser_data",
    "prepare_advertiser_data_for_created_audiences",
    "prepare_training_data",
    "retrieve_model_quality_report",
    "score_users",
]
