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
        # Embeddings are optional: an absent or empty file leaves the output empty.
        has_embeddings = os.path.exists(EMBEDDINGS_PATH) and os.path.getsize(EMBEDDINGS_PATH) > 0
        if has_embeddings:
            pv.init_from_path(CONFIG_PATH)
            pv.ingest_embeddings(
                output_dir="/output",
                # The embeddings file is not validated in the lookalike data room: the
                # number of embedding columns is not known in advance, and the file was
                # already validated as part of the data lab.
                csv_path=EMBEDDINGS_PATH,
            )
