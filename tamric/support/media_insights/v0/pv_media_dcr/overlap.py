"""The overlap between the publisher's users and the advertiser's audiences."""
import json
import os

from . import noise, store

OVERLAP_JSON = "overlap.json"


def overlap_basic(db_path, audiences_path, matching_path, output_dir, min_overlap_size_in_statistics, add_noise):
    """Matches the publisher users with the advertiser's audiences.

    Writes db_path with two tables:
    - overlap (user_id, audience_type): the matched publisher users of every
      audience type whose overlap has at least min_overlap_size_in_statistics
      distinct users; smaller overlaps are never kept, so no later node can
      serve or model them;
    - statistics (audience_type, advertiser_size, overlap_size,
      above_minimum): one row per audience type, with the published (noisy
      when add_noise) sizes; overlap_size is NULL below the minimum.
    and output_dir/overlap.json, the same statistics as
    {"min_overlap_size": m, "overlap_statistics": [{"audience_type",
    "advertiser_size", "overlap_size", "above_minimum"}]} sorted by type.
    """
    with store.connect(db_path, fresh=True) as db:
        db.execute("ATTACH DATABASE ? AS audiences_db", (_existing(audiences_path, "audiences"),))
        db.execute("ATTACH DATABASE ? AS matching_db", (_existing(matching_path, "matching"),))
        matched = db.execute(
            "SELECT DISTINCT m.user_id, a.audience_type"
            " FROM audiences_db.audiences AS a JOIN matching_db.matching AS m ON a.matching_id = m.matching_id"
            " ORDER BY a.audience_type, m.user_id"
        ).fetchall()
        advertiser_sizes = dict(
            db.execute(
                "SELECT audience_type, COUNT(DISTINCT matching_id) FROM audiences_db.audiences GROUP BY audience_type"
            ).fetchall()
        )
        db.commit()
        db.execute("DETACH DATABASE audiences_db")
        db.execute("DETACH DATABASE matching_db")

        overlap_sizes = {}
        for _, audience_type in matched:
            overlap_sizes[audience_type] = overlap_sizes.get(audience_type, 0) + 1
        rng = noise.generator()
        statistics = []
        for audience_type in sorted(advertiser_sizes):
            size = overlap_sizes.get(audience_type, 0)
            above = size >= min_overlap_size_in_statistics
            statistics.append({
                "audience_type": audience_type,
                "advertiser_size": noise.noisy_count(advertiser_sizes[audience_type], rng, add_noise),
                "overlap_size": noise.noisy_count(size, rng, add_noise) if above else None,
                "above_minimum": above,
            })
        kept = {s["audience_type"] for s in statistics if s["above_minimum"]}
        store.write_rows(db, "overlap", ["user_id", "audience_type"], [r for r in matched if r[1] in kept])
        db.execute("CREATE INDEX overlap_by_type ON overlap (audience_type, user_id)")
        store.write_rows(
            db, "statistics", ["audience_type", "advertiser_size", "overlap_size", "above_minimum"],
            [tuple(s.values()) for s in statistics],
            {"advertiser_size": "INTEGER", "overlap_size": "INTEGER", "above_minimum": "INTEGER"},
        )
    with open(os.path.join(output_dir, OVERLAP_JSON), "w", encoding="utf-8") as f:
        json.dump({"min_overlap_size": min_overlap_size_in_statistics, "overlap_statistics": statistics}, f)


def _existing(path, label):
    # ATTACH would create a missing file; a missing input is an error instead.
    with store.open_existing(path, label):
        pass
    return path


def overlap_statistics(overlap_db):
    """The statistics rows of an open overlap database, as dictionaries in type order."""
    rows = overlap_db.execute(
        "SELECT audience_type, advertiser_size, overlap_size, above_minimum FROM statistics ORDER BY audience_type"
    ).fetchall()
    return [
        {"audience_type": t, "advertiser_size": a, "overlap_size": o, "above_minimum": bool(m)}
        for t, a, o, m in rows
    ]
