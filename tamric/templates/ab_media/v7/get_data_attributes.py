SEGMENTS_PATH = "/input/ingest_segments/dataset.parquet"
DEMOGRAPHICS_PATH = "/input/ingest_demographics/dataset.parquet"

if __name__ == "__main__":
    with catch_safe_error():
        with pv.spark_session() as ss:
            pv.get_data_attributes(
                ss=ss,
                demographics_path=DEMOGRAPHICS_PATH,
                segments_path=SEGMENTS_PATH,
                output_dir="/output",
            )
