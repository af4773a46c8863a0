"""The package functions that the scripts of v3 rooms call, with their keywords.

Their tables are SQLite files (`store`); the node files are "audiences.db",
"matching.db", "segments.db", "demographics.db", "embeddings.db" (ingests),
the paths the scripts name for "relevant_users.db" and "overlap.db",
"overlap.json", "training_data.db", "seeds.db" and "users.db" (training
data), "audience_types.db", "scores.db", "evaluation.db" and "scoring.json"
(scored users), then the JSON and CSV results of `steps`.

The working database that two scripts name (db_path, "db.db") is not needed:
the computations run on frames, and the scripts remove the path afterwards.
"""
import os

from . import fixes, steps, store
from .computations import DEMOGRAPHICS, SEGMENTS


def _distinct_seed_users():
    # This copy's rule for the size of a seed audience (see fixes).
    return getattr(fixes, "FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG", False)


def ingest_audiences(output_dir, csv_path):
    frame = store.read_dataset(csv_path, ["matching_id", "audience_type"], "audiences")
    return steps.ingest_audiences(store, output_dir, frame)


def ingest_matching(output_dir, audiences_db_path, matching_csv_path):
    """Stores the publisher's matching table whole: exclusion audiences are drawn
    from all its users, so the advertiser's ids (audiences_db_path) filter nothing."""
    del audiences_db_path
    steps.ingest_matching(store, output_dir, store.read_dataset(matching_csv_path, ["user_id", "matching_id"],
                                                                "matching"))


def ingest_segments(output_dir, csv_path):
    steps.ingest_segments(store, output_dir, store.read_dataset(csv_path, list(SEGMENTS), "segments"))


def ingest_demographics(output_dir, csv_path):
    steps.ingest_demographics(store, output_dir, store.read_dataset(csv_path, list(DEMOGRAPHICS), "demographics"))


def ingest_embeddings(output_dir, csv_path):
    frame = store.read_dataset(csv_path, ["user_id", "scope"], "embeddings", open_ended=True)
    steps.ingest_embeddings(store, output_dir, frame)


def compute_relevant_users(db_path, output_dir, segments_path, embeddings_path):
    os.makedirs(output_dir, exist_ok=True)
    steps.compute_relevant_users(store, db_path, segments_path, embeddings_path)


def overlap_basic(db_path, audiences_path, matching_path, output_dir, min_overlap_size_in_statistics, add_noise,
                  hide_absolute_values_from_insights):
    steps.overlap_basic(store, db_path, audiences_path, matching_path, output_dir, min_overlap_size_in_statistics,
                        add_noise, hide_absolute_values_from_insights)


def compute_data_insights(db_path, output_dir, overlap_path, audiences_path, matching_path, segments_path,
                          relevant_users_path, demographics_path, round_floats_to,
                          min_postmatch_postround_segment_size, min_overlap_size_in_statistics, add_noise,
                          drop_na_segments, store_results_as_csv, hide_absolute_values_from_insights):
    # The overlap rows carry the matching ids; the matching table adds nothing.
    del db_path, matching_path
    steps.compute_data_insights(
        store, output_dir, overlap_path, audiences_path, segments_path, relevant_users_path, demographics_path,
        round_floats_to, min_postmatch_postround_segment_size, min_overlap_size_in_statistics, add_noise,
        drop_na_segments, store_results_as_csv, hide_absolute_values_from_insights)


def prepare_training_data(db_path, output_dir, relevant_users_path, segments_file, matching_db_path,
                          embeddings_file, demographics_file, merged_db_path):
    """segments_file may name a file that is not there (no segments data set)."""
    del db_path, matching_db_path
    steps.prepare_training_data(store, output_dir, relevant_users_path, segments_file, embeddings_file,
                                demographics_file, merged_db_path)


def score_users(output_dir, training_data_dir_path, model_evaluation_config, model_types, store_scored_users):
    steps.score_users(store, output_dir, training_data_dir_path, model_evaluation_config, model_types,
                      store_scored_users, _distinct_seed_users())


def retrieve_model_quality_report(output_dir, scored_users_dir):
    steps.retrieve_model_quality_report(store, output_dir, scored_users_dir)


def create_activated_audiences(output_dir, scored_users_dir, activated_audiences_path):
    steps.create_activated_audiences(store, output_dir, scored_users_dir, activated_audiences_path)


def compute_available_audiences(scored_users_dir, overlap_path, matching_path, enable_lookalike, enable_retargeting,
                                enable_exclusion_targeting, output_dir):
    steps.compute_available_audiences(store, scored_users_dir, overlap_path, matching_path, enable_lookalike,
                                      enable_retargeting, enable_exclusion_targeting, output_dir)


def get_activated_audience(requested_audience, activated_audiences_path, lookalike_audiences_dir,
                           lookalike_audiences_config_path, overlap_db_path, matching_db_path, output_csv_path,
                           output_dir, require_is_published):
    steps.get_activated_audience(store, requested_audience, activated_audiences_path, lookalike_audiences_dir,
                                 lookalike_audiences_config_path, overlap_db_path, matching_db_path, output_csv_path,
                                 output_dir, require_is_published)
