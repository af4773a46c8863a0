if __name__ == '__main__':
    with catch_safe_error():
        with pv.spark_session() as ss:
            pv.overlap_basic(
                audiences_path="/input/ingest_audiences/dataset.parquet",
                matching_path="/input/ingest_matching/dataset.parquet",
                output_dir="/output",
                temp_dir="/scratch",
                add_noise=True,
                ss=ss,
            )
