DEMOGRAPHICS_PATH = "/input/demographics"

CONFIG_PATH = "/input/config.json"

if __name__ == '__main__':
    with catch_safe_error():
        pv.load_config(CONFIG_PATH)
        has_demographics = os.path.exists(DEMOGRAPHICS_PATH) and os.path.getsize(DEMOGRAPHICS_PATH) > 0
        if has_demographics:
            with pv.spark_session(
                    input_files=[
                        DEMOGRAPHICS_PATH
                    ],
            ) as ss:
                pv.ingest_demographics(
                    output_dir="/output",
                    csv_path=DEMOGRAPHICS_PATH,
                    ss=ss,
                    temp_dir="/scratch",
                )
