import json
import os

# Output file /output/activated_audiences.json, every activated audience:
# {
#     "advertiser_manifest_hash": "<64 hexadecimal digits>",
#     "activated_audiences": [
#         {"audience_type": "shoes", "reach": 10, "is_published": false}
#     ]
# }

INPUT_PATH = "/input/activated_audiences.json"
OUTPUT_PATH = "/output/activated_audiences.json"


if __name__ == "__main__":
    with open(OUTPUT_PATH, "w") as output:
        if os.path.exists(INPUT_PATH) and os.path.getsize(INPUT_PATH) > 0:
            with open(INPUT_PATH, "r") as f:
                config = json.load(f)
            result = {
                "advertiser_manifest_hash": config.get("advertiser_manifest_hash"),
                "activated_audiences": config.get("activated_audiences") or [],
            }
        else:
            result = {"advertiser_manifest_hash": None, "activated_audiences": []}
        json.dump(result, output)
