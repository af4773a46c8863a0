# Output files:
# - /output/activated_audiences.json
# {
#     "advertiser_manifest_hash": "<64 hexadecimal digits>",
#     "activated_audiences": [
#         {
#             "audience_type": "credit_card",
#             "activation_type": "retarget",
#             "is_published": true
#         },
#         {
#             "audience_type": "mortgage",
#             "activation_type": "retarget",
#             "is_published": false
#         },
#         {
#             "audience_type": "credit_card",
#             "activation_type": "lookalike",
#             "reach": 22,
#             "is_published": true
#         },
#         {
#             "audience_type": "mortgage",
#             "activation_type": "lookalike",
#             "reach": 25,
#             "is_published": false
#         },
#         {
#             "audience_type": "credit_card",
#             "activation_type": "exclusion_targeting",
#             "is_published": true
#         },
#         {
#             "audience_type": "mortgage",
#             "activation_type": "exclusion_targeting",
#             "is_published": false
#         }
#     ]
# }
import json
import os

INPUT_CONFIG_PATH = "/input/activated_audiences.json"

# This determines the list shown in the advertiser activation tab.


def default_entries(audience_types, activation_type):
    return [
        {"audience_type": t, "activation_type": activation_type, "is_published": False}
        for t in audience_types
    ]


if __name__ == "__main__":
    with open("/input/compute_available_audiences/available_audiences.json", "r") as f:
        available_audiences = json.load(f)["available_audiences"]
    # Dicts keep the types in the order of "available_audiences.json", so the
    # default entries come out in that order on every run.
    retarget_audiences = {a["audience_type"]: None for a in available_audiences["retarget"]}
    exclusion_targeting_audiences = {
        a["audience_type"]: None for a in available_audiences["exclusion_targeting"]
    }
    with open("/output/activated_audiences.json", "w") as output:
        if os.path.exists(INPUT_CONFIG_PATH) and os.path.getsize(INPUT_CONFIG_PATH) > 0:
            with open(INPUT_CONFIG_PATH, "r") as f:
                config = json.load(f)
            activated_audiences = config.get("activated_audiences", [])
            for audience in activated_audiences:
                # A type no longer available, or named twice, has nothing
                # left to remove.
                if audience["activation_type"] == "retarget":
                    retarget_audiences.pop(audience["audience_type"], None)
                elif audience["activation_type"] == "exclusion_targeting":
                    exclusion_targeting_audiences.pop(audience["audience_type"], None)
            output.write(json.dumps({
                "advertiser_manifest_hash": config.get("advertiser_manifest_hash"),
                "activated_audiences": activated_audiences
                + default_entries(retarget_audiences, "retarget")
                + default_entries(exclusion_targeting_audiences, "exclusion_targeting"),
            }))
        else:
            output.write(json.dumps({
                "advertiser_manifest_hash": None,
                "activated_audiences": default_entries(retarget_audiences, "retarget")
                + default_entries(exclusion_targeting_audiences, "exclusion_targeting"),
            }))
