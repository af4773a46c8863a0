"""The package functions that the scripts of v4 and v5 rooms call, with their keywords.

The computations are those of v3 rooms (`steps`, `computations`, `scoring`);
only the storage differs: every table is a Parquet file (`parquet_store`).
The node files are "audiences.parquet" (+ "report.json"), "matching.parquet",
"segments.parquet", "demographics.parquet", "embeddings.parquet" (ingests),
"relevant_users.parquet", "overlap.parquet" (+ "overlap.json"),
"training_data.parquet" beside "seeds.parquet" and "users.parquet", and the
scored users' "audience_types.parquet", "scores.parquet",
"evaluation.parquet" and "scoring.json"; then the JSON and CSV results.

`ss` (the script's Spark session) is accepted and not used: the tables are
small enough for pandas. `temp_dir` is scratch space; nothing is written
there, so nothing of it can reach "/output".
"""
import os

from . import fixes, parquet_store, steps
from .computations import DEMOGRAPHICS, SEGMENTS

storage = parquet_store


def _distinct_seed_users():
    # This copy's rule for the size of a seed audience (see fixes).
    return getattr(fixes, "FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG", False)


def _out(output_dir, name):
    return steps.table_path(storage, output_dir, name)


def ingest_matching(output_dir, csv_path, ss, temp_dir):
    del ss, temp_dir
    steps.ingest_matching(storage, output_dir, storage.read_dataset(csv_path, ["user_id", "matching_id"], "matching"))


def ingest_segments(output_dir, csv_path, ss, temp_dir):
    del ss, temp_dir
    steps.ingest_segments(storage, output_dir, storage.read_dataset(csv_path, list(SEGMENTS), "segments"))


def ingest_demographics(output_dir, csv_path, ss, temp_dir):
    del ss, temp_dir
    steps.ingest_demographics(storage, output_dir, storage.read_dataset(csv_path, list(DEMOGRAPHICS), "demographics"))


def ingest_embeddings(output_dir, csv_path, ss, temp_dir):
    del ss, temp_dir
    frame = storage.read_dataset(csv_path, ["user_id", "scope"], "embeddings", open_ended=True)
    steps.ingest_embeddings(storage, output_dir, frame)


def ingest_audiences(output_dir, path, ss, temp_dir):
    del ss, temp_dir
    return steps.ingest_audiences(storage, output_dir,
                                  storage.read_validated(path, ["matching_id", "audience_type"], "audiences"))


def compute_relevant_users(temp_dir, output_dir, segments_path, embeddings_path, ss):
    """Either path may be None (neither data set given: no relevant users)."""
    del temp_dir, ss
    os.makedirs(output_dir, exist_ok=True)
    steps.compute_relevant_users(storage, _out(output_dir, "relevant_users"), segments_path, embeddings_path)


def overlap_basic(audiences_path, matching_path, output_dir, temp_dir, min_overlap_size_in_statistics, add_noise,
                  ss, hide_absolute_values_from_insights):
    del temp_dir, ss
    steps.overlap_basic(storage, _out(output_dir, "overlap"), audiences_path, matching_path, output_dir,
                        min_overlap_size_in_statistics, add_noise, hide_absolute_values_from_insights)


def compute_data_insights(output_dir, ss, overlap_path, audiences_path, matching_path, segments_path,
                          relevant_users_path, demographics_path, round_floats_to,
                          min_postmatch_postround_segment_size, min_overlap_size_in_statistics, add_noise,
                          drop_na_segments, store_results_as_csv, hide_absolute_values_from_insights):
    # The overlap rows carry the matching ids; the matching table adds nothing.
    del ss, matching_path
    steps.compute_data_insights(
        storage, output_dir, overlap_path, audiences_path, segments_path, relevant_users_path, demographics_path,
        round_floats_to, min_postmatch_postround_segment_size, min_overlap_size_in_statistics, add_noise,
        drop_na_segments, store_results_as_csv, hide_absolute_values_from_insights)


def prepare_training_data(temp_dir, output_dir, ss, relevant_users_path, segments_file, matching_file,
                          embeddings_file, demographics_file, overlap_file, overlap_statistics_file):
    """segments_file may name a file that is not there (no segments data set). The
    overlap rows say which types reached the minimum; the statistics file adds nothing."""
    del temp_dir, ss, matching_file, overlap_statistics_file
    steps.prepare_training_data(storage, output_dir, relevant_users_path, segments_file, embeddings_file,
                                demographics_file, overlap_file)


def score_users(output_dir, ss, training_data_dir_path, model_evaluation_config, model_types, store_scored_users):
    del ss
    steps.score_users(storage, output_dir, training_data_dir_path, model_evaluation_config, model_types,
                      store_scored_users, _distinct_seed_users())


def create_activated_audiences(output_dir, scored_users_dir, activated_audiences_path, ss):
    del ss
    steps.create_activated_audiences(storage, output_dir, scored_users_dir, activated_audiences_path)


def retrieve_model_quality_report(output_dir, scored_users_dir):
    steps.retrieve_model_quality_report(storage, output_dir, scored_users_dir)


def compute_available_audiences(scored_users_dir, overlap_path, matching_path, enable_lookalike, enable_retargeting,
                                enable_exclusion_targeting, output_dir, temp_dir, ss):
    del temp_dir, ss
    steps.compute_available_audiences(storage, scored_users_dir, overlap_path, matching_path, enable_lookalike,
                                      enable_retargeting, enable_exclusion_targeting, output_dir)


def get_activated_audience(requested_audience, activated_audiences_path, lookalike_audiences_dir,
                           lookalike_audiences_config_path, overlap_path, matching_path, output_csv_path, temp_dir,
                           output_dir, require_is_published, ss):
    del temp_dir, ss
    steps.get_activated_audience(storage, requested_audience, activated_audiences_path, lookalike_audiences_dir,
                                 lookalike_audiences_config_path, overlap_path, matching_path, output_csv_path,
                                 output_dir, require_is_published)
