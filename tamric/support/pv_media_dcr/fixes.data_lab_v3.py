"""Corrections that this copy of the package makes against earlier copies."""

# The matchable users' demographics count takes an empty age or gender as "n/a".
# Not in this copy: such rows are left out of that count, so their share ends in
# the ("n/a", "n/a") bucket, as the pandas statistics programs of older data
# labs have it.
FIXED_DEMOGRAPHICS_NA_BUG = False

# A seed audience is scored when it reaches the overlap minimum. Not in this
# copy: its size is its number of overlap rows, so a user matched through two
# matching ids counts twice.
FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG = False
