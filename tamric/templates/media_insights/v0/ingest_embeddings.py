import os
import tarfile
import sys
import pathlib

pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open("/input/pv_media_dcr.tar.gz")
tar.extractall("/tmp/pv-media-dcr")
tar.close()
sys.path.append("/tmp/pv-media-dcr")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error

EMBEDDINGS_PATH = "/input/embeddings"
CONFIG_PATH = "/input/lm_dcr_config.json"


if __name__ == "__main__":
    if os.path.exists(EMBEDDINGS_PATH) and os.path.getsize(EMBEDDINGS_PATH) > 0:
        with catch_safe_error():
            pv.load_config(CONFIG_PATH)
            pv.ingest_embeddings(
                output_dir="/output",
                # The embeddings are not validated in the data room: the number
                # of embedding columns is not known here, and the data lab has
                # validated the table already.
                csv_path=EMBEDDINGS_PATH,
            )
