import os
import tarfile
import sys

PACKAGE = "⟦package⟧"

tar = tarfile.open(f"/input/{PACKAGE}.tar.gz")
tar.extractall("/tmp")
tar.close()
sys.path.append(f"/tmp/{PACKAGE}")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error

# The embeddings are not validated in this room: the package checks their values.
EMBEDDINGS_PATH = "/input/embeddings"


if __name__ == "__main__":
    with catch_safe_error():
        # The data set is optional: without it the node's output stays empty.
        if os.path.exists(EMBEDDINGS_PATH) and os.path.getsize(EMBEDDINGS_PATH) > 0:
            pv.ingest_embeddings(
                output_dir="/output",
                csv_path=EMBEDDINGS_PATH,
            )
