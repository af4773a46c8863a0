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

CONFIG_PATH = os.environ["PDS_CONFIG_PATH"] if 'PDS_CONFIG_PATH' in os.environ else "/input/datalab_config.json"
RESULT_PATH = os.environ["PDS_RESULT_PATH"] if 'PDS_RESULT_PATH' in os.environ else "/output/statistics.json"

if __name__ == '__main__':
    with catch_safe_error():
        config = pv.data_lab.Config.load(CONFIG_PATH)

        input_files = [
            config.dataset_users["path"]
        ]
        if config.dataset_embeddings:
            input_files.append(config.dataset_embeddings["path"])
        if config.dataset_demographics:
            input_files.append(config.dataset_demographics["path"])
        if config.dataset_segments:
            input_files.append(config.dataset_segments["path"])
        input_files = [f for f in input_files if f is not None]

        with spark_session(
                "/scratch",
                name="DataLab",
                config=pv.utils.get_spark_config(input_files),
        ) as ss:
            result = pv.data_lab.compute_statistics("/output", ss, config)

            with open(RESULT_PATH, "w") as f:
                f.write(json.dumps(result))
