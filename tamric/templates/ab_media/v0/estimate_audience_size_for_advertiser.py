AUDIENCE_USER_LIST_METADATA_PATH = "/input/create_audience_user_list/users.metadata.json"
AUDIENCES_JSON_PATH = "/input/audiences.json"
GENERATE_AUDIENCE_JSON_PATH = "/input/generate_audience.json"
CONFIG_PATH = "/input/config.json"

if __name__ == "__main__":
    with catch_safe_error():
        cfg = pv.load_config(CONFIG_PATH)
        hide_absolute_values = cfg.enable_hide_absolute_audience_sizes
        requested_audience = pv.load_requested_audience(GENERATE_AUDIENCE_JSON_PATH)
        pv.estimate_audience_size(
            requested_audience=requested_audience,
            audience_user_list_metadata_path=AUDIENCE_USER_LIST_METADATA_PATH,
            audiences_json_path=AUDIENCES_JSON_PATH,
            output_dir="/output",
            require_is_published=False,
            hide_absolute_values=hide_absolute_values,
        )
