"""Corrections that this copy of the package makes against earlier copies."""

# The matchable users' demographics count takes an empty age or gender as "n/a",
# as the count over all considered users does.
FIXED_DEMOGRAPHICS_NA_BUG = True
