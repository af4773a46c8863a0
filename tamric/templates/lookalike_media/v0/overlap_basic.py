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


# Writes /output/overlap.json and /output/overlap.db.
if __name__ == "__main__":
    with catch_safe_error():
        pv.overlap.compute_overlap(
            "/output/overlap.db",
            round_counts_to=100,
            relevant_users_path="/input/compute_relevant_users/relevant_users.db",
            matching_path="/input/ingest_matching_info/matching.db",
            output_dir="/output",
        )
