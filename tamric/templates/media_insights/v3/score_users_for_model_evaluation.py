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

CONFIG_PATH = "/input/lm_dcr_config.json"


if __name__ == '__main__':
    with catch_safe_error():
        pv.load_config(CONFIG_PATH)
        pv.score_users(
            output_dir="/output",
            training_data_dir_path="/input/prepare_training_data",
            model_evaluation_config=pv.ModelEvaluationConfig(
                post_scope_merge=[pv.ModelEvaluationRocCurve()],
            ),
            model_types=[pv.ModelType.XGB, pv.ModelType.LOGIT, pv.ModelType.KNN],
            store_scored_users=False,
        )
