INPUT_CONFIG_PATH = "/input/audiences.json"
OUTPUT_CONFIG_PATH = "/output/audiences.json"


if __name__ == "__main__":
    if os.path.exists(INPUT_CONFIG_PATH) and os.path.getsize(INPUT_CONFIG_PATH) > 0:
        with open(INPUT_CONFIG_PATH, "r") as f:
            config = json.load(f)

        filtered_audiences = []
        for entry in config.get("audiences", []):
            # An entry without "mutable" (absent or null) has no status: it is not published.
            if (entry.get("mutable") or {}).get("status") in {"published", "published_as_intermediate"}:
                filtered_audiences.append(entry)

        with open(OUTPUT_CONFIG_PATH, "w") as f:
            f.write(
                json.dumps(
                    {
                        **config,
                        "audiences": filtered_audiences,
                    }
                )
            )
    else:
        with open(OUTPUT_CONFIG_PATH, "w") as f:
            f.write(
                json.dumps(
                    {
                        "version": pv.AUDIENCES_JSON_SUPPORTED_VERSION,
                        "advertiser_manifest_hash": None,
                        "segments_manifest_hash": None,
                        "embeddings_manifest_hash": None,
                        "demographics_manifest_hash": None,
                        "audiences": [],
                    }
                )
            )
