"""Statistics over the data sets that a data lab's publisher provides.

Reads the statistics configuration ("datalab_config.json"), loads the
validated tables it names, checks the limits on segments, demographic values
and embeddings, and writes one JSON report:
- "errors": the texts of the failed checks;
- "original_number_of_unique_users": per loaded table its number of distinct
  users, then "all", the size of their union;
- "filtered_number_of_unique_users": the same once every table is cut down to
  the considered users;
- "segments_per_user_distributions": number of segment rows per user
  (ascending) -> [share of the considered users, share of the matchable
  users], or null;
- "share_of_users_per_segment_distribution": segment (by descending row count,
  then by name) -> share of the considered users, or null;
- "demographics_distributions": "<age>||<gender>" (ascending, the
  ("n/a", "n/a") pair last) -> [share of the considered users, share of the
  matchable users], or null.
The distributions are computed only when every check passed. Shares are
rounded to 4 decimal digits; bucket 0 of segments per user and the
("n/a", "n/a") pair of demographics take what the other buckets leave of 1.
"""
import os
import functools
import json
import gc

import pandas as pd

# The data lab version whose rules this copy follows ("v0", "v1" or "v2").
VERSION = "⟦version⟧"

SEGMENTS = "segments"
MATCHING = "matching"
EMBEDDINGS = "embeddings"
DEMOGRAPHICS = "demographics"

USER_ID_COLUMN = "user_id"
MATCHING_ID_COLUMN = "matching_id"
SEGMENT_COLUMN = "segment"
AGE_COLUMN = "age"
GENDER_COLUMN = "gender"
SCOPE_COLUMN = "scope"

CONFIG_PATH = os.environ.get("PDS_CONFIG_PATH", "/input/datalab_config.json")
RESULT_PATH = os.environ.get("PDS_RESULT_PATH", "/output/statistics.json")

NA = "n/a"
ALL_USERS = "all"
SERIALIZATION_SEP = "||"
ROUND_DIGITS = 4

statistics_config = {
    "max_age_values": 20,
    "max_gender_values": 5,
    "max_segments": 2000,
    "min_segments": 10,
    "max_embeddings": 200,
    "min_embeddings": 10,
}

# From v2 on a data lab may come without segments.
SEGMENTS_OPTIONAL = VERSION == "v2"

# The second share of segments per user divides by the distinct users of the
# users table in v0. From v1 on a user may have several matching ids, and
# these versions divide by the table's rows, repeated users included. The
# reports of v1 and v2 data labs keep that rule; data labs that divide by
# distinct users again say so with the feature
# "FIXED_SEGMENTS_DIST_DEDUPE_BUG".
DEDUPLICATE_MATCHABLE_USERS = VERSION == "v0"

# Column names by position, and the columns the statistics keep. An
# embeddings table has the user id, the scope and one column per embedding.
TABLE_COLUMNS = {
    MATCHING: ([USER_ID_COLUMN, MATCHING_ID_COLUMN], [USER_ID_COLUMN]),
    DEMOGRAPHICS: ([USER_ID_COLUMN, AGE_COLUMN, GENDER_COLUMN], [USER_ID_COLUMN, AGE_COLUMN, GENDER_COLUMN]),
    SEGMENTS: ([USER_ID_COLUMN, SEGMENT_COLUMN], [USER_ID_COLUMN, SEGMENT_COLUMN]),
}


def column_names(table, num_columns):
    if table == EMBEDDINGS:
        return [USER_ID_COLUMN, SCOPE_COLUMN] + ["v{}".format(i) for i in range(max(num_columns - 2, 0))]
    if table not in TABLE_COLUMNS:
        raise Exception("Unexpected table")
    names = TABLE_COLUMNS[table][0]
    if num_columns != len(names):
        raise ValueError("The {} table has {} columns, expected {}".format(table, num_columns, len(names)))
    return names


def kept_columns(table):
    if table == EMBEDDINGS:
        return [USER_ID_COLUMN]
    if table not in TABLE_COLUMNS:
        raise Exception("Unexpected table")
    return TABLE_COLUMNS[table][1]


def as_text(column):
    return column.astype(object).map(lambda v: v if isinstance(v, str) else str(v), na_action="ignore")


def read_csv_table(table, path):
    """The table as comma-separated text without a header line. A validation
    node's output directory holds it as "dataset.csv"."""
    if os.path.isdir(path):
        path = os.path.join(path, "dataset.csv")
    with open(path, "r", encoding="utf-8") as f:
        first_line = f.readline().strip()
    kept = kept_columns(table)
    if not first_line:
        # An empty file is a table without rows.
        num_columns = 2 if table == EMBEDDINGS else len(TABLE_COLUMNS[table][0])
        return pd.DataFrame({name: pd.Series([], dtype=object) for name in kept}), num_columns
    num_columns = len(first_line.split(","))
    names = column_names(table, num_columns)
    # Every column as text; pandas' usual missing-value markers apply.
    frame = pd.read_csv(path, header=None, names=names, usecols=kept, dtype=str)
    return frame, num_columns


def load_single(table, path):
    """The kept columns of one table and its number of columns."""
    try:
        import parvel_util

        frame = parvel_util.read_tabular_data(path)
    except Exception:
        return read_csv_table(table, path)
    num_columns = len(frame.columns)
    frame.columns = column_names(table, num_columns)
    frame = frame[kept_columns(table)]
    return pd.DataFrame({name: as_text(frame[name]) for name in frame.columns}), num_columns


def load_tables(table_paths):
    """The tables in the order of their paths, embeddings last, and the
    number of embedding columns (None without embeddings)."""
    tables = {}
    for table, path in table_paths.items():
        if table != EMBEDDINGS:
            tables[table], _ = load_single(table, path)
    num_embeddings = None
    if EMBEDDINGS in table_paths:
        tables[EMBEDDINGS], num_columns = load_single(EMBEDDINGS, table_paths[EMBEDDINGS])
        num_embeddings = num_columns - 2
    return tables, num_embeddings


def unique_users(frame):
    return set(frame[USER_ID_COLUMN].dropna())


def user_counts(user_sets):
    counts = {table: len(users) for table, users in user_sets.items()}
    counts[ALL_USERS] = len(functools.reduce(lambda a, b: a | b, user_sets.values(), set()))
    return counts


def considered_tables():
    if SEGMENTS_OPTIONAL:
        return (EMBEDDINGS, SEGMENTS, MATCHING)
    return (EMBEDDINGS, SEGMENTS)


def check_limits(tables, num_embeddings, test_config):
    errors = []

    def at_most(limit, found, what):
        if found > test_config[limit]:
            errors.append("ERROR: At most {} distinct {} are supported, found {}.".format(
                test_config[limit], what, found))

    def at_least(limit, found, what):
        if found < test_config[limit]:
            errors.append("ERROR: At least {} distinct {} are required, found {}.".format(
                test_config[limit], what, found))

    if SEGMENTS in tables:
        num_segments = tables[SEGMENTS][SEGMENT_COLUMN].nunique()
        at_most("max_segments", num_segments, "segments")
        at_least("min_segments", num_segments, "segments")
    elif not SEGMENTS_OPTIONAL:
        errors.append("ERROR: Require Segment data.")
    if MATCHING not in tables:
        errors.append("ERROR: Require Matching data.")
    if DEMOGRAPHICS in tables:
        at_most("max_age_values", tables[DEMOGRAPHICS][AGE_COLUMN].nunique(), "age values")
        at_most("max_gender_values", tables[DEMOGRAPHICS][GENDER_COLUMN].nunique(), "gender values")
    if num_embeddings is not None:
        at_most("max_embeddings", num_embeddings, "embeddings")
        at_least("min_embeddings", num_embeddings, "embeddings")
    return errors


def share(count, divisor):
    # Without users there is nothing to divide: the share is 0.
    return count / divisor if divisor else 0.0


def rounded(value):
    # Adding 0.0 turns a rounded -0.0 into 0.0.
    return round(float(value), ROUND_DIGITS) + 0.0


def bucket_shares(rows_per_user, divisor):
    """Share of users per number of rows; bucket 0 takes the rest of 1, and
    every bucket between 0 and the largest is present."""
    users_per_bucket = {}
    for rows in rows_per_user:
        users_per_bucket[rows] = users_per_bucket.get(rows, 0) + 1
    shares = {rows: share(users, divisor) for rows, users in sorted(users_per_bucket.items())}
    shares[0] = 1 - sum(shares.values())
    for rows in range(1, max(shares) + 1):
        shares.setdefault(rows, 0.0)
    return dict(sorted(shares.items()))


def segments_per_user_distribution(segments, matching, num_users):
    user_rows = segments[USER_ID_COLUMN].dropna()
    first = bucket_shares(user_rows.value_counts().tolist(), num_users)
    matchable = matching[USER_ID_COLUMN].dropna()
    if DEDUPLICATE_MATCHABLE_USERS:
        matchable = matchable.drop_duplicates()
    matchable_rows = user_rows[user_rows.isin(set(matchable))]
    second = bucket_shares(matchable_rows.value_counts().tolist(), len(matchable))
    return {str(rows): [rounded(value), rounded(second.get(rows, 0.0))] for rows, value in first.items()}


def share_of_users_per_segment_distribution(segments, num_users):
    counts = segments[SEGMENT_COLUMN].dropna().value_counts()
    ordered = sorted(counts.items(), key=lambda item: (-item[1], item[0]))
    return {segment: rounded(share(count, num_users)) for segment, count in ordered}


def pair_shares(frame, divisor, na_for_missing):
    """Share of rows per (age, gender) pair; ("n/a", "n/a") takes the rest of 1.
    Without na_for_missing, rows with an empty age or gender are not counted,
    so their share ends in ("n/a", "n/a")."""
    pairs = frame[[AGE_COLUMN, GENDER_COLUMN]]
    pairs = pairs.fillna(NA) if na_for_missing else pairs.dropna()
    counts = {}
    for pair in zip(pairs[AGE_COLUMN], pairs[GENDER_COLUMN]):
        counts[pair] = counts.get(pair, 0) + 1
    counts.pop((NA, NA), None)
    shares = {pair: share(count, divisor) for pair, count in sorted(counts.items())}
    shares[(NA, NA)] = 1 - sum(shares.values())
    return shares


def demographics_distribution(demographics, matching, num_users):
    first = pair_shares(demographics, num_users, na_for_missing=True)
    matchable = unique_users(matching)
    # The matchable users' count takes the pairs as they stand: an empty age
    # or gender is not read as "n/a" there. Reports of these versions keep
    # that rule; data labs that apply "n/a" in both counts say so with the
    # feature "FIXED_DEMOGRAPHICS_NA_BUG".
    second = pair_shares(demographics[demographics[USER_ID_COLUMN].isin(matchable)], len(matchable),
                         na_for_missing=False)
    return {
        "{}{}{}".format(age, SERIALIZATION_SEP, gender): [rounded(value), rounded(second.get((age, gender), 0.0))]
        for (age, gender), value in first.items()
    }


def compute_statistics(table_paths, test_config):
    tables, num_embeddings = load_tables(table_paths)
    user_sets = {table: unique_users(frame) for table, frame in tables.items()}
    original_counts = user_counts(user_sets)
    considered = set()
    for table in considered_tables():
        if table in user_sets:
            considered = user_sets[table]
            break
    del user_sets
    gc.collect()

    tables = {table: frame[frame[USER_ID_COLUMN].isin(considered)] for table, frame in tables.items()}
    filtered_counts = user_counts({table: unique_users(frame) for table, frame in tables.items()})
    errors = check_limits(tables, num_embeddings, test_config)

    segments_per_user = None
    share_per_segment = None
    demographics = None
    if not errors:
        num_users = len(considered)
        if SEGMENTS in tables:
            segments_per_user = segments_per_user_distribution(tables[SEGMENTS], tables[MATCHING], num_users)
            share_per_segment = share_of_users_per_segment_distribution(tables[SEGMENTS], num_users)
        if DEMOGRAPHICS in tables:
            demographics = demographics_distribution(tables[DEMOGRAPHICS], tables[MATCHING], num_users)
    return {
        "errors": errors,
        "original_number_of_unique_users": original_counts,
        "filtered_number_of_unique_users": filtered_counts,
        "segments_per_user_distributions": segments_per_user or None,
        "share_of_users_per_segment_distribution": share_per_segment or None,
        "demographics_distributions": demographics or None,
    }


def table_paths_of(config):
    def present(member):
        return config.get(member) is not None

    if SEGMENTS_OPTIONAL:
        paths = {MATCHING: config["dataset_users"]["path"]}
        if present("dataset_segments"):
            paths[SEGMENTS] = config["dataset_segments"]["path"]
    else:
        paths = {SEGMENTS: config["dataset_segments"]["path"], MATCHING: config["dataset_users"]["path"]}
    if present("dataset_embeddings"):
        paths[EMBEDDINGS] = config["dataset_embeddings"]["path"]
    if present("dataset_demographics"):
        paths[DEMOGRAPHICS] = config["dataset_demographics"]["path"]
    return paths


def main():
    if not os.path.exists(CONFIG_PATH):
        raise FileNotFoundError("No data lab config provided")
    with open(CONFIG_PATH, "r", encoding="utf-8") as f:
        config = json.load(f)
    report = compute_statistics(table_paths_of(config), statistics_config)
    with open(RESULT_PATH, "w", encoding="utf-8") as f:
        f.write(json.dumps(report))


if __name__ == "__main__":
    main()
