# Extract overlap statistics and make it available to the clients.
#
# Output files:
# - /output/overlap_statistics.json
import tarfile
import sys
import pathlib
import shutil

pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open(f"/input/pv_media_dcr.tar.gz")
tar.extractall(f"/tmp/pv-media-dcr")
tar.close()
sys.path.append(f"/tmp/pv-media-dcr")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error


if __name__ == '__main__':
    with catch_safe_error():
        pv.load_config("/input/lm_dcr_config.json")
        shutil.copyfile("/input/overlap_basic/overlap.json", "/output/overlap.json")