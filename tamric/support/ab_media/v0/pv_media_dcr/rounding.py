"""Rounding of the numbers that leave the enclave.

Counts are rounded to a multiple of a factor so that a single user's presence
cannot be read off a published number; shares and ratios to a fixed number of
decimals.
"""
import hashlib

import numpy as np

# Audience sizes (overlaps, user lists, estimates) are multiples of this.
AUDIENCE_ROUNDING = 100
# Per-segment counts of the insights are multiples of this.
SEGMENT_ROUNDING = 10
# Shares and ratios keep this many decimals.
ROUND_FLOATS_TO = 3
# Scale of the Laplace noise added to counts before rounding.
NOISE_SCALE = 2.0


def round_to_multiple(count, factor):
    """Rounds a count to the nearest multiple of `factor` (halves up)."""
    if factor <= 1:
        return int(round(count))
    return int(np.floor(count / factor + 0.5) * factor)


def round_audience_size(count):
    """Rounds an audience size to a multiple of AUDIENCE_ROUNDING."""
    return round_to_multiple(count, AUDIENCE_ROUNDING)


def round_float(value, digits=ROUND_FLOATS_TO):
    """Rounds a share or ratio; NaN and infinities become None."""
    if value is None or not np.isfinite(value):
        return None
    return round(float(value), digits)


def noisy_count(count, *key):
    """`count` plus Laplace noise, never below 0, as an integer.

    The noise is drawn from a generator seeded by `key` (texts naming what is
    counted), so repeating a computation gives the same number: a user cannot
    average the noise away by asking again.
    """
    digest = hashlib.sha256("\x1f".join(("pv_media_dcr",) + tuple(str(k) for k in key)).encode()).digest()
    rng = np.random.default_rng(int.from_bytes(digest[:8], "big"))
    return max(0, int(round(count + rng.laplace(0.0, NOISE_SCALE))))
