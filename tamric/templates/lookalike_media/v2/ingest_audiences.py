import tarfile
import sys

PACKAGE = "⟦package⟧"

tar = tarfile.open(f"/input/{PACKAGE}.tar.gz")
tar.extractall("/tmp")
tar.close()
sys.path.append(f"/tmp/{PACKAGE}")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error

# Writes /output/audiences.db and the advertiser's ingest report /output/report.json.
if __name__ == "__main__":
    with catch_safe_error():
        pv.ingest_audiences(
            output_dir="/output",
            csv_path="/input/audiences/dataset.csv",
        )
