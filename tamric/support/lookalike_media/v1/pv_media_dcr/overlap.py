"""The overlap between the publisher's relevant users and the advertiser's audiences (packages 0.2.0 and 0.3.0)."""
import json
import os

from . import store, util

OVERLAP_JSON = "overlap.json"


def compute_overlap(db_path, relevant_users_path, matching_path, output_dir, audiences_path=None):
    """Matches the publisher's relevant users with the advertiser's audiences.

    The audiences are the table of audiences_path (written by
    ingest_audiences) when it is given, else the audiences table of the
    matching information (written by ingest_matching_info). A publisher user
    is in the overlap of an audience type when one of the user's matching ids
    is labelled with that type, and the user is relevant (has segments or
    embeddings: only such users can seed the model).

    Writes db_path, table overlap (user_id, audience_type), one row per
    matched pair, and output_dir/overlap.json: {"audience_types":
    [{"audience_type", "advertiser_size", "overlap_size"}]}, one entry per
    audience type of the advertiser in type order, with the number of
    distinct matching ids of the type and of distinct overlap users. No node
    hands this file to a participant, so the sizes are exact.
    """
    with store.connect(db_path, fresh=True) as db:
        util.attach(db, "matching_db", matching_path, "matching")
        util.attach(db, "relevant_db", relevant_users_path, "relevant users")
        audiences = "matching_db.audiences"
        if audiences_path is not None:
            util.attach(db, "audiences_db", audiences_path, "audiences")
            audiences = "audiences_db.audiences"
        matched = db.execute(
            "SELECT DISTINCT m.user_id, a.audience_type"
            f" FROM {audiences} AS a"
            " JOIN matching_db.matching AS m ON m.matching_id = a.matching_id"
            " JOIN relevant_db.relevant_users AS r ON r.user_id = m.user_id"
            " ORDER BY a.audience_type, m.user_id"
        ).fetchall()
        advertiser_sizes = db.execute(
            f"SELECT audience_type, COUNT(DISTINCT matching_id) FROM {audiences}"
            " GROUP BY audience_type ORDER BY audience_type"
        ).fetchall()
        db.commit()
        for schema in ("matching_db", "relevant_db") + (("audiences_db",) if audiences_path is not None else ()):
            db.execute(f"DETACH DATABASE {schema}")
        store.write_rows(db, "overlap", ["user_id", "audience_type"], matched)
        db.execute("CREATE INDEX overlap_by_type ON overlap (audience_type, user_id)")
    overlap_sizes = {}
    for _, audience_type in matched:
        overlap_sizes[audience_type] = overlap_sizes.get(audience_type, 0) + 1
    statistics = [
        {"audience_type": audience_type, "advertiser_size": size, "overlap_size": overlap_sizes.get(audience_type, 0)}
        for audience_type, size in advertiser_sizes
    ]
    os.makedirs(output_dir, exist_ok=True)
    with open(os.path.join(output_dir, OVERLAP_JSON), "w", encoding="utf-8") as f:
        json.dump({"audience_types": statistics}, f)
