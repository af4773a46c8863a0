# For each defined (audience, reach)-tuple, create a separate list of users
# based on all scored users out of the publisher's dataset.
#
# Output files:
# - /output/activated_audience_users.json
# {
#     "activated_audiences": [
#         {
#             "audience_type": "credit_card",
#             "reach": 22,
#             "users_file": "users_001.csv"
#         },
#         {
#             "audience_type": "mortgage",
#             "reach": 30,
#             "users_file": "users_002.csv"
#         }
#     ]
# }
# - /output/users_001.csv, /output/users_002.csv, ...: one user id per line
# user01
# user02
# user03
# user04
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

if __name__ == '__main__':
    with catch_safe_error():
        pv.load_config(CONFIG_PATH)

        with spark_session("/scratch", name="MDCR") as ss:
            pv.create_activated_audiences(
                output_dir="/output",
                scored_users_dir="/input/score_users",
                activated_audiences_path="/input/activated_audiences.json",
                ss=ss,
            )
