import tarfile
import sys
import os
import json
import pathlib

pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open(f"/input/pv_media_dcr.tar.gz")
tar.extractall(f"/tmp/pv-media-dcr")
tar.close()
sys.path.append(f"/tmp/pv-media-dcr")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error
from parvel_util.spark import spark_session

TRAINING_DATA_DIR = "/input/prepare_training_data"
TRAINING_DATA_PATH = os.path.join(TRAINING_DATA_DIR, "training_data.parquet")
CONFIG_PATH = "/input/lm_dcr_config.json"

if __name__ == '__main__':
    with catch_safe_error():
        config = pv.load_config(CONFIG_PATH)

        with spark_session(
                "/scratch",
                name="MDCR",
                config=pv.utils.get_spark_config([
                    TRAINING_DATA_PATH
                ]),
        ) as ss:
            pv.score_users(
                output_dir="/output",
                ss=ss,
                training_data_dir_path=TRAINING_DATA_DIR,
                model_evaluation_config=config.model_evaluation,
                model_types=[
                    pv.ModelType.XGB,
                ],
                store_scored_users=True,
            )
