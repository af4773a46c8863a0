"""pv_media_dcr: the Python support package of data lab rooms.

Statistics scripts import it as `pv` and call `pv.data_lab` and
`pv.utils.get_spark_config`.
"""
from . import data_lab, utils

__all__ = ["data_lab", "utils"]
