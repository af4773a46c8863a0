import tarfile
import sys
import os
import pathlib
import json

pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open(f"/input/pv_media_dcr.tar.gz")
tar.extractall(f"/tmp/pv-media-dcr")
tar.close()
sys.path.append(f"/tmp/pv-media-dcr")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error

OUTPUT_DIR = "/output"
DB_PATH = "/output/db.db"
CONFIG_PATH = "/input/lm_dcr_config.json"
SEGMENTS_PATH = "/input/ingest_segments/segments.db"
ROUND_FLOATS_TO = 3
MIN_POSTMATCH_POSTROUND_SEGMENT_SIZE = 100
MIN_OVERLAP_SIZE_IN_STATISTICS = 150


if __name__ == '__main__':
    with catch_safe_error():
        cfg = pv.load_config(CONFIG_PATH)
        demographics_path = "/input/ingest_demographics/demographics.db"
        use_demographics = os.path.exists(demographics_path)
        if not os.path.exists(SEGMENTS_PATH):
            raise pv.MediaDcrError.from_safe("Computation of data insights requires segments information")
        pv.compute_data_insights(
            db_path=DB_PATH,
            output_dir=OUTPUT_DIR,
            overlap_path="/input/overlap_basic/overlap.db",
            audiences_path="/input/ingest_audiences/audiences.db",
            matching_path="/input/ingest_matching/matching.db",
            segments_path=SEGMENTS_PATH,
            relevant_users_path="/input/compute_relevant_users/relevant_users.db",
            demographics_path=demographics_path if use_demographics else None,
            round_floats_to=ROUND_FLOATS_TO,
            min_postmatch_postround_segment_size=MIN_POSTMATCH_POSTROUND_SEGMENT_SIZE,
            min_overlap_size_in_statistics=MIN_OVERLAP_SIZE_IN_STATISTICS,
            add_noise=True,
            drop_na_segments=True,
            store_results_as_csv=False,
            hide_absolute_values_from_insights=cfg.hide_absolute_values_from_insights,
        )
    if os.path.exists(DB_PATH):
        os.remove(DB_PATH)
