"""Corrections that this copy of the package makes against earlier copies."""

# The matchable users' demographics count takes an empty age or gender as "n/a",
# as the count over all considered users does.
FIXED_DEMOGRAPHICS_NA_BUG = True

# A seed audience is scored when it reaches the overlap minimum. Not in this
# copy: its size is its number of overlap rows, so a user matched through two
# matching ids counts twice.
FIXED_SEED_AUDIENCE_SIZE_FILTER_BUG = False
