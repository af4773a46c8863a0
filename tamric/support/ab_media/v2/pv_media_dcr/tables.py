"""Reading and writing the table files that the nodes of v2 and later rooms
exchange.

Files, formats and the CSV switch are those of the first rooms
(`tables_base`). New is where the data sets come from: the computations read
the validated tables straight from the validation nodes, mounted as
"ingest_matching", "ingest_segments", "ingest_demographics" and
"ingest_audiences", each as "dataset.parquet" with the columns of its layout
(users: user_id, matching_id; segments: user_id, segment; demographics:
user_id, age, gender; audiences: matching_id, audience_type). So:

- "dataset.parquet" may be one file or a folder of part files (every
  "*.parquet" in it, in name order), as a distributed writer leaves it;
- the graph mounts a validation node without waiting for its check, so a
  table beside a "validation-report.json" is read only when that report's
  outcome is "PASSED". Any other outcome, or a report that cannot be read,
  refuses the table with a MediaDcrError naming its mount: a failed
  validation never feeds results silently.
"""
import json
import os

from . import tables_base
from .error import MediaDcrError
from .tables_base import (TABLE_FORMAT_VARIABLE, TableEngineMissing, read_dataset_csv, read_table_dir,
                          table_format, write_table)

__all__ = [
    "TABLE_FORMAT_VARIABLE", "TableEngineMissing", "VALIDATION_REPORT", "check_validated", "read_columns",
    "read_dataset_csv", "read_table", "read_table_dir", "table_format", "write_table",
]

VALIDATION_REPORT = "validation-report.json"


def _passed(report_path):
    """Whether a validation report says "PASSED" (read as the room's check node reads it)."""
    try:
        with open(report_path, "r", encoding="utf-8") as f:
            document = json.load(f)
    except (OSError, ValueError):
        return False
    report = document.get("report") if isinstance(document, dict) else None
    return isinstance(report, dict) and "outcome" in report and report["outcome"] == "PASSED"


def check_validated(path):
    """Refuses the table at `path` when a validation report beside it did not pass."""
    folder = os.path.dirname(os.path.normpath(path))
    report_path = os.path.join(folder, VALIDATION_REPORT)
    if os.path.lexists(report_path) and not _passed(report_path):
        mount = os.path.basename(folder)
        raise MediaDcrError.from_safe(f"The data set mounted as '{mount}' did not pass its validation")


def read_table(path, schema):
    """Reads a table file or a folder of part files; returns its columns of
    `schema` in that order (see `tables_base.read_table`)."""
    check_validated(path)
    if os.path.isdir(path):
        return read_table_dir(path, schema)
    return tables_base.read_table(path, schema)


def read_columns(path):
    """The column names of a table file or of the first part of a folder, in order."""
    check_validated(path)
    if os.path.isdir(path):
        parts = sorted(n for n in os.listdir(path) if n.endswith(".parquet") and not n.startswith("."))
        return tables_base.read_columns(os.path.join(path, parts[0])) if parts else []
    return tables_base.read_columns(path)
