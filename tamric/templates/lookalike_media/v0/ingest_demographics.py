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

DEMOGRAPHICS_PATH = "/input/demographics"


if __name__ == "__main__":
    with catch_safe_error():
        # The data set is optional: without it the node's output stays empty.
        if os.path.exists(DEMOGRAPHICS_PATH) and os.path.getsize(DEMOGRAPHICS_PATH) > 0:
            pv.ingest_demographics(
                output_dir="/output",
                csv_path=DEMOGRAPHICS_PATH,
            )
