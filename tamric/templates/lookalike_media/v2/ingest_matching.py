import tarfile
import sys

PACKAGE = "⟦package⟧"

tar = tarfile.open(f"/input/{PACKAGE}.tar.gz")
tar.extractall("/tmp")
tar.close()
sys.path.append(f"/tmp/{PACKAGE}")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error

# Writes /output/matching.db.
if __name__ == "__main__":
    with catch_safe_error():
        pv.ingest_matching(
            output_dir="/output",
            audiences_db_path="/input/ingest_audiences/audiences.db",
            matching_csv_path="/input/matching",
        )
