"""Reading and writing the table files that the nodes exchange.

Every table between nodes is a Parquet file, read and written through pandas
with the Parquet engine of the enclave. Where no engine exists (test
machines), setting the environment variable PV_MEDIA_DCR_TABLE_FORMAT to "csv"
makes the same file names hold CSV text with a header line instead. Without
that switch a missing engine is an error: the format never changes silently.

Input data sets of the room arrive as headerless CSV files and are read with
`read_dataset_csv`.
"""
import glob
import importlib.util
import os

import numpy as np
import pandas as pd

from .error import MediaDcrError

TABLE_FORMAT_VARIABLE = "PV_MEDIA_DCR_TABLE_FORMAT"
_FORMATS = ("parquet", "csv")
_KINDS = ("string", "float", "int", "bool")


class TableEngineMissing(RuntimeError):
    """No Parquet engine is installed and the CSV stand-in was not selected."""


def table_format():
    """The selected table format: "parquet" (default) or "csv"."""
    value = os.environ.get(TABLE_FORMAT_VARIABLE, "parquet")
    if value not in _FORMATS:
        raise ValueError(f"{TABLE_FORMAT_VARIABLE} must be one of {', '.join(_FORMATS)}, not {value!r}")
    if value == "parquet" and not any(importlib.util.find_spec(m) for m in ("pyarrow", "fastparquet")):
        raise TableEngineMissing(
            "Parquet tables need pyarrow or fastparquet and neither is installed; "
            f"set {TABLE_FORMAT_VARIABLE}=csv to use CSV files in their place")
    return value


def _apply_schema(df, schema, path):
    missing = [name for name in schema if name not in df.columns]
    if missing:
        raise ValueError(f"table {path} lacks the columns {', '.join(missing)}")
    out = pd.DataFrame(index=df.index)
    for name, kind in schema.items():
        if kind not in _KINDS:
            raise ValueError(f"unknown column kind {kind!r}")
        column = df[name]
        if kind == "string":
            column = column.astype(object).where(column.notna() & (column.astype(str) != ""), None)
            column = column.map(lambda v: None if v is None else str(v))
        elif kind == "float":
            column = column.where(column.astype(str) != "", np.nan)
            column = pd.to_numeric(column, errors="raise").astype("float64")
        elif kind == "int":
            column = pd.to_numeric(column, errors="raise").astype("int64")
        else:
            column = column.map(lambda v: v if isinstance(v, bool) else str(v).lower() == "true").astype(bool)
        out[name] = column
    return out.reset_index(drop=True)


def read_table(path, schema):
    """Reads one table file; returns its columns of `schema` in that order.

    schema: ordered dict of column name -> "string" | "float" | "int" | "bool".
    A null string cell reads as None.
    """
    if table_format() == "csv":
        df = pd.read_csv(path, dtype=str, keep_default_na=False)
    else:
        df = pd.read_parquet(path)
    return _apply_schema(df, schema, path)


def read_columns(path):
    """The column names of a table file, in order."""
    if table_format() == "csv":
        return list(pd.read_csv(path, nrows=0).columns)
    return list(pd.read_parquet(path).columns)


def read_table_dir(directory, schema):
    """Reads and concatenates every "*.parquet" table of a folder, in name order."""
    paths = sorted(glob.glob(os.path.join(glob.escape(directory), "*.parquet")))
    if not paths:
        return _apply_schema(pd.DataFrame({name: [] for name in schema}), schema, directory)
    return pd.concat([read_table(p, schema) for p in paths], ignore_index=True)


def write_table(df, path):
    """Writes a table file (Parquet, or CSV with a header line under the switch)."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    if table_format() == "csv":
        df.to_csv(path, index=False, na_rep="")
    else:
        df.to_parquet(path, index=False)


def read_dataset_csv(path, names, kinds, dataset):
    """Reads a headerless CSV data set of the room.

    names: the column names in the layout's order; kinds: their kinds, the
    last kind repeated for any further columns when the layout is open-ended
    (`names` then names only the leading columns). Raises MediaDcrError when a
    row has the wrong number of cells or a number does not parse.
    """
    try:
        df = pd.read_csv(path, header=None, dtype=str, keep_default_na=False, skip_blank_lines=True)
    except pd.errors.EmptyDataError:
        df = pd.DataFrame(columns=range(len(names)))
    except pd.errors.ParserError:
        raise MediaDcrError.from_safe(f"The {dataset} data set has rows with differing numbers of columns") from None
    open_ended = len(kinds) > len(names)
    if df.shape[1] < len(names) or (not open_ended and df.shape[1] != len(names)):
        raise MediaDcrError.from_safe(
            f"The {dataset} data set must have {len(names)}{' or more' if open_ended else ''} columns, "
            f"found {df.shape[1]}")
    columns = list(names) + [f"e{i}" for i in range(df.shape[1] - len(names))]
    df.columns = columns
    schema = {}
    for i, name in enumerate(columns):
        schema[name] = kinds[min(i, len(kinds) - 1)]
    try:
        return _apply_schema(df, schema, path)
    except ValueError:
        raise MediaDcrError.from_safe(f"The {dataset} data set holds a value that is not a number") from None
