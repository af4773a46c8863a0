if __name__ == '__main__':
    with catch_safe_error():
        with pv.spark_session(
                input_files=[
                    "/input/ingest_audiences/audiences.parquet",
                    "/input/ingest_matching/matching.parquet",
                ],
        ) as ss:
            pv.overlap_basic(
                audiences_path="/input/ingest_audiences/audiences.parquet",
                matching_path="/input/ingest_matching/matching.parquet",
                output_dir="/output",
                temp_dir="/scratch",
                add_noise=True,
                ss=ss,
            )
