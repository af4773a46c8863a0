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

# The working database; it never stays in the output.
DB_PATH = "/output/db.db"
DEMOGRAPHICS_DATASET_PATH = "/input/ingest_demographics/demographics.db"
EMBEDDINGS_DATASET_PATH = "/input/ingest_embeddings/embeddings.db"
CONFIG_PATH = "/input/lm_dcr_config.json"


if __name__ == '__main__':
    # Both data sets are optional: their ingests leave no database without them.
    use_demographics = os.path.exists(DEMOGRAPHICS_DATASET_PATH)
    use_embeddings = os.path.exists(EMBEDDINGS_DATASET_PATH)
    with catch_safe_error():
        pv.init_from_path(CONFIG_PATH)
        pv.prepare_training_data(
            db_path=DB_PATH,
            output_dir="/output",
            relevant_users_path="/input/compute_relevant_users/relevant_users.db",
            segments_file="/input/ingest_segments/segments.db",
            matching_db_path="/input/ingest_matching/matching.db",
            embeddings_file=EMBEDDINGS_DATASET_PATH if use_embeddings else None,
            demographics_file=DEMOGRAPHICS_DATASET_PATH if use_demographics else None,
            merged_db_path="/input/overlap_basic/overlap.db",
        )
    if os.path.exists(DB_PATH):
        os.remove(DB_PATH)
