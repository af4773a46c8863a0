import os
import json
import tarfile
import sys
import pathlib

# The package archive that the room carries next to this script.
PACKAGE_DIR = "/tmp/pv-media-dcr"
pathlib.Path(PACKAGE_DIR).mkdir(parents=True, exist_ok=True)
archive = tarfile.open("/input/pv_media_dcr.tar.gz")
archive.extractall(PACKAGE_DIR)
archive.close()
sys.path.append(PACKAGE_DIR)

import pv_media_dcr as pv  # noqa: E402
from parvel_util.error import catch_safe_error  # noqa: E402
from parvel_util.spark import spark_session  # noqa: E402

CONFIG_PATH = os.environ.get("PDS_CONFIG_PATH", "/input/datalab_config.json")
RESULT_PATH = os.environ.get("PDS_RESULT_PATH", "/output/statistics.json")

if __name__ == "__main__":
    with catch_safe_error():
        config = pv.data_lab.Config.load(CONFIG_PATH)
        input_files = [
            dataset.path
            for dataset in (
                config.dataset_users,
                config.dataset_embeddings,
                config.dataset_demographics,
                config.dataset_segments,
            )
            if dataset is not None
        ]
        with spark_session("/scratch", name="DataLab", input_files=input_files) as ss:
            result = pv.data_lab.compute_statistics("/output", ss, config)
        with open(RESULT_PATH, "w") as f:
            f.write(json.dumps(result))
