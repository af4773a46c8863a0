CONFIG_PATH = "/input/config.json"
SCORE_USERS_DIR = "/input/score_users"

if __name__ == "__main__":
    with catch_safe_error():
        config = pv.load_config(CONFIG_PATH)
        pv.get_lookalike_audience_statistics(
            scored_users_dir=SCORE_USERS_DIR,
            output_dir="/output",
        )
