"""Statistics over the tables that a data lab's publisher provides.

`Config.load(path)` reads the statistics configuration the compiler writes
("datalab_config.json"); `compute_statistics(output_dir, spark_session, config)`
returns the report that the statistics script writes as "statistics.json",
checked against the published form of the API package `pv_media_dcr_api`
(which the room carries beside this package).
"""
from .config import Config, Dataset
from .statistics import compute_report

__all__ = ["Config", "Dataset", "compute_statistics"]


def compute_statistics(output_dir, spark_session, config):
    """The statistics report of the tables that `config` names.

    The tables are small enough for pandas, so the Spark session is accepted
    and not used; nothing is written to `output_dir`. The result is a dict
    that `json.dumps` writes (see `statistics.compute_report`), in the form
    that `pv_media_dcr_api.check_statistics_report` accepts.
    """
    from pv_media_dcr_api import check_statistics_report

    del output_dir, spark_session
    return check_statistics_report(compute_report(config))
