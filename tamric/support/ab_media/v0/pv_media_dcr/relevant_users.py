"""The publisher's relevant users: those the room can reason about."""
import os

import pandas as pd

from . import tables
from .helper import MATCHING_SCHEMA, USERS_SCHEMA, present


def read_user_ids(ss, path):
    """The sorted distinct user ids of a table with a user_id column."""
    return sorted(set(ss.read_table(path, USERS_SCHEMA)["user_id"].dropna()))


def compute_relevant_users(temp_dir, output_dir, matching_path, segments_path, embeddings_path, ss):
    """Writes `output_dir`/"relevant_users.parquet" (user_id, sorted).

    The relevant users are the users of the matching data (they can be
    matched and activated). When segments or embeddings were ingested (their
    paths given), only matched users with at least one segment or embedding
    row remain: the others carry nothing to model or filter on.
    """
    users = set(ss.read_table(matching_path, MATCHING_SCHEMA)["user_id"])
    feature_sources = [p for p in (segments_path, embeddings_path) if present(p)]
    if feature_sources:
        with_features = set()
        for path in feature_sources:
            with_features.update(read_user_ids(ss, path))
        users &= with_features
    df = pd.DataFrame({"user_id": sorted(users)}, dtype=object)
    tables.write_table(df, os.path.join(output_dir, "relevant_users.parquet"))
    return df
