"""Lookalike media computations that run inside the clean room's python nodes.

Each node script unpacks this package and calls one of the functions below.
The data flows through files: every function reads what earlier nodes wrote
under /input and writes its results into its output directory.
"""
from . import overlap
from .errors import MediaDcrError
from .ingest import ingest_audiences, ingest_demographics, ingest_embeddings, ingest_segments
from .insights import compute_data_insights, prepare_advertiser_data, prepare_advertiser_data_for_created_audiences
from .lookalike import compute_audience_sizes, create_activated_audiences
from .matching import ingest_matching
from .model import prepare_training_data, retrieve_model_quality_report, score_users
from .relevant_users import compute_relevant_users
