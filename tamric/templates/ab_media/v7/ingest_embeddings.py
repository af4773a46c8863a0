EMBEDDINGS_PATH = "/input/embeddings"

CONFIG_PATH = "/input/config.json"

if __name__ == '__main__':
    with catch_safe_error():
        has_embeddings = os.path.exists(EMBEDDINGS_PATH) and os.path.getsize(EMBEDDINGS_PATH) > 0

        if has_embeddings:
            pv.load_config(CONFIG_PATH)
            with pv.spark_session() as ss:
                pv.ingest_embeddings(
                    output_dir="/output",
                    # Note that the embeddings file is not validated in the DCR as we don't
                    # know how many embeddings columns there are and it has already been validated as
                    # part of the DataLab.
                    csv_path=EMBEDDINGS_PATH,
                    ss=ss,
                    temp_dir="/scratch",
                )
