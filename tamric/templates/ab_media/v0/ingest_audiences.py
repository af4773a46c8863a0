CONFIG_PATH = "/input/config.json"

if __name__ == '__main__':
    with catch_safe_error():
        pv.load_config(CONFIG_PATH)
        path = "/input/audiences/dataset.parquet"

        with pv.spark_session(
                input_files=[
                    path
                ],
        ) as ss:
            pv.ingest_audiences(
                output_dir="/output",
                path=path,
                ss=ss,
                temp_dir="/scratch",
            )
