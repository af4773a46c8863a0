import tarfile
import sys

PACKAGE = "⟦package⟧"

tar = tarfile.open(f"/input/{PACKAGE}.tar.gz")
tar.extractall("/tmp")
tar.close()
sys.path.append(f"/tmp/{PACKAGE}")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error

if __name__ == "__main__":
    with catch_safe_error():
        pv.ingest_matching_info(
            output_dir="/output",
            audiences_csv_path="/input/audiences/dataset.csv",
            matching_csv_path="/input/matching",
        )
