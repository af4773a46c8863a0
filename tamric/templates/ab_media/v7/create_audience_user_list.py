OVERLAP_PATH = "/input/compute_overlap/overlap.parquet"
SEGMENTS_PATH = "/input/ingest_segments/dataset.parquet"
EMBEDDINGS_PATH = "/input/ingest_embeddings/dataset.parquet"
DEMOGRAPHICS_PATH = "/input/ingest_demographics/dataset.parquet"
RELEVANT_USERS_PATH = "/input/compute_relevant_users/relevant_users.parquet"
REQUESTED_AUDIENCE_PATH = "/input/generate_audience.json"

if __name__ == "__main__":
    with catch_safe_error():
        config = pv.load_config("/input/config.json")
        requested_audience = pv.load_requested_audience(REQUESTED_AUDIENCE_PATH)
        if not config.enable_rulebased and requested_audience.is_target_audience_rule_based:
            raise pv.MediaDcrError.from_safe(
                "Target audience is rule-based, but rule-based audiences are not allowed in this DCR"
            )
        with pv.spark_session() as ss:
            pv.create_audience_user_list(
                requested_audience=requested_audience,
                overlap_path=OVERLAP_PATH,
                demographics_path=DEMOGRAPHICS_PATH,
                segments_path=SEGMENTS_PATH,
                relevant_users_path=RELEVANT_USERS_PATH,
                output_dir="/output",
                temp_dir="/scratch",
                ss=ss,
            )
