EMBEDDINGS_DATASET_PATH = "/input/ingest_embeddings/embeddings.parquet"
SEGMENTS_DATASET_PATH = "/input/ingest_segments/dataset.parquet"
MATCHING_DATASET_PATH = "/input/ingest_matching/dataset.parquet"

if __name__ == '__main__':
    use_embeddings = os.path.exists(EMBEDDINGS_DATASET_PATH)
    use_segments = os.path.exists(SEGMENTS_DATASET_PATH)
    with catch_safe_error():
        with pv.spark_session() as ss:
            pv.compute_relevant_users(
                temp_dir="/scratch",
                output_dir="/output",
                matching_path=MATCHING_DATASET_PATH,
                segments_path=SEGMENTS_DATASET_PATH if use_segments else None,
                embeddings_path=EMBEDDINGS_DATASET_PATH if use_embeddings else None,
                ss=ss,
            )
