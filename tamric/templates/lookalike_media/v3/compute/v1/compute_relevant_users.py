import tarfile
import sys
import os
import pathlib

pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open(f"/input/pv_media_dcr.tar.gz")
tar.extractall(f"/tmp/pv-media-dcr")
tar.close()
sys.path.append(f"/tmp/pv-media-dcr")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error

EMBEDDINGS_DATASET_PATH = "/input/ingest_embeddings/embeddings.db"
CONFIG_PATH = "/input/lm_dcr_config.json"


if __name__ == '__main__':
    # Embeddings are optional: their ingest leaves no database without them.
    use_embeddings = os.path.exists(EMBEDDINGS_DATASET_PATH)
    with catch_safe_error():
        pv.init_from_path(CONFIG_PATH)
        pv.compute_relevant_users(
            db_path="/output/relevant_users.db",
            output_dir="/output",
            segments_path="/input/ingest_segments/segments.db",
            embeddings_path=EMBEDDINGS_DATASET_PATH if use_embeddings else None,
        )
