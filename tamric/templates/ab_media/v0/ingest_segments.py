SEGMENTS_PATH = "/input/segments"
CONFIG_PATH = "/input/config.json"

if __name__ == '__main__':
    with catch_safe_error():
        has_segments = os.path.exists(SEGMENTS_PATH) and os.path.getsize(SEGMENTS_PATH) > 0
        if has_segments:
            pv.load_config(CONFIG_PATH)

            with pv.spark_session(
                    input_files=[
                        SEGMENTS_PATH
                    ],
            ) as ss:
                pv.ingest_segments(
                    output_dir="/output",
                    csv_path=SEGMENTS_PATH,
                    ss=ss,
                    temp_dir="/scratch",
                )
