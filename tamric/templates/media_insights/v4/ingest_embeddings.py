import os
import tarfile
import sys
import pathlib

pathlib.Path("/tmp/pv-media-dcr").mkdir(parents=True, exist_ok=True)
tar = tarfile.open(f"/input/pv_media_dcr.tar.gz")
tar.extractall(f"/tmp/pv-media-dcr")
tar.close()
sys.path.append(f"/tmp/pv-media-dcr")

import pv_media_dcr as pv
from parvel_util.error import catch_safe_error
from parvel_util.spark import spark_session

EMBEDDINGS_PATH = "/input/embeddings"
CONFIG_PATH = "/input/lm_dcr_config.json"

if __name__ == '__main__':
    with catch_safe_error():
        has_embeddings = os.path.exists(EMBEDDINGS_PATH) and os.path.getsize(EMBEDDINGS_PATH) > 0

        if has_embeddings:
            pv.load_config(CONFIG_PATH)

            with spark_session(
                    "/scratch",
                    name="MDCR",
                    config=pv.utils.get_spark_config([
                        EMBEDDINGS_PATH
                    ]),
            ) as ss:
                pv.ingest_embeddings(
                    output_dir="/output",
                    # Note that the embeddings file is not validated in the DCR as we don't
                    # know how many embeddings columns there are and it has already been validated as
                    # part of the DataLab.
                    csv_path=EMBEDDINGS_PATH,
                    ss=ss,
                    temp_dir="/scratch",
                )
