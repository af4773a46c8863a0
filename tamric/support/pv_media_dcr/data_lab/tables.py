"""Reading the validated tables of a data lab.

The validation nodes write each table as Parquet ("dataset.parquet", a file or
a directory of parts), read here with pandas (pyarrow in the enclave). A file
that is no Parquet file is read as comma-separated text without a header line.
Either way the columns are named by position after the table's layout and
every kept value is text; a missing value stays missing.
"""
import os

import pandas as pd

MATCHING = "matching"
SEGMENTS = "segments"
DEMOGRAPHICS = "demographics"
EMBEDDINGS = "embeddings"

USER_ID_COLUMN = "user_id"
MATCHING_ID_COLUMN = "matching_id"
SEGMENT_COLUMN = "segment"
AGE_COLUMN = "age"
GENDER_COLUMN = "gender"
SCOPE_COLUMN = "scope"

# Column names by position, and the columns the statistics keep.
_LAYOUTS = {
    MATCHING: ([USER_ID_COLUMN, MATCHING_ID_COLUMN], [USER_ID_COLUMN]),
    SEGMENTS: ([USER_ID_COLUMN, SEGMENT_COLUMN], [USER_ID_COLUMN, SEGMENT_COLUMN]),
    DEMOGRAPHICS: ([USER_ID_COLUMN, AGE_COLUMN, GENDER_COLUMN],
                   [USER_ID_COLUMN, AGE_COLUMN, GENDER_COLUMN]),
}

_PARQUET_MAGIC = b"PAR1"


def column_names(table, count):
    """The names of the `count` columns of a table, in column order."""
    if table == EMBEDDINGS:
        # The user id, the scope, then one column per embedding dimension.
        return [USER_ID_COLUMN, SCOPE_COLUMN] + [f"v{i}" for i in range(max(count - 2, 0))]
    if table not in _LAYOUTS:
        raise ValueError("Unexpected table")
    names = _LAYOUTS[table][0]
    if count != len(names):
        raise ValueError(f"The {table} table has {count} columns, expected {len(names)}")
    return names


def _minimum_width(table):
    if table == EMBEDDINGS:
        return 2
    if table not in _LAYOUTS:
        raise ValueError("Unexpected table")
    return len(_LAYOUTS[table][0])


def kept_columns(table):
    return [USER_ID_COLUMN] if table == EMBEDDINGS else _LAYOUTS[table][1]


def is_parquet(path):
    """A directory (of Parquet parts) or a file that starts as Parquet does."""
    if os.path.isdir(path):
        return True
    with open(path, "rb") as f:
        return f.read(len(_PARQUET_MAGIC)) == _PARQUET_MAGIC


def _as_text(column):
    return column.astype(object).map(lambda v: v if isinstance(v, str) else str(v), na_action="ignore")


def _read_parquet(table, path):
    frame = pd.read_parquet(path)
    count = len(frame.columns)
    frame.columns = column_names(table, count)
    frame = frame[kept_columns(table)]
    return pd.DataFrame({name: _as_text(frame[name]) for name in frame.columns}), count


def _read_csv(table, path):
    with open(path, "r", encoding="utf-8") as f:
        first_line = f.readline().strip()
    # An empty file is a table without rows (and without embedding columns).
    count = len(first_line.split(",")) if first_line else _minimum_width(table)
    names = column_names(table, count)
    if not first_line:
        return pd.DataFrame({name: pd.Series([], dtype=object) for name in kept_columns(table)}), count
    # Every column as text; pandas' usual missing-value markers (an empty cell,
    # "NA", "null", ...) make a value missing.
    frame = pd.read_csv(path, header=None, names=names, usecols=kept_columns(table), dtype=str)
    return frame, count


def load_table(table, path):
    """The kept columns of a table and the table's number of columns."""
    if is_parquet(path):
        return _read_parquet(table, path)
    return _read_csv(table, path)
