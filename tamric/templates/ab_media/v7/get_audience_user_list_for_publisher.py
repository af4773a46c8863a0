CONFIG_PATH = "/input/config.json"
AUDIENCES_JSON_PATH = "/input/audiences.json"
GENERATE_AUDIENCE_JSON_PATH = "/input/generate_audience.json"
AUDIENCE_USER_LIST_PATH = "/input/create_audience_user_list/users.parquet"

if __name__ == '__main__':
    with catch_safe_error():
        config = pv.load_config(CONFIG_PATH)
        requested_audience = pv.load_requested_audience(GENERATE_AUDIENCE_JSON_PATH)
        if not config.enable_remarketing and requested_audience.is_target_audience_advertiser:
            raise pv.MediaDcrError.from_safe(
                "Target audience is of type advertiser, but remarketing is not allowed in this DCR"
            )
        with pv.spark_session() as ss:
            pv.get_activated_audience(
                requested_audience=requested_audience,
                audience_user_list_path=AUDIENCE_USER_LIST_PATH,
                audiences_json_path=AUDIENCES_JSON_PATH,
                temp_dir="/scratch",
                output_dir="/output",
                require_is_published=True,
                ss=ss,
            )
