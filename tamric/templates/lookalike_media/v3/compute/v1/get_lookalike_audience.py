# Downloads the list of users of one of the generated audiences. Only the
# publisher should execute it.
#
# Output file /output/audience_users.csv: one user id per line.
import os
import json
import shutil
import tarfile
import sys
import pathlib

pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open(f"/input/pv_media_dcr.tar.gz")
tar.extractall(f"/tmp/pv-media-dcr")
tar.close()
sys.path.append(f"/tmp/pv-media-dcr")

import pv_media_dcr as pv
from pv_media_dcr import MediaDcrError
from parvel_util.error import catch_safe_error

INPUT_CONFIG_PATH = "/input/activated_audiences.json"
REQUESTED_AUDIENCE_PATH = "/input/requested_audience.json"
AUDIENCE_USERS_DIR = "/input/create_activated_audiences"
AUDIENCE_USERS_CONFIG_PATH = os.path.join(AUDIENCE_USERS_DIR, "activated_audience_users.json")
OUTPUT_CSV_PATH = "/output/audience_users.csv"
CONFIG_PATH = "/input/lm_dcr_config.json"


def read_json(path):
    with open(path, "r") as f:
        return json.load(f)


if __name__ == '__main__':
    with catch_safe_error():
        pv.init_from_path(CONFIG_PATH)
        # The activation file is optional: an absent or empty one publishes nothing.
        if os.path.exists(INPUT_CONFIG_PATH) and os.path.getsize(INPUT_CONFIG_PATH) > 0:
            config = read_json(INPUT_CONFIG_PATH)
        else:
            config = {}
        requested_audience = read_json(REQUESTED_AUDIENCE_PATH)
        activated_users_config = read_json(AUDIENCE_USERS_CONFIG_PATH)

        users_paths = {
            (entry["audience_type"], entry["reach"]): os.path.join(AUDIENCE_USERS_DIR, entry["users_file"])
            for entry in activated_users_config["activated_audiences"]
        }
        published = {
            (audience["audience_type"], audience["reach"])
            for audience in config.get("activated_audiences") or []
            if audience.get("is_published", False)
        }

        # The parameter names the type in camelCase, the two files in snake_case.
        requested = (requested_audience["audienceType"], requested_audience["reach"])
        if requested in published:
            # A published pair without a list has no file to hand out.
            users_path = users_paths.get(requested)
            if users_path is not None and os.path.exists(users_path):
                shutil.copyfile(users_path, OUTPUT_CSV_PATH)
            else:
                raise MediaDcrError.from_safe(f"No file '{users_path}' containing the requested audience users")
        else:
            raise MediaDcrError.from_safe("The requested (audience, reach) is not in the list of published audiences")
