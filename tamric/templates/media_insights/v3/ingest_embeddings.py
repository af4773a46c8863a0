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

EMBEDDINGS_PATH = "/input/embeddings"
CONFIG_PATH = "/input/lm_dcr_config.json"


if __name__ == '__main__':
    with catch_safe_error():
        has_embeddings = os.path.exists(EMBEDDINGS_PATH) and os.path.getsize(EMBEDDINGS_PATH) > 0
        if has_embeddings:
            pv.load_config(CONFIG_PATH)
            # The embeddings file is not validated in the data room: the
            # number of embedding columns is unknown here. It was validated
            # as part of the data lab.
            pv.ingest_embeddings(
                output_dir="/output",
                csv_path=EMBEDDINGS_PATH,
            )
