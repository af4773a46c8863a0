TRAINING_DATA_DIR = "/input/prepare_user_data"
TRAINING_DATA_PATH = os.path.join(TRAINING_DATA_DIR, "training_data.parquet")
OVERLAP_DIR = "/input/compute_overlap"

if __name__ == '__main__':
    with catch_safe_error():
        with pv.spark_session() as ss:
            pv.score_users_for_model_evaluation(
                output_dir="/output",
                ss=ss,
                overlap_dir=OVERLAP_DIR,
                training_data_dir_path=TRAINING_DATA_DIR,
                model_evaluation_config=pv.ModelEvaluationConfig(
                    post_scope_merge=[
                        pv.ModelEvaluationRocCurve(),
                    ],
                ),
                model_types=[
                    pv.ModelType.XGB,
                    pv.ModelType.LOGIT,
                    pv.ModelType.KNN,
                    pv.ModelType.HOWSO,
                ],
            )
