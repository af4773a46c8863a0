import os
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

DEMOGRAPHICS_PATH = "/input/demographics"
CONFIG_PATH = "/input/lm_dcr_config.json"

if __name__ == '__main__':
    with catch_safe_error():
        pv.load_config(CONFIG_PATH)
        has_demographics = os.path.exists(DEMOGRAPHICS_PATH) and os.path.getsize(DEMOGRAPHICS_PATH) > 0

        if has_demographics:
            with spark_session(
                    "/scratch",
                    name="MDCR",
                    config=pv.utils.get_spark_config([
                        DEMOGRAPHICS_PATH
                    ]),
            ) as ss:
                pv.ingest_demographics(
                    output_dir="/output",
                    csv_path=DEMOGRAPHICS_PATH,
                    ss=ss,
                    temp_dir="/scratch",
                )
