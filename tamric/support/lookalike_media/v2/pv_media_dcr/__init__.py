"""Lookalike media computations that run inside the clean room's python nodes (package 0.3.0).

Each node script unpacks this package and calls one of the functions below.
The data flows through files: every function reads what earlier nodes wrote
under /input and writes its results into its output directory. The
advertiser's audiences and the publisher's matching data are ingested one
after the other, each into a file of its own.
"""
from . import overlap
from .errors import MediaDcrError
from .ingest import ingest_audiences, ingest_demographics, ingest_embeddings, ingest_segments
from .insights import compute_data_insights, prepare_advertiser_data, prepare_advertiser_data_for_created_audiences
from .lookalike import compute_audience_sizes, create_activated_audiences, score_users
from .matching import ingest_matching
from .relevant_users import compute_relevant_users

__all__ = [
    "MediaDcrError",
    "compute_audience_sizes",
    "compute_data_insights",
    "compute_relevant_users",
    "create_activated_audiences",
    "ingest_audiences",
    "ingest_demographics",
    "ingest_embeddings",
    "ingest_matching",
    "ingest_segments",
    "overlap",
    "prepare_advertiser_data",
    "prepare_advertiser_data_for_created_audiences",
    "score_users",
]
