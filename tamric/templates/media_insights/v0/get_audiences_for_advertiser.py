import json
import os

# Output file /output/activated_audiences.json:
# {
#     "advertiser_manifest_hash": "<64 hexadecimal digits>",
#     "activated_audiences": [
#         {"audience_type": "shoes", "activation_type": "retarget", "is_published": true},
#         {"audience_type": "shoes", "activation_type": "lookalike", "reach": 10, "is_published": false}
#     ]
# }
#
# Every retargeting audience that can be activated and is not listed yet is
# added with "is_published" false.

INPUT_CONFIG_PATH = "/input/activated_audiences.json"
AVAILABLE_AUDIENCES_PATH = "/input/compute_available_audiences/available_audiences.json"
OUTPUT_CONFIG_PATH = "/output/activated_audiences.json"


def default_entry(audience_type):
    return {"audience_type": audience_type, "activation_type": "retarget", "is_published": False}


if __name__ == "__main__":
    with open(AVAILABLE_AUDIENCES_PATH, "r") as f:
        available_audiences = json.load(f)["available_audiences"]
    # A dict keeps the types in the order of the available audiences, so the
    # default entries come out in that order on every run.
    retarget_audience_types = {
        audience["audience_type"]: None
        for audience in available_audiences
        if audience["activation_type"] == "retarget"
    }
    with open(OUTPUT_CONFIG_PATH, "w") as output:
        if os.path.exists(INPUT_CONFIG_PATH) and os.path.getsize(INPUT_CONFIG_PATH) > 0:
            with open(INPUT_CONFIG_PATH, "r") as f:
                config = json.load(f)
            activated_audiences = config.get("activated_audiences", [])
            for audience in activated_audiences:
                if audience.get("activation_type") == "retarget":
                    # A type that is no longer available has nothing to remove.
                    retarget_audience_types.pop(audience.get("audience_type"), None)
            json.dump(
                {
                    "advertiser_manifest_hash": config.get("advertiser_manifest_hash"),
                    "activated_audiences": activated_audiences
                    + [default_entry(t) for t in retarget_audience_types],
                },
                output,
            )
        else:
            json.dump(
                {
                    "advertiser_manifest_hash": None,
                    "activated_audiences": [default_entry(t) for t in retarget_audience_types],
                },
                output,
            )
