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

# The working database; it never stays in the output.
DB_PATH = "/output/db.db"
OUTPUT_DIR = "/output"
CREATED_AUDIENCES_DIR = "/input/create_activated_audiences"
DEMOGRAPHICS_PATH = "/input/ingest_demographics/demographics.db"


# Writes /output/segments.json.
if __name__ == "__main__":
    with catch_safe_error():
        pv.prepare_advertiser_data_for_created_audiences(
            db_path=DB_PATH,
            output_dir=OUTPUT_DIR,
            created_audiences_dir=CREATED_AUDIENCES_DIR,
            created_audiences_config_path=os.path.join(CREATED_AUDIENCES_DIR, "activated_audience_users.json"),
        )
        pv.compute_data_insights(
            db_path=DB_PATH,
            output_dir=OUTPUT_DIR,
            segments_path="/input/ingest_segments/segments.db",
            relevant_users_path="/input/compute_relevant_users/relevant_users.db",
            demographics_path=DEMOGRAPHICS_PATH if os.path.exists(DEMOGRAPHICS_PATH) else None,
            round_counts_to=ROUND_COUNTS_TO,
            round_floats_to=ROUND_FLOATS_TO,
            min_postmatch_postround_segment_size=MIN_POSTMATCH_POSTROUND_SEGMENT_SIZE,
            drop_na_segments=True,
            store_results_as_csv=False,
        )
    if os.path.exists(DB_PATH):
        os.remove(DB_PATH)
