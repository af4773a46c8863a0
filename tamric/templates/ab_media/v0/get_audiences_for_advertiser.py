INPUT_CONFIG_PATH = "/input/audiences.json"
OUTPUT_CONFIG_PATH = "/output/audiences.json"
OVERLAP_METADATA_PATH = "/input/compute_overlap/overlap.metadata.json"
CONFIG_PATH = "/input/config.json"


def get_default_audiences() -> Dict[str, Any]:
    with open(OVERLAP_METADATA_PATH, "r") as f:
        overlap_metadata = json.load(f)
        overlap_count_by_audience_type = {
            audience_type: counts["overlap_count"] for audience_type, counts in overlap_metadata["audiences"].items()
        }
    overlap_audience_types = sorted(list(overlap_count_by_audience_type.keys()))

    default_audiences = {}

    # Add audiences from the overlap.
    cfg = pv.load_config(CONFIG_PATH)
    for audience in overlap_audience_types:
        id = f"overlap-{audience}"
        rounded_audience_size = pv.round_audience_size(overlap_count_by_audience_type[audience])
        entry = {
            "id": id,
            "kind": "advertiser",
            "audience_type": audience,
            "mutable": {
                "name": f"All publisher users in {audience}",
                "status": "ready",
            },
        }
        if not cfg.enable_hide_absolute_audience_sizes:
            entry["audience_size"] = rounded_audience_size
        default_audiences[id] = entry

    return default_audiences


# This determines the list shown in the advertiser activation tab.
if __name__ == "__main__":
    with catch_safe_error():
        if (
                os.path.exists(INPUT_CONFIG_PATH)
                and os.path.getsize(INPUT_CONFIG_PATH) > 0
        ):
            # audiences.json exists so use the information from that file.
            with open(INPUT_CONFIG_PATH, "r") as f:
                config = json.load(f)

            with open(OUTPUT_CONFIG_PATH, "w") as f:
                f.write(
                    json.dumps(
                        {
                            **config,
                        }
                    )
                )
        else:
            # audiences.json does not exist so return default audiences.
            default_audiences = get_default_audiences()
            with open(OUTPUT_CONFIG_PATH, "w") as f:
                f.write(
                    json.dumps(
                        {
                            "version": pv.AUDIENCES_JSON_SUPPORTED_VERSION,
                            "advertiser_manifest_hash": None,
                            "segments_manifest_hash": None,
                            "embeddings_manifest_hash": None,
                            "demographics_manifest_hash": None,
                            "matching_manifest_hash": None,
                            "audiences": list(default_audiences.values()),
                        }
                    )
                )
