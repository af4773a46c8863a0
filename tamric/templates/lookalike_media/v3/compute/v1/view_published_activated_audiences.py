# Output file /output/activated_audiences.json, the published audiences only
# (an entry without "is_published" is not published):
# {
#     "advertiser_manifest_hash": "<64 hexadecimal digits>",
#     "activated_audiences": [
#         {"audience_type": "shoes", "reach": 10, "is_published": true}
#     ]
# }
import json
import os

INPUT_CONFIG_PATH = "/input/activated_audiences.json"
OUTPUT_CONFIG_PATH = "/output/activated_audiences.json"


if __name__ == '__main__':
    # An absent or empty activation file publishes nothing.
    if os.path.exists(INPUT_CONFIG_PATH) and os.path.getsize(INPUT_CONFIG_PATH) > 0:
        with open(INPUT_CONFIG_PATH, "r") as f:
            config = json.load(f)
        result = {
            "advertiser_manifest_hash": config.get("advertiser_manifest_hash"),
            "activated_audiences": [
                audience
                for audience in config.get("activated_audiences") or []
                if audience.get("is_published", False)
            ],
        }
    else:
        result = {"advertiser_manifest_hash": None, "activated_audiences": []}
    with open(OUTPUT_CONFIG_PATH, "w") as output:
        output.write(json.dumps(result))
