import tarfile
import sys
import os
import pathlib

pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open(f"/input/pv_media_dcr.tar.gz")
tar.extractall(f"/tmp/pv-media-dcr")
tar.close()
sys.path.append(f"/tmp/pv-media-dcr")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error

OUTPUT_DIR = "/output"
# The working database; it never stays in the output.
DB_PATH = "/output/db.db"
CONFIG_PATH = "/input/lm_dcr_config.json"

ROUND_FLOATS_TO = 3
ROUND_COUNTS_TO = 100
MIN_POSTMATCH_POSTROUND_SEGMENT_SIZE = 100
MIN_OVERLAP_SIZE_IN_STATISTICS = 150


if __name__ == '__main__':
    with catch_safe_error():
        pv.init_from_path(CONFIG_PATH)
        demographics_dataset_path = "/input/ingest_demographics/demographics.db"
        use_demographics = os.path.exists(demographics_dataset_path)

        pv.prepare_advertiser_data(
            db_path=DB_PATH,
            output_dir=OUTPUT_DIR,
            audiences_path="/input/ingest_audiences/audiences.db",
        )

        pv.compute_data_insights(
            db_path=DB_PATH,
            output_dir=OUTPUT_DIR,
            matching_path="/input/ingest_matching/matching.db",
            segments_path="/input/ingest_segments/segments.db",
            relevant_users_path="/input/compute_relevant_users/relevant_users.db",
            demographics_path=demographics_dataset_path if use_demographics else None,
            round_counts_to=ROUND_COUNTS_TO,
            round_floats_to=ROUND_FLOATS_TO,
            min_postmatch_postround_segment_size=MIN_POSTMATCH_POSTROUND_SEGMENT_SIZE,
            min_overlap_size_in_statistics=MIN_OVERLAP_SIZE_IN_STATISTICS,
            drop_na_segments=True,
            store_results_as_csv=False,
        )
    if os.path.exists(DB_PATH):
        os.remove(DB_PATH)

# Output file /output/segments.json:
# {
#     "audiences": [
#         {
#             "audience_type": "shoes",
#             "reach": null,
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
