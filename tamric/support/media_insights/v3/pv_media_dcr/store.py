"""The storage of v3 rooms: every table that one node hands to the next is a
SQLite file (".db") holding one table named after its content.

The computations (`computations`, `steps`) see only pandas frames; this module
and its counterparts of other rooms give them the same interface:

- `EXTENSION`, the ending of a table file;
- `read(path, table, schema, extra_kind=None)`: the table's columns named in
  `schema` (column name -> "string" | "float" | "int" | "bool"), in that
  order, then, with `extra_kind`, every further column as that kind; a null
  or empty string is None;
- `write(path, table, frame)`;
- `read_dataset(path, names, label, open_ended=False)`: a data set of the
  room, a CSV file without a header line, as text columns named by position.

Statements carry values as placeholders only; the table names are this
package's own.
"""
import csv
import os
import sqlite3
from urllib.parse import quote

import numpy as np
import pandas as pd

from .error import MediaDcrError

EXTENSION = ".db"


def _connect_read_only(path, table):
    if not os.path.isfile(path):
        raise MediaDcrError.from_safe(f"The {table} data is not available")
    return sqlite3.connect(f"file:{quote(os.path.abspath(path))}?mode=ro", uri=True)


def read(path, table, schema, extra_kind=None):
    connection = _connect_read_only(path, table)
    try:
        frame = pd.read_sql_query(f'SELECT * FROM "{table}"', connection)
    except (sqlite3.DatabaseError, pd.errors.DatabaseError):
        raise MediaDcrError.from_safe(f"The {table} data is damaged") from None
    finally:
        connection.close()
    return apply_kinds(frame, schema, extra_kind, table)


def write(path, table, frame):
    directory = os.path.dirname(path)
    if directory:
        os.makedirs(directory, exist_ok=True)
    frame = frame.copy()
    for column in frame.columns:
        if pd.api.types.is_bool_dtype(frame[column]):
            frame[column] = frame[column].astype("int64")
    with sqlite3.connect(path) as connection:
        frame.to_sql(table, connection, index=False, if_exists="replace")
    connection.close()


def apply_kinds(frame, schema, extra_kind, table):
    """The columns of schema (then the others as extra_kind) converted to their kinds."""
    missing = [name for name in schema if name not in frame.columns]
    if missing:
        raise MediaDcrError.from_safe(f"The {table} data lacks the columns {', '.join(missing)}")
    kinds = dict(schema)
    if extra_kind is not None:
        kinds.update({c: extra_kind for c in frame.columns if c not in schema})
    out = pd.DataFrame(index=frame.index)
    for name, kind in kinds.items():
        column = frame[name]
        if kind == "string":
            column = column.astype(object).map(
                lambda v: None if v is None or (isinstance(v, float) and np.isnan(v)) or v == "" else str(v))
        elif kind == "float":
            column = pd.to_numeric(column, errors="raise").astype("float64")
        elif kind == "int":
            column = pd.to_numeric(column, errors="raise").astype("int64")
        elif kind == "bool":
            column = column.map(lambda v: bool(v) if not isinstance(v, str) else v.lower() in ("true", "1"))
            column = column.astype(bool)
        else:
            raise ValueError(f"unknown column kind {kind!r}")
        out[name] = column
    return out.reset_index(drop=True)


def read_dataset(path, names, label, open_ended=False):
    """The rows of a headerless CSV data set as text columns (None for an empty cell).

    An absent or empty file has no rows. With open_ended the file may have
    more columns than names; they are named e0, e1, ... and kept.
    """
    width = len(names)
    if not os.path.exists(path) or os.path.getsize(path) == 0:
        return pd.DataFrame({name: pd.Series(dtype=object) for name in names})
    try:
        frame = pd.read_csv(path, header=None, dtype=str, keep_default_na=False, na_values=[""],
                            quoting=csv.QUOTE_MINIMAL)
    except (ValueError, pd.errors.ParserError, UnicodeDecodeError):
        raise MediaDcrError.from_safe(f"The {label} table could not be read") from None
    columns = frame.shape[1]
    if columns < width or (not open_ended and columns != width):
        expected = f"at least {width}" if open_ended else width
        raise MediaDcrError.from_safe(f"The {label} table has {columns} columns, expected {expected}")
    frame.columns = list(names) + [f"e{i}" for i in range(columns - width)]
    return frame.astype(object).where(frame.notna(), None)
