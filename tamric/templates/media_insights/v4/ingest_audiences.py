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
        path = "/input/audiences/dataset.parquet"

        with spark_session(
                "/scratch",
                name="MDCR",
                config=pv.utils.get_spark_config([
                    path
                ]),
        ) as ss:
            pv.ingest_audiences(
                output_dir="/output",
                path=path,
                ss=ss,
                temp_dir="/scratch",
            )
