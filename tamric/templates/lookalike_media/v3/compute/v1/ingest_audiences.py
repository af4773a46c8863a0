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

CONFIG_PATH = "/input/lm_dcr_config.json"


if __name__ == '__main__':
    with catch_safe_error():
        pv.init_from_path(CONFIG_PATH)
        # The validated data set that the audiences validation writes.
        pv.ingest_audiences(
            output_dir="/output",
            csv_path="/input/audiences/dataset.csv",
        )
