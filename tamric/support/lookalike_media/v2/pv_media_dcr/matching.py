"""The publisher's matching data of package 0.3.0, ingested after the advertiser's audiences."""
import os

from . import store
from .ingest import MATCHING_DB, require_values


def ingest_matching(output_dir, audiences_db_path, matching_csv_path):
    """Writes output_dir/matching.db with two tables.

    - matching (user_id, matching_id): every publisher user with a matching
      id, one row per distinct pair, whether the id occurs in an audience or
      not (the insights compare an overlap with all the users the publisher
      can match, not only the matched ones);
    - publisher (num_users): the number of distinct publisher users.

    The audiences (audiences_db_path, written by ingest_audiences) must be
    there: matching data without audiences is never ingested.
    """
    with store.open_existing(audiences_db_path, "audiences"):
        pass
    matching = store.read_table(matching_csv_path, ["user_id", "matching_id"], "matching")
    require_values(matching, ["user_id", "matching_id"], "matching")
    matching = matching.drop_duplicates()
    with store.connect(os.path.join(output_dir, MATCHING_DB), fresh=True) as db:
        store.write_rows(db, "matching", ["user_id", "matching_id"], store.frame_rows(matching, matching.columns))
        db.execute("CREATE INDEX matching_by_id ON matching (matching_id)")
        db.execute("CREATE INDEX matching_by_user ON matching (user_id)")
        store.write_rows(db, "publisher", ["num_users"], [(int(matching["user_id"].nunique()),)], {"num_users": "INTEGER"})
