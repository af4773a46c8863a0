import json
import os

from parvel_util.error import catch_safe_error

# The insights of the created audiences, kept only for the (audience type,
# reach) pairs that the advertiser has published.

INPUT_DIR = "/input"
OUTPUT_DIR = "/output"

MODELLED_AUDIENCE_INSIGHTS_DIR = os.path.join(INPUT_DIR, "modelled_audience_insights")
INPUT_SEGMENTS_PATH = os.path.join(MODELLED_AUDIENCE_INSIGHTS_DIR, "segments.json")
ACTIVATED_AUDIENCES_CONFIG_PATH = os.path.join(INPUT_DIR, "activated_audiences.json")
OUTPUT_SEGMENTS_PATH = os.path.join(OUTPUT_DIR, "segments.json")


if __name__ == '__main__':
    with catch_safe_error():
        published = set()
        # An absent or empty activation file publishes nothing.
        if os.path.exists(ACTIVATED_AUDIENCES_CONFIG_PATH) and os.path.getsize(ACTIVATED_AUDIENCES_CONFIG_PATH) > 0:
            with open(ACTIVATED_AUDIENCES_CONFIG_PATH, "r") as f:
                activated_audiences = json.load(f)
            for audience in activated_audiences.get("activated_audiences") or []:
                if audience.get("is_published", False):
                    published.add((audience["audience_type"], audience["reach"]))

        with open(INPUT_SEGMENTS_PATH, "r") as f:
            segments = json.load(f)
        kept = [
            audience
            for audience in segments["audiences"]
            if (audience["audience_type"], audience["reach"]) in published
        ]
        with open(OUTPUT_SEGMENTS_PATH, "w") as f:
            f.write(json.dumps({"audiences": kept}))

# Output file /output/segments.json: the insights of the modelled audience
# insights node, for the published audiences only:
# {
#     "audiences": [
#         {
#             "audience_type": "shoes",
#             "reach": 10,
#             "aggregations": [
#                 {
#                     "id": "...",
#                     "aggregation": [{"column": "segment", "possible_values": ["fashion", "sports"]}],
#                     "audience_type": "shoes",
#                     "columns": ["segment", "affinity_ratio", "share_in_overlap", "share_in_addressable_audience",
#                                 "addressable_audience_size", "count_users_overlap"],
#                     "rows": [["fashion", 1.8, 1.0, 0.556, 500, 300]]
#                 }
#             ]
#         }
#     ]
# }
