# Compute all the available audiences that can be activated.
#
# Output files:
# - /output/available_audiences.json
# {
#     "available_audiences": {
#         ...
#     }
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
from parvel_util.spark import spark_session

CONFIG_PATH = "/input/lm_dcr_config.json"
OVERLAP_PATH = "/input/overlap_basic/overlap.parquet"
MATCHING_PATH = "/input/ingest_matching/matching.parquet"

if __name__ == "__main__":
    with catch_safe_error():
        config = pv.load_config(CONFIG_PATH)

        with spark_session("/scratch", name="MDCR") as ss:
            pv.compute_available_audiences(
                scored_users_dir="/input/score_users" if config.enable_lookalike else None,
                overlap_path=OVERLAP_PATH if config.enable_retargeting or config.enable_exclusion_targeting else None,
                matching_path=(
                    MATCHING_PATH if config.enable_exclusion_targeting else None
                ),
                enable_lookalike=config.enable_lookalike,
                enable_retargeting=config.enable_retargeting,
                enable_exclusion_targeting=config.enable_exclusion_targeting,
                output_dir="/output",
                temp_dir="/scratch",
                ss=ss,
            )
