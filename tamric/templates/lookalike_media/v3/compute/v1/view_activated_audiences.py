# Output file /output/activated_audiences.json, every activated audience:
# {
#     "advertiser_manifest_hash": "<64 hexadecimal digits>",
#     "activated_audiences": [
#         {"audience_type": "shoes", "reach": 10, "is_published": false}
#     ]
# }
import json
import os

INPUT_CONFIG_PATH = "/input/activated_audiences.json"


if __name__ == '__main__':
    with open("/output/activated_audiences.json", "w") as output:
        # An absent or empty activation file activates nothing.
        if os.path.exists(INPUT_CONFIG_PATH) and os.path.getsize(INPUT_CONFIG_PATH) > 0:
            with open(INPUT_CONFIG_PATH, "r") as f:
                config = json.load(f)
            result = {
                "advertiser_manifest_hash": config.get("advertiser_manifest_hash"),
                "activated_audiences": config.get("activated_audiences") or [],
            }
        else:
            result = {"advertiser_manifest_hash": None, "activated_audiences": []}
        output.write(json.dumps(result))
