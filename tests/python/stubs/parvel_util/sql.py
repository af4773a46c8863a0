"""Stand-in for parvel_util.sql: the table directory format of the enclave workers.

A table directory holds two files:
- "dataset.csv": the rows, comma-separated, without a header line; a null is
  an empty cell;
- "types": the schema, a JSON array with one object per column, in column
  order: {"name": <column name>, "type": "integer" | "float" | "string"}.

Example "types" file: [{"name": "id", "type": "integer"}, {"name": "email", "type": "string"}]
"""
import json
import os

import numpy as np
import pandas as pd

_NUMPY_DTYPES = {
    "integer": np.dtype("int64"),
    "float": np.dtype("float64"),
    "string": np.dtype("object"),
}


def read_table_schema(types_path):
    """The (column name, type name) pairs of a "types" file, in column order."""
    with open(types_path, "r", encoding="utf-8") as f:
        schema = json.load(f)
    if not isinstance(schema, list):
        raise ValueError("a types file holds a JSON array")
    columns = []
    for entry in schema:
        if not isinstance(entry, dict) or not isinstance(entry.get("name"), str):
            raise ValueError("every column of a types file needs a name")
        if entry.get("type") not in _NUMPY_DTYPES:
            raise ValueError(f"unknown column type {entry.get('type')!r}")
        columns.append((entry["name"], entry["type"]))
    return columns


def _get_numpy_dtypes_for_table_schema(types_path):
    """The (column name, numpy dtype) pairs of a "types" file, in column order."""
    return [(name, _NUMPY_DTYPES[kind]) for name, kind in read_table_schema(types_path)]


def _type_name(dtype):
    if pd.api.types.is_bool_dtype(dtype) or pd.api.types.is_integer_dtype(dtype):
        return "integer"
    if pd.api.types.is_float_dtype(dtype):
        return "float"
    return "string"


def write_sql_data_to_dir(df, output_dir):
    """Writes a table as "dataset.csv" and "types" into output_dir."""
    os.makedirs(output_dir, exist_ok=True)
    df.to_csv(os.path.join(output_dir, "dataset.csv"), header=False, index=False, na_rep="")
    schema = [{"name": str(name), "type": _type_name(dtype)} for name, dtype in zip(df.columns, df.dtypes)]
    with open(os.path.join(output_dir, "types"), "w", encoding="utf-8") as f:
        json.dump(schema, f)
