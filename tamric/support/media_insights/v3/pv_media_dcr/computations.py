"""What the media insights nodes compute, on pandas frames.

Nothing here reads or writes a file: `steps` loads the frames through a
storage module (SQLite files in v3 rooms, Parquet files later) and stores
the results. The layouts of the tables that nodes hand on are the schemas
below (column name -> kind, as the storage modules read them).

Audience types, segments and ids are only ever values in frames; they never
become column names, statements, expressions or paths.
"""
import numpy as np
import pandas as pd

from . import noise
from .error import MediaDcrError

AUDIENCES = {"matching_id": "string", "audience_type": "string"}
MATCHING = {"user_id": "string", "matching_id": "string"}
SEGMENTS = {"user_id": "string", "segment": "string"}
DEMOGRAPHICS = {"user_id": "string", "age": "string", "gender": "string"}
# Then one float column per embedding value: e0, e1, ...
EMBEDDINGS = {"user_id": "string", "scope": "string"}
RELEVANT_USERS = {"user_id": "string"}
# Every matched (audience type, publisher user, matching id) row of every
# type; above_minimum tells whether the type's overlap reached the minimum in
# distinct users, the only overlaps that may be published or served.
OVERLAP = {"audience_type": "string", "user_id": "string", "matching_id": "string", "above_minimum": "bool"}
# The relevant users' features in long form: block "embedding" (scope, name
# "e<i>", the value), or "segment", "age", "gender" (name: the value, 1.0).
FEATURES = {"user_id": "string", "block": "string", "scope": "string", "name": "string", "value": "float"}
# The overlap rows of the relevant users: the seed audiences of the model.
SEEDS = {"audience_type": "string", "user_id": "string", "matching_id": "string"}

EMBEDDING_BLOCK = "embedding"
CATEGORY_BLOCKS = ("segment", "age", "gender")

RETARGET = "retarget"
LOOKALIKE = "lookalike"
EXCLUSION_TARGETING = "exclusion_targeting"
ACTIVATION_TYPES = (RETARGET, LOOKALIKE, EXCLUSION_TARGETING)
# The reaches, in percent of a type's lookalike candidates, offered for activation.
REACH_LEVELS = (5, 10, 15, 20, 25, 30)

INSIGHT_COLUMNS = ["audience_type", "attribute", "value", "overlap_count", "share_in_overlap",
                   "share_in_base", "affinity_ratio"]
ROUND_SHARES_TO = 3


def _empty(schema):
    dtypes = {"string": object, "float": "float64", "int": "int64", "bool": bool}
    return pd.DataFrame({name: pd.Series(dtype=dtypes[kind]) for name, kind in schema.items()})


def require_values(frame, columns, label):
    missing = frame[list(columns)].isna().any(axis=1)
    if missing.any():
        row = int(np.flatnonzero(missing.to_numpy())[0]) + 1
        raise MediaDcrError.from_safe(f"Row {row} of the {label} table lacks a required value")


# --- ingest -------------------------------------------------------------------


def clean_audiences(frame):
    """The distinct (matching_id, audience_type) rows and the advertiser's ingest report.

    The report: {"num_rows", "num_duplicate_rows", "num_unique_matching_ids",
    "audiences": [{"audience_type", "num_matching_ids"}]} by type. It
    describes only the advertiser's own data.
    """
    require_values(frame, ["matching_id", "audience_type"], "audiences")
    unique = frame[["matching_id", "audience_type"]].drop_duplicates().reset_index(drop=True)
    sizes = unique.groupby("audience_type")["matching_id"].nunique()
    report = {
        "num_rows": int(len(frame)),
        "num_duplicate_rows": int(len(frame) - len(unique)),
        "num_unique_matching_ids": int(unique["matching_id"].nunique()),
        "audiences": [{"audience_type": t, "num_matching_ids": int(n)} for t, n in sorted(sizes.items())],
    }
    return unique, report


def clean_matching(frame):
    """The distinct (user_id, matching_id) rows; a user may have several matching ids."""
    require_values(frame, ["user_id", "matching_id"], "matching")
    return frame[["user_id", "matching_id"]].drop_duplicates().reset_index(drop=True)


def clean_segments(frame):
    require_values(frame, ["user_id"], "segments")
    return frame[["user_id", "segment"]].drop_duplicates().reset_index(drop=True)


def clean_demographics(frame):
    """The first row of every user."""
    require_values(frame, ["user_id"], "demographics")
    return frame[["user_id", "age", "gender"]].drop_duplicates(subset=["user_id"]).reset_index(drop=True)


def embedding_columns(frame):
    return [c for c in frame.columns if c not in EMBEDDINGS]


def clean_embeddings(frame):
    """Numbers in the value columns (a missing value stays NaN), the first row per user and scope."""
    require_values(frame, ["user_id"], "embeddings")
    names = embedding_columns(frame)
    try:
        values = frame[names].astype(float)
    except (TypeError, ValueError):
        raise MediaDcrError.from_safe("The embeddings table holds a value that is not a number") from None
    if np.isinf(values.to_numpy(dtype=float)).any():
        raise MediaDcrError.from_safe("The embeddings table holds an infinite value")
    scope = frame["scope"].map(lambda v: None if v is None or v == "" else v)
    out = pd.concat([frame[["user_id"]], scope.rename("scope"), values], axis=1)
    key = out["scope"].fillna("\0")
    return out[~pd.DataFrame({"u": out["user_id"], "s": key}).duplicated()].reset_index(drop=True)


def relevant_users(segments, embeddings):
    """The users a model can describe: those with segments or embeddings (None: not provided)."""
    users = set()
    for frame in (segments, embeddings):
        if frame is not None:
            users.update(frame["user_id"].dropna())
    return pd.DataFrame({"user_id": pd.Series(sorted(users), dtype=object)})


# --- overlap ------------------------------------------------------------------


def overlap(audiences, matching, min_overlap_size):
    """The overlap rows of every audience type, and each type's true sizes.

    Returns (rows in the OVERLAP layout, sorted; {type: (advertiser size in
    distinct matching ids, overlap size in distinct users)} for every type).
    """
    rows = audiences.merge(matching, on="matching_id")[["audience_type", "user_id", "matching_id"]]
    rows = rows.drop_duplicates().sort_values(["audience_type", "user_id", "matching_id"]).reset_index(drop=True)
    users = rows.groupby("audience_type")["user_id"].nunique()
    advertiser = audiences.groupby("audience_type")["matching_id"].nunique()
    sizes = {t: (int(n), int(users.get(t, 0))) for t, n in advertiser.items()}
    above = {t for t, (_, size) in sizes.items() if size >= min_overlap_size}
    rows["above_minimum"] = rows["audience_type"].isin(above).astype(bool)
    return rows, sizes


def overlap_statistics(sizes, min_overlap_size, add_noise, hide_absolute_values):
    """The published overlap statistics: {"min_overlap_size", "overlap_statistics": [...]}.

    Each entry, by type: {"audience_type", "advertiser_size", "overlap_size",
    "above_minimum"} with noisy sizes (the overlap size null below the
    minimum); when absolute values are hidden {"audience_type",
    "overlap_share", "above_minimum"}, the noisy overlap over the noisy
    advertiser size, at most 1.
    """
    rng = noise.generator()
    statistics = []
    for audience_type in sorted(sizes):
        advertiser_size, overlap_size = sizes[audience_type]
        above = overlap_size >= min_overlap_size
        published_advertiser = noise.noisy_count(advertiser_size, rng, add_noise)
        published_overlap = noise.noisy_count(overlap_size, rng, add_noise) if above else None
        if hide_absolute_values:
            share = None
            if above and published_advertiser:
                share = round(min(1.0, published_overlap / published_advertiser), ROUND_SHARES_TO)
            statistics.append({"audience_type": audience_type, "overlap_share": share, "above_minimum": above})
        else:
            statistics.append({"audience_type": audience_type, "advertiser_size": published_advertiser,
                               "overlap_size": published_overlap, "above_minimum": above})
    return {"min_overlap_size": min_overlap_size, "overlap_statistics": statistics}


def published_types(overlap_rows):
    """The audience types whose overlap reached the minimum, sorted."""
    return sorted(set(overlap_rows.loc[overlap_rows["above_minimum"], "audience_type"]))


def retarget_users(overlap_rows, audience_type):
    """The distinct users of a published type's overlap, sorted (none for any other type)."""
    mine = overlap_rows[(overlap_rows["audience_type"] == audience_type) & overlap_rows["above_minimum"]]
    return sorted(set(mine["user_id"]))


def exclusion_users(overlap_rows, matching, audience_type):
    """The publisher's users outside a published type's overlap, sorted.

    Only a published type has an exclusion audience: the complement of a
    small overlap would tell that overlap.
    """
    if audience_type not in published_types(overlap_rows):
        return []
    inside = set(overlap_rows.loc[overlap_rows["audience_type"] == audience_type, "user_id"])
    return sorted(set(matching["user_id"].dropna()) - inside)


# --- insights -----------------------------------------------------------------


def data_insights(overlap_rows, audiences, segments, relevant, demographics, round_floats_to,
                  min_postmatch_postround_segment_size, min_overlap_size_in_statistics, add_noise,
                  drop_na_segments, hide_absolute_values):
    """How the users of each published overlap differ from the base, the relevant users.

    For every attribute value (segment, and age and gender when demographics
    are given) the count of overlap users holding it is published, with noise
    when add_noise, only when at least min_postmatch_postround_segment_size;
    with it its share in the overlap, its share in the base and their ratio,
    rounded to round_floats_to decimals. Types whose overlap has fewer than
    min_overlap_size_in_statistics distinct users, or did not reach the
    overlap minimum, have no rows. drop_na_segments leaves out empty segments.
    Returns {"audience_types": [{"audience_type", "has_insights"}],
    "insights": [rows of INSIGHT_COLUMNS]}; hidden absolute values leave
    "overlap_count" out of the rows.
    """
    base = set(relevant["user_id"].dropna())
    parts = []
    segment_rows = segments[segments["user_id"].isin(base)]
    if drop_na_segments:
        segment_rows = segment_rows[segment_rows["segment"].notna()]
    parts.append(pd.DataFrame({"user_id": segment_rows["user_id"], "attribute": "segment",
                               "value": segment_rows["segment"]}))
    if demographics is not None:
        known = demographics[demographics["user_id"].isin(base)]
        for attribute in ("age", "gender"):
            values = known[known[attribute].notna()]
            parts.append(pd.DataFrame({"user_id": values["user_id"], "attribute": attribute,
                                       "value": values[attribute]}))
    attributes = pd.concat(parts, ignore_index=True).drop_duplicates()
    attributes["value"] = attributes["value"].fillna("")
    base_counts = attributes.groupby(["attribute", "value"])["user_id"].nunique()

    published = overlap_rows[overlap_rows["above_minimum"]]
    sizes = published.groupby("audience_type")["user_id"].nunique()
    eligible = sorted(t for t, n in sizes.items() if n >= min_overlap_size_in_statistics)
    rng = noise.generator()
    published_sizes = {t: noise.noisy_count(int(sizes[t]), rng, add_noise) for t in eligible}
    members = published[published["audience_type"].isin(eligible)][["audience_type", "user_id"]].drop_duplicates()
    counts = members.merge(attributes, on="user_id").groupby(["audience_type", "attribute", "value"])["user_id"]
    counts = counts.nunique().sort_index()
    rows = []
    for (audience_type, attribute, value), count in counts.items():
        shown = noise.noisy_count(int(count), rng, add_noise)
        if shown < min_postmatch_postround_segment_size:
            continue
        share_overlap = min(1.0, shown / max(published_sizes[audience_type], 1))
        share_base = base_counts[(attribute, value)] / len(base)
        row = {"audience_type": audience_type, "attribute": attribute, "value": value, "overlap_count": shown,
               "share_in_overlap": round(share_overlap, round_floats_to),
               "share_in_base": round(float(share_base), round_floats_to),
               "affinity_ratio": round(share_overlap / share_base, round_floats_to)}
        if hide_absolute_values:
            del row["overlap_count"]
        rows.append(row)
    types = sorted(set(audiences["audience_type"].dropna()))
    return {"audience_types": [{"audience_type": t, "has_insights": t in eligible} for t in types],
            "insights": rows}


# --- training data ------------------------------------------------------------


def training_data(relevant, segments, embeddings, demographics, overlap_rows):
    """The relevant users' features (FEATURES layout) and the seeds (SEEDS layout).

    A None data set adds no features. Seeds are the overlap rows of relevant
    users, every type, one row per matching id.
    """
    users = set(relevant["user_id"].dropna())
    parts = []
    if embeddings is not None and len(embeddings):
        mine = embeddings[embeddings["user_id"].isin(users)]
        names = embedding_columns(mine)
        long = mine.melt(id_vars=["user_id", "scope"], value_vars=names, var_name="name", value_name="value")
        # A row with a missing value describes nothing in its scope.
        incomplete = mine[mine[names].isna().any(axis=1)][["user_id", "scope"]].fillna({"scope": "\0"})
        key = long[["user_id", "scope"]].fillna({"scope": "\0"})
        drop = key.merge(incomplete.assign(_drop=True), how="left", on=["user_id", "scope"])["_drop"].fillna(False)
        long = long[~drop.to_numpy(dtype=bool)]
        parts.append(long.assign(block=EMBEDDING_BLOCK))
    for block, frame, column in (("segment", segments, "segment"), ("age", demographics, "age"),
                                 ("gender", demographics, "gender")):
        if frame is None or not len(frame):
            continue
        mine = frame[frame["user_id"].isin(users) & frame[column].notna()]
        parts.append(pd.DataFrame({"user_id": mine["user_id"], "block": block, "scope": None,
                                   "name": mine[column], "value": 1.0}))
    if parts:
        features = pd.concat(parts, ignore_index=True)[list(FEATURES)].drop_duplicates(
            subset=["user_id", "block", "scope", "name"])
    else:
        features = _empty(FEATURES)
    features = features.sort_values(["user_id", "block", "name"], kind="mergesort").reset_index(drop=True)
    seeds = overlap_rows[overlap_rows["user_id"].isin(users)][list(SEEDS)].reset_index(drop=True)
    return features, seeds


# --- audiences ----------------------------------------------------------------


def available_audiences(overlap_rows, matching, scored_types, enable_lookalike, enable_retargeting,
                        enable_exclusion_targeting):
    """{"available_audiences": {"retarget": [...], "exclusion_targeting": [...], "lookalike": [...]}}.

    The lists are always there. Retargeting and exclusion offer the types
    whose overlap reached the minimum ({"audience_type"}; exclusion only
    where users are left outside the overlap); lookalike offers every scored
    type at each reach of REACH_LEVELS ({"audience_type", "reach"}).
    """
    retarget, exclusion, lookalike = [], [], []
    if enable_retargeting and overlap_rows is not None:
        retarget = [{"audience_type": t} for t in published_types(overlap_rows)]
    if enable_exclusion_targeting and overlap_rows is not None and matching is not None:
        exclusion = [{"audience_type": t} for t in published_types(overlap_rows)
                     if exclusion_users(overlap_rows, matching, t)]
    if enable_lookalike and scored_types is not None:
        lookalike = [{"audience_type": t, "reach": r} for t in sorted(scored_types) for r in REACH_LEVELS]
    return {"available_audiences": {RETARGET: retarget, EXCLUSION_TARGETING: exclusion, LOOKALIKE: lookalike}}
