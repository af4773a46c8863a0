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

EMBEDDINGS_PATH = "/input/ingest_embeddings/embeddings.db"


if __name__ == "__main__":
    with catch_safe_error():
        pv.compute_relevant_users(
            db_path="/output/relevant_users.db",
            output_dir="/output",
            segments_path="/input/ingest_segments/segments.db",
            embeddings_path=EMBEDDINGS_PATH if os.path.exists(EMBEDDINGS_PATH) else None,
        )
