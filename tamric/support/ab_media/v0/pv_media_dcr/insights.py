"""Insights: how the overlap of each audience type differs from the publisher's base."""
import os

import pandas as pd

from . import rounding, tables
from .data_attributes import DEMOGRAPHIC_ATTRIBUTES, UserAttributes
from .error import MediaDcrError
from .helper import MATCHING_SCHEMA, OVERLAP_SCHEMA, USERS_SCHEMA, present, write_json

COUNT_COLUMNS = ("count_users_overlap", "addressable_audience_size")
COLUMNS = ("audience_type", "aggregation", "value", "count_users_overlap", "share_in_overlap",
           "addressable_audience_size", "share_in_addressable_audience", "affinity_ratio")


def _ratio(numerator, denominator):
    return numerator / denominator if denominator else float("nan")


def compute_data_insights(output_dir, ss, overlap_path, matching_path, segments_path, relevant_users_path,
                          demographics_path, round_floats_to, audience_rounding_factor,
                          segment_rounding_factor, add_noise, drop_na_segments, store_results_as_csv,
                          hide_absolute_values_from_insights):
    """Per audience type and attribute value, the overlap's profile against the base.

    The base (addressable audience) is the relevant users that are in the
    matching data; the overlap of a type is its overlap users within the base.
    For every audience type and every value of "segment" (and "age" and
    "gender" when `demographics_path` is given) one row: count_users_overlap
    (noisy when `add_noise`, then rounded to `segment_rounding_factor`),
    share_in_overlap, addressable_audience_size (rounded to
    `audience_rounding_factor`), share_in_addressable_audience and
    affinity_ratio (the first share over the second), floats rounded to
    `round_floats_to` decimals. Users without a value form a row with an
    empty value unless `drop_na_segments`. Hiding absolute values leaves out
    the two count columns.

    Writes `output_dir`/"insights.parquet" ("insights.csv" when
    `store_results_as_csv`) sorted by type, attribute and value, and
    "insights.metadata.json" {"columns": [...], "absolute_values_hidden": bool}.
    """
    if not present(segments_path):
        raise MediaDcrError.from_safe("Computation of data insights requires segments information")
    base = set(ss.read_table(relevant_users_path, USERS_SCHEMA)["user_id"])
    if present(matching_path):
        base &= set(ss.read_table(matching_path, MATCHING_SCHEMA)["user_id"])
    overlap = ss.read_table(overlap_path, OVERLAP_SCHEMA)
    attributes = UserAttributes(ss, segments_path, demographics_path)
    names = ["segment"] + [a for a in DEMOGRAPHIC_ATTRIBUTES if a in attributes.values]

    rows = []
    for audience_type in sorted(set(overlap["audience_type"])):
        overlap_users = set(overlap.loc[overlap["audience_type"] == audience_type, "user_id"]) & base
        overlap_size = len(overlap_users)
        if add_noise:
            overlap_size = rounding.noisy_count(overlap_size, "insights", audience_type)
        for name in names:
            values = attributes.rows(name)
            values = values[values["user_id"].isin(base)]
            groups = {v: set(g["user_id"]) for v, g in values.groupby("value")}
            if not drop_na_segments:
                groups[None] = base - set(values["user_id"])
            for value in sorted(groups, key=lambda v: (v is None, v or "")):
                users = groups[value]
                in_overlap = len(users & overlap_users)
                if add_noise:
                    in_overlap = rounding.noisy_count(in_overlap, "insights", audience_type, name, value)
                share_overlap = _ratio(in_overlap, overlap_size)
                share_base = _ratio(len(users), len(base))
                rows.append({
                    "audience_type": audience_type,
                    "aggregation": name,
                    "value": value,
                    "count_users_overlap": rounding.round_to_multiple(in_overlap, segment_rounding_factor),
                    "share_in_overlap": rounding.round_float(share_overlap, round_floats_to),
                    "addressable_audience_size": rounding.round_to_multiple(len(users), audience_rounding_factor),
                    "share_in_addressable_audience": rounding.round_float(share_base, round_floats_to),
                    "affinity_ratio": rounding.round_float(_ratio(share_overlap, share_base), round_floats_to),
                })
    columns = [c for c in COLUMNS if not (hide_absolute_values_from_insights and c in COUNT_COLUMNS)]
    df = pd.DataFrame(rows, columns=list(COLUMNS))[columns]
    if store_results_as_csv:
        df.to_csv(os.path.join(output_dir, "insights.csv"), index=False, na_rep="")
    else:
        tables.write_table(df, os.path.join(output_dir, "insights.parquet"))
    write_json(os.path.join(output_dir, "insights.metadata.json"),
               {"columns": columns, "absolute_values_hidden": bool(hide_absolute_values_from_insights)})
    return df
