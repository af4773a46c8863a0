"""The overlap of the advertiser's audiences with the publisher's users."""
import os

from . import rounding, tables
from .helper import AUDIENCES_SCHEMA, MATCHING_SCHEMA, read_json, write_json


def overlap_basic(audiences_path, matching_path, output_dir, temp_dir, add_noise, ss):
    """Matches the advertiser's audiences to the publisher's users by matching id.

    Writes into `output_dir`:
    - "overlap.parquet": (user_id, audience_type), one row per publisher user
      in each advertiser audience type, sorted;
    - "overlap.metadata.json": {"audiences": {audience type: {"advertiser_count":
      distinct matching ids of the type, "overlap_count": distinct matched
      publisher users}}, "noise": add_noise}. With add_noise the overlap counts
      carry seeded Laplace noise (the rows of "overlap.parquet" never do).
    Audience types without any match are listed with their counts.
    """
    audiences = ss.read_table(audiences_path, AUDIENCES_SCHEMA)
    matching = ss.read_table(matching_path, MATCHING_SCHEMA)
    merged = audiences.merge(matching, on="matching_id", how="inner")
    overlap = (merged[["user_id", "audience_type"]].drop_duplicates()
               .sort_values(["audience_type", "user_id"]).reset_index(drop=True))
    tables.write_table(overlap, os.path.join(output_dir, "overlap.parquet"))
    metadata = {}
    overlap_counts = overlap.groupby("audience_type")["user_id"].nunique()
    for audience_type, advertiser_count in sorted(audiences.groupby("audience_type")["matching_id"].nunique().items()):
        count = int(overlap_counts.get(audience_type, 0))
        if add_noise:
            count = rounding.noisy_count(count, "overlap", audience_type)
        metadata[audience_type] = {"advertiser_count": int(advertiser_count), "overlap_count": count}
    write_json(os.path.join(output_dir, "overlap.metadata.json"), {"audiences": metadata, "noise": bool(add_noise)})
    return overlap


def overlap_statistics(output_dir, overlap_dir, hide_absolute_values_from_insights):
    """Writes `output_dir`/"overlap_statistics.json" from the overlap's metadata.

    {"audiences": [{"audience_type", "advertiser_size", "overlap_size",
    "overlap_share"}]} sorted by audience type; sizes rounded with
    `round_audience_size`, the share (overlap count / advertiser count) to
    ROUND_FLOATS_TO decimals. Hiding absolute values leaves out the two sizes.
    """
    metadata = read_json(os.path.join(overlap_dir, "overlap.metadata.json"))["audiences"]
    rows = []
    for audience_type in sorted(metadata):
        counts = metadata[audience_type]
        advertiser, overlap = counts["advertiser_count"], counts["overlap_count"]
        row = {"audience_type": audience_type}
        if not hide_absolute_values_from_insights:
            row["advertiser_size"] = rounding.round_audience_size(advertiser)
            row["overlap_size"] = rounding.round_audience_size(overlap)
        row["overlap_share"] = rounding.round_float(overlap / advertiser if advertiser else 0.0)
        rows.append(row)
    result = {"audiences": rows}
    write_json(os.path.join(output_dir, "overlap_statistics.json"), result)
    return result
