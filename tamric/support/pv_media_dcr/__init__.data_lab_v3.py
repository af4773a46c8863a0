"""pv_media_dcr: the Python support package of data lab rooms.

Statistics scripts import it as `pv` and call `pv.data_lab`.
"""
from . import data_lab

__all__ = ["data_lab"]
