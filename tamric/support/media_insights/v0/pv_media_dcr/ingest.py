"""The ingest steps: each room table becomes a SQLite file that later nodes read.

Tables, by column position:
- audiences (advertiser, validated): matching_id, audience_type
- matching (publisher users): user_id, matching_id
- segments: user_id, segment
- demographics: user_id, age, gender (age and gender may be null)
- embeddings: user_id, scope (may be null), then one number per column
"""
import json
import os

import numpy as np
import pandas as pd

from . import store
from .errors import MediaDcrError

AUDIENCES_DB = "audiences.db"
AUDIENCES_REPORT = "report.json"
MATCHING_DB = "matching.db"
SEGMENTS_DB = "segments.db"
DEMOGRAPHICS_DB = "demographics.db"
EMBEDDINGS_DB = "embeddings.db"


def require_values(frame, columns, label):
    missing = frame[list(columns)].isna().any(axis=1)
    if missing.any():
        row = int(np.flatnonzero(missing.to_numpy())[0]) + 1
        raise MediaDcrError.from_safe(f"Row {row} of the {label} table lacks a required value")


def ingest_audiences(output_dir, csv_path):
    """Stores the advertiser's audiences and writes the advertiser's ingest report.

    Writes output_dir/audiences.db (table audiences: matching_id, audience_type,
    one row per distinct pair) and output_dir/report.json with the row counts
    and the number of distinct matching ids per audience type. The report only
    describes the advertiser's own data.
    """
    frame = store.read_table(csv_path, ["matching_id", "audience_type"], "audiences")
    require_values(frame, ["matching_id", "audience_type"], "audiences")
    unique = frame.drop_duplicates()
    with store.connect(os.path.join(output_dir, AUDIENCES_DB), fresh=True) as db:
        store.write_rows(db, "audiences", ["matching_id", "audience_type"], store.frame_rows(unique, unique.columns))
        db.execute("CREATE INDEX audiences_by_type ON audiences (audience_type, matching_id)")
    sizes = unique.groupby("audience_type")["matching_id"].nunique()
    report = {
        "num_rows": int(len(frame)),
        "num_duplicate_rows": int(len(frame) - len(unique)),
        "num_unique_matching_ids": int(unique["matching_id"].nunique()),
        "audiences": [
            {"audience_type": t, "num_matching_ids": int(n)} for t, n in sorted(sizes.items())
        ],
    }
    with open(os.path.join(output_dir, AUDIENCES_REPORT), "w", encoding="utf-8") as f:
        json.dump(report, f)
    return report


def ingest_matching(output_dir, audiences_db_path, matching_csv_path):
    """Stores the publisher users that can match an advertiser audience.

    Writes output_dir/matching.db: table matching (user_id, matching_id) with
    only the users whose matching id occurs in the audiences (the others can
    never be part of an overlap), and table publisher (num_users) with the
    number of distinct publisher users.
    """
    frame = store.read_table(matching_csv_path, ["user_id", "matching_id"], "matching")
    require_values(frame, ["user_id", "matching_id"], "matching")
    frame = frame.drop_duplicates()
    with store.open_existing(audiences_db_path, "audiences") as audiences:
        known = {row[0] for row in audiences.execute("SELECT DISTINCT matching_id FROM audiences")}
    matched = frame[frame["matching_id"].isin(known)]
    with store.connect(os.path.join(output_dir, MATCHING_DB), fresh=True) as db:
        store.write_rows(db, "matching", ["user_id", "matching_id"], store.frame_rows(matched, matched.columns))
        db.execute("CREATE INDEX matching_by_id ON matching (matching_id)")
        store.write_rows(db, "publisher", ["num_users"], [(int(frame["user_id"].nunique()),)], {"num_users": "INTEGER"})


def ingest_segments(output_dir, csv_path):
    """Writes output_dir/segments.db: table segments (user_id, segment), one row per distinct pair."""
    frame = store.read_table(csv_path, ["user_id", "segment"], "segments")
    require_values(frame, ["user_id"], "segments")
    frame = frame.drop_duplicates()
    with store.connect(os.path.join(output_dir, SEGMENTS_DB), fresh=True) as db:
        store.write_rows(db, "segments", ["user_id", "segment"], store.frame_rows(frame, frame.columns))
        db.execute("CREATE INDEX segments_by_user ON segments (user_id)")


def ingest_demographics(output_dir, csv_path):
    """Writes output_dir/demographics.db: table demographics (user_id, age, gender), first row per user."""
    frame = store.read_table(csv_path, ["user_id", "age", "gender"], "demographics")
    require_values(frame, ["user_id"], "demographics")
    frame = frame.drop_duplicates(subset=["user_id"])
    with store.connect(os.path.join(output_dir, DEMOGRAPHICS_DB), fresh=True) as db:
        store.write_rows(db, "demographics", ["user_id", "age", "gender"], store.frame_rows(frame, frame.columns))


def embedding_columns(count):
    """The column names of count embedding values: e0, e1, ..."""
    return [f"e{i}" for i in range(count)]


def ingest_embeddings(output_dir, csv_path):
    """Writes output_dir/embeddings.db: table embeddings (user_id, scope, e0 ... e(n-1)).

    The number n of values is taken from the file; every row must have it. A
    null scope is stored as the empty scope, a null value as NULL (the model
    leaves such rows out). A user keeps one row per scope (the first one).
    """
    frame = store.read_table(csv_path, ["user_id", "scope"], "embeddings", min_columns=2)
    require_values(frame, ["user_id"], "embeddings")
    count = frame.shape[1] - 2
    names = embedding_columns(count)
    frame.columns = ["user_id", "scope"] + names
    frame["scope"] = frame["scope"].fillna("")
    try:
        values = frame[names].astype(float) if count else frame[names]
    except (TypeError, ValueError):
        raise MediaDcrError.from_safe("The embeddings table holds a value that is not a number") from None
    if count and np.isinf(values.to_numpy(dtype=float)).any():
        raise MediaDcrError.from_safe("The embeddings table holds an infinite value")
    values = values.astype(object).where(values.notna(), None)
    frame = pd.concat([frame[["user_id", "scope"]], values], axis=1).drop_duplicates(subset=["user_id", "scope"])
    with store.connect(os.path.join(output_dir, EMBEDDINGS_DB), fresh=True) as db:
        store.write_rows(
            db, "embeddings", ["user_id", "scope"] + names, store.frame_rows(frame, frame.columns),
            {name: "REAL" for name in names},
        )
        db.execute("CREATE INDEX embeddings_by_user ON embeddings (user_id)")
