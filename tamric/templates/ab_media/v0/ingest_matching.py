CONFIG_PATH = "/input/config.json"

if __name__ == '__main__':
    with catch_safe_error():
        pv.load_config(CONFIG_PATH)

        with pv.spark_session(
                input_files=[
                    "/input/matching"
                ],
        ) as ss:
            pv.ingest_matching(
                output_dir="/output",
                csv_path="/input/matching",
                ss=ss,
                temp_dir="/scratch",
            )
