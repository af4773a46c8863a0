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

EMBEDDINGS_DATASET_PATH = "/input/ingest_embeddings/embeddings.parquet"
SEGMENTS_DATASET_PATH = "/input/ingest_segments/segments.parquet"
CONFIG_PATH = "/input/lm_dcr_config.json"

if __name__ == '__main__':
    use_embeddings = os.path.exists(EMBEDDINGS_DATASET_PATH)
    use_segments = os.path.exists(SEGMENTS_DATASET_PATH)

    with catch_safe_error():
        pv.load_config(CONFIG_PATH)

        with spark_session(
                "/scratch",
                name="MDCR",
                config=pv.utils.get_spark_config([
                    path for path in [
                        SEGMENTS_DATASET_PATH if use_segments else None,
                        EMBEDDINGS_DATASET_PATH if use_embeddings else None,
                    ] if path
                ]),
        ) as ss:
            pv.compute_relevant_users(
                temp_dir="/scratch",
                output_dir="/output",
                segments_path=SEGMENTS_DATASET_PATH if use_segments else None,
                embeddings_path=EMBEDDINGS_DATASET_PATH if use_embeddings else None,
                ss=ss,
            )
