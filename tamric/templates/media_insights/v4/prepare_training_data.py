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
from parvel_util.spark import spark_session

TEMP_DIR = "/scratch"
DEMOGRAPHICS_DATASET_PATH = "/input/ingest_demographics/demographics.parquet"
EMBEDDINGS_DATASET_PATH = "/input/ingest_embeddings/embeddings.parquet"
SEGMENTS_DATASET_PATH = "/input/ingest_segments/segments.parquet"
MATCHING_DATASET_PATH = "/input/ingest_matching/matching.parquet"
RELEVANT_USERS_PATH = "/input/compute_relevant_users/relevant_users.parquet"
OVERLAP_PATH = "/input/overlap_basic/overlap.parquet"
CONFIG_PATH = "/input/lm_dcr_config.json"

if __name__ == '__main__':
    use_demographics = os.path.exists(DEMOGRAPHICS_DATASET_PATH)
    use_embeddings = os.path.exists(EMBEDDINGS_DATASET_PATH)
    use_segments = os.path.exists(SEGMENTS_DATASET_PATH)

    with catch_safe_error():
        pv.load_config(CONFIG_PATH)

        embeddings_path = EMBEDDINGS_DATASET_PATH if use_embeddings else None
        demographics_path = DEMOGRAPHICS_DATASET_PATH if use_demographics else None
        segments_path = SEGMENTS_DATASET_PATH if use_segments else None

        with spark_session(
                "/scratch",
                name="MDCR",
                config=pv.utils.get_spark_config([
                    path for path in [
                        RELEVANT_USERS_PATH,
                        OVERLAP_PATH,
                        MATCHING_DATASET_PATH,
                        embeddings_path,
                        demographics_path,
                        segments_path,
                    ] if path
                ]),
        ) as ss:
            pv.prepare_training_data(
                temp_dir=TEMP_DIR,
                output_dir="/output",
                ss=ss,
                relevant_users_path=RELEVANT_USERS_PATH,
                segments_file=SEGMENTS_DATASET_PATH,
                matching_file=MATCHING_DATASET_PATH,
                embeddings_file=embeddings_path,
                demographics_file=demographics_path,
                overlap_file=OVERLAP_PATH,
                overlap_statistics_file="/input/overlap_basic/overlap.json",
            )
