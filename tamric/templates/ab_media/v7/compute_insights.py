TEMP_DIR = "/scratch"
OUTPUT_DIR = "/output"
CONFIG_PATH = "/input/config.json"
SEGMENTS_PATH = "/input/ingest_segments/dataset.parquet"

if __name__ == '__main__':
    with catch_safe_error():
        cfg = pv.load_config(CONFIG_PATH)
        demographics_dataset_path = "/input/ingest_demographics/dataset.parquet"
        use_demographics = os.path.exists(demographics_dataset_path)

        has_segments = os.path.exists(SEGMENTS_PATH)
        if not has_segments:
            raise pv.MediaDcrError.from_safe("Computation of data insights requires segments information")

        with pv.spark_session() as ss:
            pv.compute_data_insights(
                output_dir=OUTPUT_DIR,
                ss=ss,
                overlap_path="/input/compute_overlap/overlap.parquet",
                matching_path="/input/ingest_matching/dataset.parquet",
                segments_path=SEGMENTS_PATH,
                relevant_users_path="/input/compute_relevant_users/relevant_users.parquet",
                demographics_path=demographics_dataset_path if use_demographics else None,
                round_floats_to=pv.ROUND_FLOATS_TO,
                audience_rounding_factor=pv.rounding.AUDIENCE_ROUNDING,
                segment_rounding_factor=pv.rounding.SEGMENT_ROUNDING,
                add_noise=True,
                drop_na_segments=True,
                store_results_as_csv=False,
                hide_absolute_values_from_insights=cfg.enable_hide_absolute_audience_sizes,
            )
