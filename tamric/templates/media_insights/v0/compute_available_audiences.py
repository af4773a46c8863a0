# Compute all the available audiences that can be activated.
#
# Output file /output/available_audiences.json:
# {
#     "available_audiences": [
#         {"audience_type": "shoes", "type": "retarget", "reach": null, "size": 1200},
#         {"audience_type": "shoes", "type": "lookalike", "reach": 10, "size": 5000}
#     ]
# }
import tarfile
import sys
import pathlib

pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open("/input/pv_media_dcr.tar.gz")
tar.extractall("/tmp/pv-media-dcr")
tar.close()
sys.path.append("/tmp/pv-media-dcr")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error

CONFIG_PATH = "/input/lm_dcr_config.json"


if __name__ == "__main__":
    with catch_safe_error():
        config = pv.load_config(CONFIG_PATH)
        pv.compute_available_audiences(
            scored_users_dir="/input/score_users" if config.enable_lookalike else None,
            overlap_path="/input/overlap_basic/overlap.db" if config.enable_retargeting else None,
            enable_lookalike=config.enable_lookalike,
            enable_retargeting=config.enable_retargeting,
            output_dir="/output",
        )
