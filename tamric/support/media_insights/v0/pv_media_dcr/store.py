"""Reading the room's tables and keeping them in SQLite files.

The tables arrive as CSV files without a header line; their columns are known
by position. An empty cell is a null, every other cell is kept as text (so
"NA" is a value). Every statement is written with placeholders for values;
the only names put into statements are this package's own table and column
names.
"""
import csv
import os
import sqlite3
from urllib.parse import quote

import pandas as pd

from .errors import MediaDcrError


def read_table(path, names, label, min_columns=None):
    """The rows of the CSV file at path as a frame of text columns named names.

    A file that does not exist or is empty gives no rows. With min_columns,
    the file may have more columns than names: the frame then has every
    column, and the extra ones are numbered from len(names) on.
    """
    width = len(names)
    if not os.path.exists(path) or os.path.getsize(path) == 0:
        return pd.DataFrame({name: pd.Series(dtype=object) for name in names})
    try:
        frame = pd.read_csv(
            path,
            header=None,
            dtype=str,
            keep_default_na=False,
            na_values=[""],
            quoting=csv.QUOTE_MINIMAL,
        )
    except (ValueError, pd.errors.ParserError, UnicodeDecodeError):
        raise MediaDcrError.from_safe(f"The {label} table could not be read") from None
    columns = frame.shape[1]
    if (min_columns is None and columns != width) or (min_columns is not None and columns < min_columns):
        expected = width if min_columns is None else f"at least {min_columns}"
        raise MediaDcrError.from_safe(f"The {label} table has {columns} columns, expected {expected}")
    frame.columns = list(names) + list(range(width, columns))
    return frame.astype(object).where(frame.notna(), None)


def connect(path, fresh=False):
    """A connection to the SQLite file at path; fresh removes an earlier file first."""
    if fresh and os.path.exists(path):
        os.remove(path)
    directory = os.path.dirname(path)
    if directory:
        os.makedirs(directory, exist_ok=True)
    return sqlite3.connect(path)


def open_existing(path, label):
    """A read-only connection to a SQLite file that an earlier node wrote."""
    if not os.path.isfile(path):
        raise MediaDcrError.from_safe(f"The {label} data is not available")
    return sqlite3.connect(f"file:{_uri_path(path)}?mode=ro", uri=True)


def _uri_path(path):
    return quote(os.path.abspath(path))


def write_rows(connection, table, columns, rows, column_types=None):
    """Creates table with columns (all TEXT unless column_types says otherwise) and inserts rows."""
    types = column_types or {}
    definition = ", ".join(f'"{c}" {types.get(c, "TEXT")}' for c in columns)
    connection.execute(f'CREATE TABLE "{table}" ({definition})')
    marks = ", ".join("?" for _ in columns)
    connection.executemany(f'INSERT INTO "{table}" VALUES ({marks})', rows)


def frame_rows(frame, columns):
    """The rows of frame's columns as tuples of plain Python values."""
    return list(frame[list(columns)].itertuples(index=False, name=None))


def table_exists(connection, table, schema="main"):
    query = f"SELECT 1 FROM {schema}.sqlite_master WHERE type = 'table' AND name = ?"
    return connection.execute(query, (table,)).fetchone() is not None


def write_lines(path, values):
    """Writes one value per line, as a one-column CSV file (quoted only when needed)."""
    with open(path, "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, lineterminator="\n")
        for value in values:
            writer.writerow([value])
