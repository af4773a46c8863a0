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

# The working database; it never stays in the output.
DB_PATH = "/output/db.db"
EMBEDDINGS_PATH = "/input/ingest_embeddings/embeddings.db"
DEMOGRAPHICS_PATH = "/input/ingest_demographics/demographics.db"


if __name__ == "__main__":
    with catch_safe_error():
        pv.score_users(
            DB_PATH,
            output_dir="/output",
            relevant_users_path="/input/compute_relevant_users/relevant_users.db",
            segments_path="/input/ingest_segments/segments.db",
            matching_db_path="/input/ingest_matching_info/matching.db",
            embeddings_path=EMBEDDINGS_PATH if os.path.exists(EMBEDDINGS_PATH) else None,
            demographics_path=DEMOGRAPHICS_PATH if os.path.exists(DEMOGRAPHICS_PATH) else None,
            merged_db_path="/input/overlap_basic/overlap.db",
        )
    if os.path.exists(DB_PATH):
        os.remove(DB_PATH)
