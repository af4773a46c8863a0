"""pv_media_dcr: the Python support package of data lab rooms.

Statistics scripts import it as `pv`, open `pv.spark_session()` and call
`pv.data_lab`; `pv.utils.get_spark_config` sizes a Spark session.
"""
from . import data_lab, utils
from .spark import spark_session

__all__ = ["data_lab", "spark_session", "utils"]
