import json
import os
import shutil
import tarfile
import sys

PACKAGE = "⟦package⟧"

tar = tarfile.open(f"/input/{PACKAGE}.tar.gz")
tar.extractall("/tmp")
tar.close()
sys.path.append(f"/tmp/{PACKAGE}")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error

# Hands the publisher the user list of one audience that the advertiser
# has published. Output file /output/audience_users.csv: one user id per line.

ACTIVATED_AUDIENCES_PATH = "/input/activated_audiences.json"
REQUESTED_AUDIENCE_PATH = "/input/requested_audience.json"
CREATED_AUDIENCES_DIR = "/input/create_activated_audiences"
CREATED_AUDIENCES_PATH = os.path.join(CREATED_AUDIENCES_DIR, "activated_audience_users.json")
OUTPUT_PATH = "/output/audience_users.csv"


def read_json(path):
    with open(path, "r") as f:
        return json.load(f)


if __name__ == "__main__":
    with catch_safe_error():
        # An absent or empty activation file publishes nothing.
        if os.path.exists(ACTIVATED_AUDIENCES_PATH) and os.path.getsize(ACTIVATED_AUDIENCES_PATH) > 0:
            activated_audiences = read_json(ACTIVATED_AUDIENCES_PATH)
        else:
            activated_audiences = {}
        requested_audience = read_json(REQUESTED_AUDIENCE_PATH)
        created_audiences = read_json(CREATED_AUDIENCES_PATH)

        users_paths = {
            (audience["audience_type"], audience["reach"]): os.path.join(CREATED_AUDIENCES_DIR, audience["users_file"])
            for audience in created_audiences["activated_audiences"]
        }
        published = {
            (audience["audience_type"], audience["reach"])
            for audience in activated_audiences.get("activated_audiences") or []
            if audience.get("is_published", False) is True
        }

        # A pair matches only when both the audience type and the reach are equal.
        requested = (requested_audience["audienceType"], requested_audience["reach"])
        if requested not in published:
            raise pv.MediaDcrError.from_safe("The requested (audience, reach) is not in the list of published audiences")
        users_path = users_paths.get(requested)
        if users_path is None or not os.path.exists(users_path):
            raise pv.MediaDcrError.from_safe(f"No file '{users_path}' containing the requested audience users")
        shutil.copyfile(users_path, OUTPUT_PATH)
