# Compute overlap between publisher and advertiser users.
#
# Output files:
# - /output/overlap.parquet
# - /output/overlap_statistics.json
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

MIN_OVERLAP_SIZE_IN_STATISTICS = 150

if __name__ == '__main__':
    with catch_safe_error():
        cfg = pv.load_config("/input/lm_dcr_config.json")

        with spark_session(
                "/scratch",
                name="MDCR",
                config=pv.utils.get_spark_config([
                    "/input/ingest_audiences/audiences.parquet",
                    "/input/ingest_matching/matching.parquet",
                ]),
        ) as ss:
            pv.overlap_basic(
                audiences_path="/input/ingest_audiences/audiences.parquet",
                matching_path="/input/ingest_matching/matching.parquet",
                output_dir="/output",
                temp_dir="/scratch",
                min_overlap_size_in_statistics=MIN_OVERLAP_SIZE_IN_STATISTICS,
                add_noise=True,
                ss=ss,
                hide_absolute_values_from_insights=cfg.hide_absolute_values_from_insights,
            )
