import os
import tarfile
import sys

PACKAGE = "⟦package⟧"

tar = tarfile.open(f"/input/{PACKAGE}.tar.gz")
tar.extractall("/tmp")
tar.close()
sys.path.append(f"/tmp/{PACKAGE}")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error

ROUND_FLOATS_TO = 3
ROUND_COUNTS_TO = 100
MIN_POSTMATCH_POSTROUND_SEGMENT_SIZE = 100
MIN_OVERLAP_SIZE_IN_STATISTICS = 150

# The working database; it never stays in the output.
DB_PATH = "/output/db.db"
OUTPUT_DIR = "/output"
MATCHING_PATH = "/input/ingest_matching/matching.db"
AUDIENCES_PATH = "/input/ingest_audiences/audiences.db"
DEMOGRAPHICS_PATH = "/input/ingest_demographics/demographics.db"


if __name__ == "__main__":
    with catch_safe_error():
        pv.prepare_advertiser_data(
            db_path=DB_PATH,
            output_dir=OUTPUT_DIR,
            audiences_path=AUDIENCES_PATH,
        )
        pv.compute_data_insights(
            db_path=DB_PATH,
            output_dir=OUTPUT_DIR,
            matching_path=MATCHING_PATH,
            segments_path="/input/ingest_segments/segments.db",
            relevant_users_path="/input/compute_relevant_users/relevant_users.db",
            demographics_path=DEMOGRAPHICS_PATH if os.path.exists(DEMOGRAPHICS_PATH) else None,
            round_counts_to=ROUND_COUNTS_TO,
            round_floats_to=ROUND_FLOATS_TO,
            min_postmatch_postround_segment_size=MIN_POSTMATCH_POSTROUND_SEGMENT_SIZE,
            min_overlap_size_in_statistics=MIN_OVERLAP_SIZE_IN_STATISTICS,
            drop_na_segments=True,
            store_results_as_csv=False,
        )
    if os.path.exists(DB_PATH):
        os.remove(DB_PATH)
