TEMP_DIR = "/scratch"
DEMOGRAPHICS_DATASET_PATH = "/input/ingest_demographics/dataset.parquet"
EMBEDDINGS_DATASET_PATH = "/input/ingest_embeddings/embeddings.parquet"
SEGMENTS_DATASET_PATH = "/input/ingest_segments/dataset.parquet"
MATCHING_DATASET_PATH = "/input/ingest_matching/dataset.parquet"
RELEVANT_USERS_PATH = "/input/compute_relevant_users/relevant_users.parquet"
OVERLAP_DIR = "/input/compute_overlap"
OVERLAP_PATH = os.path.join(OVERLAP_DIR, "overlap.parquet")
CONFIG_PATH = "/input/config.json"

if __name__ == '__main__':
    use_demographics = os.path.exists(DEMOGRAPHICS_DATASET_PATH)
    use_embeddings = os.path.exists(EMBEDDINGS_DATASET_PATH)

    with catch_safe_error():
        pv.load_config(CONFIG_PATH)

        embeddings_path = EMBEDDINGS_DATASET_PATH if use_embeddings else None
        demographics_path = DEMOGRAPHICS_DATASET_PATH if use_demographics else None

        with pv.spark_session() as ss:
            pv.prepare_training_data(
                temp_dir=TEMP_DIR,
                output_dir="/output",
                ss=ss,
                relevant_users_path=RELEVANT_USERS_PATH,
                segments_file=SEGMENTS_DATASET_PATH,
                matching_file=MATCHING_DATASET_PATH,
                embeddings_file=embeddings_path,
                demographics_file=demographics_path,
                overlap_dir=OVERLAP_DIR,
            )
