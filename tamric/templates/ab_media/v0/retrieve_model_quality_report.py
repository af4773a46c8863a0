if __name__ == '__main__':
    with catch_safe_error():
        pv.retrieve_model_quality_report(
            output_dir="/output",
            eval_dir="/input/score_users_for_model_evaluation",
        )
