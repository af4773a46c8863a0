TRAINING_DATA_DIR = "/input/prepare_user_data"
TRAINING_DATA_PATH = os.path.join(TRAINING_DATA_DIR, "training_data.parquet")
CONFIG_PATH = "/input/config.json"
AUDIENCE_USER_LIST_PATH = "/input/create_audience_user_list/users.parquet"

if __name__ == "__main__":
    with catch_safe_error():
        config = pv.load_config(CONFIG_PATH)

        with pv.spark_session() as ss:
            pv.score_users(
                output_dir="/output",
                ss=ss,
                seed_audience_path=AUDIENCE_USER_LIST_PATH,
                training_data_dir_path=TRAINING_DATA_DIR,
                model_evaluation_config=config.model_evaluation,
                model_types=[
                    pv.ModelType.XGB,
                ],
                store_scored_users=True,
            )
