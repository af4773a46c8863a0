"""The overlap and the insights of rooms that may hide absolute values.

Hiding changes only what the participants read: overlap.json gives each
audience type's overlap as a share of the advertiser's audience instead of
the two sizes, and the insights rows leave out "overlap_count". overlap.db,
which only later nodes read, keeps its counts.
"""
import csv
import json
import os

from . import insights, overlap

ROUND_SHARES_TO = 3


def overlap_basic(db_path, audiences_path, matching_path, output_dir, min_overlap_size_in_statistics, add_noise,
                  hide_absolute_values_from_insights):
    """As the v0 overlap; with hide_absolute_values_from_insights, each entry of
    overlap.json's "overlap_statistics" is {"audience_type", "overlap_share",
    "above_minimum"}: the published overlap size over the published advertiser
    size, at most 1, rounded to ROUND_SHARES_TO decimals; null below the minimum."""
    overlap.overlap_basic(db_path=db_path, audiences_path=audiences_path, matching_path=matching_path,
                          output_dir=output_dir, min_overlap_size_in_statistics=min_overlap_size_in_statistics,
                          add_noise=add_noise)
    if not hide_absolute_values_from_insights:
        return
    path = os.path.join(output_dir, overlap.OVERLAP_JSON)
    with open(path, "r", encoding="utf-8") as f:
        result = json.load(f)
    result["overlap_statistics"] = [
        {"audience_type": s["audience_type"], "overlap_share": _share(s), "above_minimum": s["above_minimum"]}
        for s in result["overlap_statistics"]
    ]
    with open(path, "w", encoding="utf-8") as f:
        json.dump(result, f)


def _share(statistic):
    size, base = statistic["overlap_size"], statistic["advertiser_size"]
    if not statistic["above_minimum"] or size is None or not base:
        return None
    return round(min(1.0, size / base), ROUND_SHARES_TO)


def compute_data_insights(db_path, output_dir, overlap_path, audiences_path, matching_path, segments_path,
                          relevant_users_path, demographics_path, round_floats_to,
                          min_postmatch_postround_segment_size, min_overlap_size_in_statistics, add_noise,
                          drop_na_segments, store_results_as_csv, hide_absolute_values_from_insights):
    """As the v0 insights; with hide_absolute_values_from_insights the rows (of
    insights.json or insights.csv) have no "overlap_count"."""
    insights.compute_data_insights(
        db_path=db_path, output_dir=output_dir, overlap_path=overlap_path, audiences_path=audiences_path,
        matching_path=matching_path, segments_path=segments_path, relevant_users_path=relevant_users_path,
        demographics_path=demographics_path, round_floats_to=round_floats_to,
        min_postmatch_postround_segment_size=min_postmatch_postround_segment_size,
        min_overlap_size_in_statistics=min_overlap_size_in_statistics, add_noise=add_noise,
        drop_na_segments=drop_na_segments, store_results_as_csv=store_results_as_csv)
    if not hide_absolute_values_from_insights:
        return
    if store_results_as_csv:
        path = os.path.join(output_dir, insights.INSIGHTS_CSV)
        with open(path, "r", encoding="utf-8", newline="") as f:
            rows = list(csv.DictReader(f))
        columns = [c for c in insights.INSIGHT_COLUMNS if c != "overlap_count"]
        with open(path, "w", encoding="utf-8", newline="") as f:
            writer = csv.DictWriter(f, fieldnames=columns, extrasaction="ignore", lineterminator="\n")
            writer.writeheader()
            writer.writerows(rows)
        return
    path = os.path.join(output_dir, insights.INSIGHTS_JSON)
    with open(path, "r", encoding="utf-8") as f:
        result = json.load(f)
    for row in result["insights"]:
        row.pop("overlap_count", None)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(result, f)
