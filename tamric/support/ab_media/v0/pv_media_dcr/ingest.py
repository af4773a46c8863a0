"""Ingestion: the published data sets become the tables the computations read.

The matching, segments, demographics and embeddings data sets arrive as
headerless CSV files in the column order of their layouts:
- matching: user_id, matching_id;
- segments: user_id, segment;
- demographics: user_id, age, gender (age and gender may be empty);
- embeddings: user_id, scope, then one number per embedding dimension.
The audiences data set arrives validated, as the table "dataset.parquet" of
its validation node (matching_id, audience_type).

Each ingest drops rows without a user (or matching) id and repeated rows, and
writes one table named after the data set into `output_dir`.
"""
import os

from . import tables
from .error import MediaDcrError
from .helper import AUDIENCES_SCHEMA, write_json


def _ingest(csv_path, output_dir, name, columns, kinds, required):
    df = tables.read_dataset_csv(csv_path, columns, kinds, name)
    df = df.dropna(subset=list(required)).drop_duplicates().reset_index(drop=True)
    tables.write_table(df, os.path.join(output_dir, f"{name}.parquet"))
    return df


def ingest_matching(output_dir, csv_path, ss, temp_dir):
    """Matching data CSV (user_id, matching_id) -> `output_dir`/"matching.parquet"."""
    return _ingest(csv_path, output_dir, "matching", ["user_id", "matching_id"], ["string", "string"],
                   ["user_id", "matching_id"])


def ingest_segments(output_dir, csv_path, ss, temp_dir):
    """Segments CSV (user_id, segment) -> `output_dir`/"segments.parquet"."""
    return _ingest(csv_path, output_dir, "segments", ["user_id", "segment"], ["string", "string"],
                   ["user_id", "segment"])


def ingest_demographics(output_dir, csv_path, ss, temp_dir):
    """Demographics CSV (user_id, age, gender) -> `output_dir`/"demographics.parquet".

    One row per user is kept: the first row of a user that appears twice.
    """
    df = tables.read_dataset_csv(csv_path, ["user_id", "age", "gender"], ["string"] * 3, "demographics")
    df = df.dropna(subset=["user_id"]).drop_duplicates(subset=["user_id"]).reset_index(drop=True)
    tables.write_table(df, os.path.join(output_dir, "demographics.parquet"))
    return df


def ingest_embeddings(output_dir, csv_path, ss, temp_dir):
    """Embeddings CSV (user_id, scope, e0, e1, ...) -> `output_dir`/"embeddings.parquet".

    The columns after the scope are named e0, e1, ...; empty cells read as NaN.
    """
    return _ingest(csv_path, output_dir, "embeddings", ["user_id", "scope"], ["string", "string", "float"],
                   ["user_id"])


def ingest_audiences(output_dir, path, ss, temp_dir):
    """The validated audiences table (matching_id, audience_type) -> `output_dir`/"audiences.parquet".

    Also writes `output_dir`/"report.json", which the room hands to the
    advertiser: {"num_rows": rows read, "num_dropped_rows": empty or repeated rows
    dropped, "audience_types": [{"audience_type", "num_matching_ids"}] sorted
    by audience type}.
    """
    try:
        df = ss.read_table(path, AUDIENCES_SCHEMA)
    except ValueError:
        raise MediaDcrError.from_safe("The audiences data set must have the columns matching_id and audience_type") from None
    rows = len(df)
    df = df.dropna().drop_duplicates().sort_values(["audience_type", "matching_id"]).reset_index(drop=True)
    tables.write_table(df, os.path.join(output_dir, "audiences.parquet"))
    counts = df.groupby("audience_type")["matching_id"].nunique()
    write_json(os.path.join(output_dir, "report.json"), {
        "num_rows": rows,
        "num_dropped_rows": rows - len(df),
        "audience_types": [{"audience_type": t, "num_matching_ids": int(n)} for t, n in counts.items()],
    })
    return df
