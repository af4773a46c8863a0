"""The overlap between the publisher's relevant users and the advertiser's audiences."""
import json
import os

from . import store, util

OVERLAP_JSON = "overlap.json"


def compute_overlap(db_path, round_counts_to, relevant_users_path, matching_path, output_dir):
    """Matches the publisher's relevant users with the advertiser's audiences.

    A publisher user is in the overlap of an audience type when one of the
    user's matching ids is labelled with that type, and the user is relevant
    (has segments or embeddings: only such users can seed the model).

    Writes db_path, table overlap (user_id, audience_type), one row per
    matched pair, and output_dir/overlap.json: {"audience_types":
    [{"audience_type", "advertiser_size", "overlap_size"}]}, one entry per
    audience type of the advertiser in type order, with the distinct
    matching ids of the type and the distinct overlap users rounded down to
    a multiple of round_counts_to.
    """
    with store.connect(db_path, fresh=True) as db:
        util.attach(db, "matching_db", matching_path, "matching")
        util.attach(db, "relevant_db", relevant_users_path, "relevant users")
        matched = db.execute(
            "SELECT DISTINCT m.user_id, a.audience_type"
            " FROM matching_db.audiences AS a"
            " JOIN matching_db.matching AS m ON m.matching_id = a.matching_id"
            " JOIN relevant_db.relevant_users AS r ON r.user_id = m.user_id"
            " ORDER BY a.audience_type, m.user_id"
        ).fetchall()
        advertiser_sizes = db.execute(
            "SELECT audience_type, COUNT(DISTINCT matching_id) FROM matching_db.audiences"
            " GROUP BY audience_type ORDER BY audience_type"
        ).fetchall()
        db.commit()
        db.execute("DETACH DATABASE matching_db")
        db.execute("DETACH DATABASE relevant_db")
        store.write_rows(db, "overlap", ["user_id", "audience_type"], matched)
        db.execute("CREATE INDEX overlap_by_type ON overlap (audience_type, user_id)")
    overlap_sizes = {}
    for _, audience_type in matched:
        overlap_sizes[audience_type] = overlap_sizes.get(audience_type, 0) + 1
    statistics = [
        {
            "audience_type": audience_type,
            "advertiser_size": util.round_down(size, round_counts_to),
            "overlap_size": util.round_down(overlap_sizes.get(audience_type, 0), round_counts_to),
        }
        for audience_type, size in advertiser_sizes
    ]
    os.makedirs(output_dir, exist_ok=True)
    with open(os.path.join(output_dir, OVERLAP_JSON), "w", encoding="utf-8") as f:
        json.dump({"audience_types": statistics}, f)
