"""pv_media_dcr_api: the form of what the data lab statistics hand back.

Standard library only, so that the statistics environment needs nothing
beyond its own requirements to import it. `check_statistics_report(report)`
returns the report when it has the members of `STATISTICS_REPORT_MEMBERS`, in
that order, each of its kind; otherwise it raises `StatisticsReportError`
naming the first fault.
"""

STATISTICS_REPORT_MEMBERS = (
    "errors",
    "original_number_of_unique_users",
    "filtered_number_of_unique_users",
    "segments_per_user_distributions",
    "share_of_users_per_segment_distribution",
    "demographics_distributions",
)

# The members that map a table (or "all") to its number of distinct users.
_COUNT_MEMBERS = ("original_number_of_unique_users", "filtered_number_of_unique_users")
# The members that are null or map a bucket to its share(s).
_DISTRIBUTION_MEMBERS = STATISTICS_REPORT_MEMBERS[3:]


class StatisticsReportError(ValueError):
    """A statistics report that does not have the published form."""


def _is_share(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _check_distribution(name, value):
    if value is None:
        return
    if not isinstance(value, dict):
        raise StatisticsReportError(f"'{name}' is neither null nor an object")
    for bucket, shares in value.items():
        if not isinstance(bucket, str):
            raise StatisticsReportError(f"'{name}' has a bucket that is not a text: {bucket!r}")
        parts = shares if isinstance(shares, list) else [shares]
        if not parts or not all(_is_share(part) for part in parts):
            raise StatisticsReportError(f"'{name}' has a bucket '{bucket}' without a share")


def check_statistics_report(report):
    if not isinstance(report, dict):
        raise StatisticsReportError("A statistics report is an object")
    members = tuple(report)
    if members != STATISTICS_REPORT_MEMBERS:
        raise StatisticsReportError(
            f"A statistics report has the members {list(STATISTICS_REPORT_MEMBERS)}, not {list(members)}")
    errors = report["errors"]
    if not isinstance(errors, list) or not all(isinstance(e, str) for e in errors):
        raise StatisticsReportError("'errors' is a list of texts")
    for name in _COUNT_MEMBERS:
        counts = report[name]
        if not isinstance(counts, dict) or not all(
                isinstance(table, str) and isinstance(count, int) and not isinstance(count, bool) and count >= 0
                for table, count in counts.items()):
            raise StatisticsReportError(f"'{name}' maps tables to numbers of users")
    for name in _DISTRIBUTION_MEMBERS:
        _check_distribution(name, report[name])
    return report
