"""The publisher statistics report of a data lab.

The report (a dict, members in this order):
- "errors": the texts of the failed limit checks;
- "original_number_of_unique_users": per loaded table its number of distinct
  users, then "all", the size of their union;
- "filtered_number_of_unique_users": the same after every table was cut down
  to the considered users (those of the embeddings table when there is one,
  else of the segments table when there is one, else of the users table);
- "segments_per_user_distributions": number of segment rows per user (a
  decimal text, ascending) -> [share of the considered users, share of the
  matchable users (the distinct users of the users table)], or null;
- "share_of_users_per_segment_distribution": segment (by descending row
  count, then by name) -> share of the considered users, or null;
- "demographics_distributions": "<age>||<gender>" (ascending, the
  ("n/a", "n/a") bucket last) -> [share of the considered users, share of the
  distinct users of the users table], or null.
The distributions are computed only when every check passed. Shares are
rounded to 4 decimal digits; the bucket 0 of segments per user and the
("n/a", "n/a") bucket of demographics take what the other buckets leave of 1.
"""
from collections import Counter

from .. import fixes
from .tables import (
    AGE_COLUMN,
    DEMOGRAPHICS,
    EMBEDDINGS,
    GENDER_COLUMN,
    MATCHING,
    SEGMENT_COLUMN,
    SEGMENTS,
    USER_ID_COLUMN,
    load_table,
)

NA = "n/a"
ALL_USERS = "all"
SERIALIZATION_SEP = "||"
ROUND_DIGITS = 4

LIMITS = {
    "max_age_values": 20,
    "max_gender_values": 5,
    "max_segments": 2000,
    "min_segments": 10,
    "max_embeddings": 200,
    "min_embeddings": 10,
}


def load_tables(config):
    """The loaded tables in the order users ("matching"), segments,
    demographics, embeddings (those present), and the number of embedding
    columns (None without embeddings)."""
    paths = [(MATCHING, config.dataset_users), (SEGMENTS, config.dataset_segments),
             (DEMOGRAPHICS, config.dataset_demographics)]
    tables = {}
    for table, dataset in paths:
        if dataset is not None:
            tables[table], _ = load_table(table, dataset.path)
    num_embeddings = None
    if config.dataset_embeddings is not None:
        tables[EMBEDDINGS], count = load_table(EMBEDDINGS, config.dataset_embeddings.path)
        num_embeddings = count - 2
    return tables, num_embeddings


def _users(frame):
    return set(frame[USER_ID_COLUMN].dropna())


def _user_counts(tables):
    counts = {table: len(_users(frame)) for table, frame in tables.items()}
    counts[ALL_USERS] = len(set().union(*(_users(frame) for frame in tables.values())))
    return counts


def _considered_users(tables):
    for table in (EMBEDDINGS, SEGMENTS, MATCHING):
        if table in tables:
            return _users(tables[table])
    return set()


def check_limits(tables, num_embeddings, limits=LIMITS):
    """The texts of the failed checks, in check order."""
    errors = []

    def at_most(limit, found, what):
        if found > limits[limit]:
            errors.append(f"ERROR: At most {limits[limit]} distinct {what} are supported, found {found}.")

    def at_least(limit, found, what):
        if found < limits[limit]:
            errors.append(f"ERROR: At least {limits[limit]} distinct {what} are required, found {found}.")

    if SEGMENTS in tables:
        segments = tables[SEGMENTS][SEGMENT_COLUMN].nunique()
        at_most("max_segments", segments, "segments")
        at_least("min_segments", segments, "segments")
    if DEMOGRAPHICS in tables:
        at_most("max_age_values", tables[DEMOGRAPHICS][AGE_COLUMN].nunique(), "age values")
        at_most("max_gender_values", tables[DEMOGRAPHICS][GENDER_COLUMN].nunique(), "gender values")
    if num_embeddings is not None:
        at_most("max_embeddings", num_embeddings, "embeddings")
        at_least("min_embeddings", num_embeddings, "embeddings")
    return errors


def _rounded(share):
    # Adding 0.0 turns a rounded -0.0 into 0.0.
    return round(float(share), ROUND_DIGITS) + 0.0


def _bucket_shares(rows_per_user, divisor):
    """Share of users per number of rows; bucket 0 takes the rest of 1, and
    every bucket between 0 and the largest is present."""
    users_per_bucket = Counter(rows_per_user)
    shares = {rows: users / divisor for rows, users in sorted(users_per_bucket.items())}
    shares[0] = 1 - sum(shares.values())
    for rows in range(1, max(shares) + 1):
        shares.setdefault(rows, 0.0)
    return dict(sorted(shares.items()))


def segments_per_user(segments, matching, num_users, distinct_matchable_users):
    user_rows = segments[USER_ID_COLUMN].dropna()
    first = _bucket_shares(user_rows.value_counts().tolist(), num_users)
    matchable = matching[USER_ID_COLUMN]
    matchable_users = set(matchable.dropna())
    matchable_rows = user_rows[user_rows.isin(matchable_users)]
    # Unfixed, the share divides by the users table's rows as they stand, so a
    # user with two matching ids counts twice.
    divisor = len(matchable_users) if distinct_matchable_users else len(matchable)
    second = _bucket_shares(matchable_rows.value_counts().tolist(), divisor)
    return {str(rows): [_rounded(share), _rounded(second.get(rows, 0.0))] for rows, share in first.items()}


def share_of_users_per_segment(segments, num_users):
    counts = Counter(segments[SEGMENT_COLUMN].dropna())
    ordered = sorted(counts.items(), key=lambda item: (-item[1], item[0]))
    return {segment: _rounded(count / num_users) for segment, count in ordered}


def _pair_shares(frame, divisor, na_for_missing):
    """Share of rows per (age, gender) pair; ("n/a", "n/a") takes the rest of 1.

    Without `na_for_missing`, rows with an empty age or gender are left out
    of the pairs, so their share ends in the ("n/a", "n/a") bucket.
    """
    pairs = frame[[AGE_COLUMN, GENDER_COLUMN]]
    if na_for_missing:
        pairs = pairs.fillna(NA)
    else:
        pairs = pairs.dropna()
    counts = Counter(zip(pairs[AGE_COLUMN], pairs[GENDER_COLUMN]))
    counts.pop((NA, NA), None)
    shares = {pair: count / divisor for pair, count in sorted(counts.items())}
    shares[(NA, NA)] = 1 - sum(shares.values())
    return shares


def demographics_distribution(demographics, matching, num_users, na_for_missing_matchable):
    first = _pair_shares(demographics, num_users, na_for_missing=True)
    matchable = set(matching[USER_ID_COLUMN].dropna())
    second = _pair_shares(demographics[demographics[USER_ID_COLUMN].isin(matchable)], len(matchable),
                          na_for_missing=na_for_missing_matchable)
    return {
        f"{age}{SERIALIZATION_SEP}{gender}": [_rounded(share), _rounded(second.get((age, gender), 0.0))]
        for (age, gender), share in first.items()
    }


def _or_null(distribution):
    return distribution or None


def compute_report(config, na_for_missing_matchable_demographics=None, distinct_matchable_segment_users=None):
    """The statistics report of the tables `config` names (see the module
    text). The "n/a" rule of the matchable demographics count and the divisor
    of the matchable users' segment shares follow this copy's `fixes` unless
    given."""
    if na_for_missing_matchable_demographics is None:
        na_for_missing_matchable_demographics = fixes.FIXED_DEMOGRAPHICS_NA_BUG
    if distinct_matchable_segment_users is None:
        distinct_matchable_segment_users = fixes.FIXED_SEGMENTS_DIST_DEDUPE_BUG
    tables, num_embeddings = load_tables(config)
    original = _user_counts(tables)
    considered = _considered_users(tables)
    tables = {table: frame[frame[USER_ID_COLUMN].isin(considered)] for table, frame in tables.items()}
    filtered = _user_counts(tables)
    errors = check_limits(tables, num_embeddings)
    report = {
        "errors": errors,
        "original_number_of_unique_users": original,
        "filtered_number_of_unique_users": filtered,
        "segments_per_user_distributions": None,
        "share_of_users_per_segment_distribution": None,
        "demographics_distributions": None,
    }
    if errors:
        return report
    num_users = len(considered)
    if SEGMENTS in tables:
        report["segments_per_user_distributions"] = _or_null(
            segments_per_user(tables[SEGMENTS], tables[MATCHING], num_users, distinct_matchable_segment_users))
        report["share_of_users_per_segment_distribution"] = _or_null(
            share_of_users_per_segment(tables[SEGMENTS], num_users))
    if DEMOGRAPHICS in tables:
        report["demographics_distributions"] = _or_null(demographics_distribution(
            tables[DEMOGRAPHICS], tables[MATCHING], num_users, na_for_missing_matchable_demographics))
    return report
