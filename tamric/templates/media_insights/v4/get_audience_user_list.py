# Download a list of users for one of the generated audiences.
# This computation should only be executed by the publisher.
#
# Output files:
# - /output/audience_users.csv: one user id per line
# user01
# user02
# user03
# user04
import os
import json
import tarfile
import sys
import pathlib

pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open(f"/input/pv_media_dcr.tar.gz")
tar.extractall(f"/tmp/pv-media-dcr")
tar.close()
sys.path.append(f"/tmp/pv-media-dcr")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error
from parvel_util.spark import spark_session

CONFIG_PATH = "/input/lm_dcr_config.json"
# Config specifying which audiences are available.
ACTIVATED_AUDIENCES_PATH = "/input/activated_audiences.json"
REQUESTED_AUDIENCE_PATH = "/input/requested_audience.json"

# Where to read the lookalike user list from.
LAL_AUDIENCE_USERS_DIR = "/input/persist_lookalike_audience_users"
LAL_AUDIENCE_USERS_CONFIG_PATH = os.path.join(LAL_AUDIENCE_USERS_DIR, "activated_audience_users.json")

# From where to extract users coming from the retargeting workflow
OVERLAP_PATH = "/input/overlap_basic/overlap.parquet"
MATCHING_PATH = "/input/ingest_matching/matching.parquet"

OUTPUT_CSV_PATH = "/output/audience_users.csv"

if __name__ == '__main__':
    with catch_safe_error():
        pv.load_config(CONFIG_PATH)

        with open(REQUESTED_AUDIENCE_PATH, "r") as f:
            requested_audience = pv.RequestedAudience(**json.load(f))

        with spark_session("/scratch", name="MDCR") as ss:
            pv.get_activated_audience(
                requested_audience=requested_audience,
                activated_audiences_path=ACTIVATED_AUDIENCES_PATH,
                lookalike_audiences_dir=LAL_AUDIENCE_USERS_DIR,
                lookalike_audiences_config_path=LAL_AUDIENCE_USERS_CONFIG_PATH,
                overlap_path=OVERLAP_PATH,
                matching_path=MATCHING_PATH,
                output_csv_path=OUTPUT_CSV_PATH,
                temp_dir="/scratch",
                output_dir="/output",
                require_is_published=True,
                ss=ss,
            )
