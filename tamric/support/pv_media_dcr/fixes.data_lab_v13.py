"""Corrections that this copy of the package makes against earlier copies."""

# The matchable users' demographics count takes an empty age or gender as "n/a",
# as the count over all considered users does.
FIXED_DEMOGRAPHICS_NA_BUG = True

# The matchable users' share of segments per user divides by the distinct
# users of the users table, not by its rows: a user with two matching ids
# counts once.
FIXED_SEGMENTS_DIST_DEDUPE_BUG = True

# A user with several matching ids counts as one user. Every count of this
# copy is one of distinct user ids, so the correction above already holds it.
FIXED_MULTIPLE_MATCHING_ID_BUG = True
