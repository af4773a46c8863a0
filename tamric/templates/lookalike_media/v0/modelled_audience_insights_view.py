import json
import os

from parvel_util.error import catch_safe_error

# The insights of the created audiences, kept only for the (audience type,
# reach) pairs that the advertiser has published.

ACTIVATED_AUDIENCES_PATH = "/input/activated_audiences.json"
SEGMENTS_PATH = "/input/modelled_audience_insights/segments.json"
OUTPUT_PATH = "/output/segments.json"


if __name__ == "__main__":
    with catch_safe_error():
        published = set()
        if os.path.exists(ACTIVATED_AUDIENCES_PATH) and os.path.getsize(ACTIVATED_AUDIENCES_PATH) > 0:
            with open(ACTIVATED_AUDIENCES_PATH, "r") as f:
                activated_audiences = json.load(f)
            published = {
                (audience["audience_type"], audience["reach"])
                for audience in activated_audiences.get("activated_audiences") or []
                if audience.get("is_published", False) is True
            }
        with open(SEGMENTS_PATH, "r") as f:
            segments = json.load(f)
        kept = [
            audience
            for audience in segments["audiences"]
            if (audience["audience_type"], audience["reach"]) in published
        ]
        with open(OUTPUT_PATH, "w") as output:
            json.dump({"audiences": kept}, output)
