# Computes the size of every audience at every reach level.
#
# Output file /output/audience_sizes.json:
# {
#     "audience_sizes": [
#         {
#             "audience_type": "shoes",
#             "audience_sizes": [{"reach": 1, "size": 7}, {"reach": 2, "size": 14}]
#         }
#     ]
# }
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

CONFIG_PATH = "/input/lm_dcr_config.json"


if __name__ == '__main__':
    with catch_safe_error():
        pv.init_from_path(CONFIG_PATH)
        pv.compute_audience_sizes(
            scored_users_dir="/input/score_users",
            output_dir="/output"
        )
