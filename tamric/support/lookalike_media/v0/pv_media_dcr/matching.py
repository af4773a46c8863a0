"""The matching information: the advertiser's audiences and the publisher's matching ids in one SQLite file.

Tables, by column position:
- audiences (advertiser, validated): matching_id, audience_type
- matching (publisher): user_id, matching_id
"""
import os

from . import store
from .ingest import MATCHING_DB, require_values


def ingest_matching_info(output_dir, audiences_csv_path, matching_csv_path):
    """Writes output_dir/matching.db with three tables.

    - audiences (matching_id, audience_type): one row per distinct pair;
    - matching (user_id, matching_id): every publisher user with a matching
      id, one row per distinct pair (the insights compare an overlap with
      all the users the publisher can match, not only the matched ones);
    - publisher (num_users): the number of distinct publisher users.
    """
    audiences = store.read_table(audiences_csv_path, ["matching_id", "audience_type"], "audiences")
    require_values(audiences, ["matching_id", "audience_type"], "audiences")
    audiences = audiences.drop_duplicates()
    matching = store.read_table(matching_csv_path, ["user_id", "matching_id"], "matching")
    require_values(matching, ["user_id", "matching_id"], "matching")
    matching = matching.drop_duplicates()
    with store.connect(os.path.join(output_dir, MATCHING_DB), fresh=True) as db:
        store.write_rows(db, "audiences", ["matching_id", "audience_type"], store.frame_rows(audiences, audiences.columns))
        db.execute("CREATE INDEX audiences_by_id ON audiences (matching_id, audience_type)")
        store.write_rows(db, "matching", ["user_id", "matching_id"], store.frame_rows(matching, matching.columns))
        db.execute("CREATE INDEX matching_by_id ON matching (matching_id)")
        db.execute("CREATE INDEX matching_by_user ON matching (user_id)")
        store.write_rows(db, "publisher", ["num_users"], [(int(matching["user_id"].nunique()),)], {"num_users": "INTEGER"})
