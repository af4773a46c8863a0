"""The storage of v4 and v5 rooms: every table that one node hands to the next
is a Parquet file (".parquet") of its own, written and read through `tables`
(CSV text with a header line in its place under PV_MEDIA_DCR_TABLE_FORMAT=csv,
a clear error when no Parquet engine is installed).

The interface is that of the SQLite `store` of v3 rooms, so `steps` runs the
same computations over either: `EXTENSION`, `read`, `write`, `read_dataset`,
and `read_validated` for the audiences that the validation wrote.
"""
import os

import pandas as pd

from . import store, tables
from .error import MediaDcrError

EXTENSION = ".parquet"
_PARQUET_MAGIC = b"PAR1"


def read(path, table, schema, extra_kind=None):
    if not os.path.exists(path):
        raise MediaDcrError.from_safe(f"The {table} data is not available")
    kinds = dict(schema)
    if extra_kind is not None:
        kinds.update({c: extra_kind for c in tables.read_columns(path) if c not in schema})
    # Text columns are converted by `store`'s rules, so that both storages give
    # the computations the same values.
    frame = tables.read_table(path, {name: "string" if kind == "string" else kind for name, kind in kinds.items()})
    return store.apply_kinds(frame, schema, extra_kind, table)


def write(path, table, frame):
    del table  # one table per file
    tables.write_table(frame, path)


def read_dataset(path, names, label, open_ended=False):
    """A data set of the room: a CSV file without a header line (see `store.read_dataset`)."""
    return store.read_dataset(path, names, label, open_ended)


def _is_parquet(path):
    if os.path.isdir(path):
        return True
    with open(path, "rb") as f:
        return f.read(len(_PARQUET_MAGIC)) == _PARQUET_MAGIC


def read_validated(path, names, label):
    """The validated audiences ("dataset.parquet"), columns named by position.

    A file that is no Parquet file (test machines write the validated table
    as CSV in its place) is read as CSV without a header line.
    """
    if not os.path.exists(path):
        raise MediaDcrError.from_safe(f"The {label} data is not available")
    if not _is_parquet(path):
        return store.read_dataset(path, names, label)
    frame = pd.read_parquet(path)
    if frame.shape[1] != len(names):
        raise MediaDcrError.from_safe(f"The {label} table has {frame.shape[1]} columns, expected {len(names)}")
    frame.columns = list(names)
    return store.apply_kinds(frame, {name: "string" for name in names}, None, label)
