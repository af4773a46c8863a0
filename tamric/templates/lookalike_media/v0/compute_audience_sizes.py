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


# Writes /output/audience_sizes.json: per audience type, the size of its
# lookalike audience at each reach level.
if __name__ == "__main__":
    with catch_safe_error():
        pv.compute_audience_sizes(
            scored_users_dir="/input/score_users",
            output_dir="/output",
        )
