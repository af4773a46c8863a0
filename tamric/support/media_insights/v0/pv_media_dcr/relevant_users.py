"""The publisher users that the room's models and insights can describe."""
import os

from . import store

RELEVANT_USERS_DB = "relevant_users.db"


def compute_relevant_users(db_path, output_dir, segments_path, embeddings_path):
    """Writes db_path: table relevant_users (user_id), the publisher users with segments or embeddings.

    These are the users a model can describe. A None path (the data set was
    not provided) adds no users; with neither, the table is empty.
    """
    users = set()
    for path, table in ((segments_path, "segments"), (embeddings_path, "embeddings")):
        if path is None:
            continue
        with store.open_existing(path, table) as db:
            users.update(row[0] for row in db.execute(f"SELECT DISTINCT user_id FROM {table}"))
    os.makedirs(output_dir, exist_ok=True)
    with store.connect(db_path, fresh=True) as db:
        db.execute("CREATE TABLE relevant_users (user_id TEXT PRIMARY KEY)")
        db.executemany("INSERT INTO relevant_users VALUES (?)", [(u,) for u in sorted(users)])
