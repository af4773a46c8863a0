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
    # The model evaluation settings are read from the configuration itself.
    with open(CONFIG_PATH, "r") as f:
        config = json.load(f)
    with catch_safe_error():
        pv.init_from_config(config)
        pv.score_users(
            output_dir="/output",
            training_data_dir_path="/input/prepare_training_data",
            # A null "modelEvaluation" scores without model evaluation.
            model_evaluation_config=pv.ModelEvaluationConfig.with_stringified_types(
                pre_scope_merge=config["modelEvaluation"]["preScopeMerge"],
                post_scope_merge=config["modelEvaluation"]["postScopeMerge"],
            ) if config.get("modelEvaluation") else None,
        )
