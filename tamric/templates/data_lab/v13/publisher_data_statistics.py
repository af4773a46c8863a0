import os
import json
import tarfile
import sys
import pathlib
import logging

pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open("/input/pv_media_dcr.tar.gz")
tar.extractall("/tmp/pv-media-dcr")
tar.close()
sys.path.append("/tmp/pv-media-dcr")

pathlib.Path("/tmp/pv-media-dcr-api").mkdir(parents=True, exist_ok=True)
tar = tarfile.open("/input/pv_media_dcr_api.tar.gz")
tar.extractall("/tmp/pv-media-dcr-api")
tar.close()
sys.path.append("/tmp/pv-media-dcr-api")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error

CONFIG_PATH = os.environ["PDS_CONFIG_PATH"] if "PDS_CONFIG_PATH" in os.environ else "/input/datalab_config.json"
RESULT_PATH = os.environ["PDS_RESULT_PATH"] if "PDS_RESULT_PATH" in os.environ else "/output/statistics.json"

if __name__ == "__main__":
    with catch_safe_error():
        logging.getLogger("pv-media-dcr").setLevel(logging.DEBUG)
        config = pv.data_lab.Config.load(CONFIG_PATH)

        with pv.spark_session() as ss:
            result = pv.data_lab.compute_statistics("/output", ss, config)

            with open(RESULT_PATH, "w") as f:
                f.write(json.dumps(result))
