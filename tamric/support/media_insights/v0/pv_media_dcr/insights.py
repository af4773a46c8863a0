"""Data insights: how the users of each audience's overlap differ from the publisher's users."""
import csv
import json
import os

from . import noise, store

INSIGHTS_JSON = "insights.json"
INSIGHTS_CSV = "insights.csv"
INSIGHT_COLUMNS = ["audience_type", "attribute", "value", "overlap_count", "share_in_overlap",
                   "share_in_base", "affinity_ratio"]


def compute_data_insights(db_path, output_dir, overlap_path, audiences_path, matching_path, segments_path,
                          relevant_users_path, demographics_path, round_floats_to,
                          min_postmatch_postround_segment_size, min_overlap_size_in_statistics, add_noise,
                          drop_na_segments, store_results_as_csv):
    """Compares, per audience type, the overlap users' segments (and ages and genders) with the base.

    The base is the relevant users. For every attribute value, the count of
    overlap users holding it is published (with noise when add_noise) only
    when it is at least min_postmatch_postround_segment_size; its share in
    the overlap, its share in the base and their ratio (the affinity) are
    rounded to round_floats_to decimals. Types whose overlap is below
    min_overlap_size_in_statistics have no rows. drop_na_segments leaves out
    null and empty segments. db_path is the working database (the caller
    removes it).

    Writes output_dir/insights.json: {"audience_types": [{"audience_type",
    "has_insights"}], "insights": [rows of INSIGHT_COLUMNS]}, or with
    store_results_as_csv output_dir/insights.csv (header, then the rows).
    """
    with store.connect(db_path, fresh=True) as db:
        inputs = [("overlap_db", overlap_path, "overlap"), ("audiences_db", audiences_path, "audiences"),
                  ("matching_db", matching_path, "matching"), ("segments_db", segments_path, "segments"),
                  ("relevant_db", relevant_users_path, "relevant users")]
        if demographics_path is not None:
            inputs.append(("demographics_db", demographics_path, "demographics"))
        for schema, path, label in inputs:
            with store.open_existing(path, label):
                pass
            db.execute(f"ATTACH DATABASE ? AS {schema}", (path,))
        db.execute("CREATE TABLE base AS SELECT DISTINCT user_id FROM relevant_db.relevant_users")
        segment_filter = " WHERE s.segment IS NOT NULL AND s.segment <> ''" if drop_na_segments else ""
        db.execute(
            "CREATE TABLE attributes AS"
            " SELECT DISTINCT s.user_id, 'segment' AS attribute, s.segment AS value FROM segments_db.segments AS s"
            " JOIN base AS b ON b.user_id = s.user_id" + segment_filter
        )
        if demographics_path is not None:
            for attribute in ("age", "gender"):
                db.execute(
                    f"INSERT INTO attributes SELECT d.user_id, '{attribute}', d.{attribute}"
                    f" FROM demographics_db.demographics AS d JOIN base AS b ON b.user_id = d.user_id"
                    f" WHERE d.{attribute} IS NOT NULL"
                )
        overlap_sizes = dict(db.execute(
            "SELECT audience_type, COUNT(DISTINCT user_id) FROM overlap_db.overlap GROUP BY audience_type"
        ))
        audience_types = [row[0] for row in db.execute(
            "SELECT DISTINCT audience_type FROM audiences_db.audiences ORDER BY audience_type"
        )]
        base_size = db.execute("SELECT COUNT(*) FROM base").fetchone()[0]
        base_counts = {(a, v): n for a, v, n in db.execute(
            "SELECT attribute, value, COUNT(DISTINCT user_id) FROM attributes GROUP BY attribute, value"
        )}
        overlap_counts = db.execute(
            "SELECT o.audience_type, a.attribute, a.value, COUNT(DISTINCT o.user_id)"
            " FROM overlap_db.overlap AS o JOIN attributes AS a ON a.user_id = o.user_id"
            " GROUP BY o.audience_type, a.attribute, a.value ORDER BY o.audience_type, a.attribute, a.value"
        ).fetchall()

    rng = noise.generator()
    eligible = {t for t, n in overlap_sizes.items() if n >= min_overlap_size_in_statistics}
    published_sizes = {t: noise.noisy_count(overlap_sizes[t], rng, add_noise) for t in sorted(eligible)}
    rows = []
    for audience_type, attribute, value, count in overlap_counts:
        if audience_type not in eligible:
            continue
        published = noise.noisy_count(count, rng, add_noise)
        if published < min_postmatch_postround_segment_size:
            continue
        share_overlap = min(1.0, published / max(published_sizes[audience_type], 1))
        share_base = base_counts[(attribute, value)] / base_size
        rows.append({
            "audience_type": audience_type,
            "attribute": attribute,
            "value": value,
            "overlap_count": published,
            "share_in_overlap": round(share_overlap, round_floats_to),
            "share_in_base": round(share_base, round_floats_to),
            "affinity_ratio": round(share_overlap / share_base, round_floats_to),
        })
    os.makedirs(output_dir, exist_ok=True)
    if store_results_as_csv:
        with open(os.path.join(output_dir, INSIGHTS_CSV), "w", encoding="utf-8", newline="") as f:
            writer = csv.DictWriter(f, fieldnames=INSIGHT_COLUMNS, lineterminator="\n")
            writer.writeheader()
            writer.writerows(rows)
        return
    summary = [{"audience_type": t, "has_insights": t in eligible} for t in audience_types]
    with open(os.path.join(output_dir, INSIGHTS_JSON), "w", encoding="utf-8") as f:
        json.dump({"audience_types": summary, "insights": rows}, f)

