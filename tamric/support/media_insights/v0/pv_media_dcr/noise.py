"""Noise added to the counts that leave the clean room.

Counts are published as the true count plus Laplace noise of scale NOISE_SCALE,
rounded to an integer and never below 0. A size that several nodes publish
(the overlap of an audience) is drawn once, by the node that computes it, and
the others reuse the stored value rather than drawing again.

The generator takes fresh operating system entropy. Tests fix it through
set_noise_seed, or through the environment variable PV_MEDIA_DCR_NOISE_SEED,
which only the enclave's operator can set.
"""
import os

import numpy as np

NOISE_SCALE = 5.0
SEED_VARIABLE = "PV_MEDIA_DCR_NOISE_SEED"

_seed = None


def set_noise_seed(seed):
    """Fixes the seed of every generator made afterwards (None: fresh entropy)."""
    global _seed
    _seed = seed


def generator():
    """A new random generator, seeded by set_noise_seed, the environment or the system."""
    seed = _seed
    if seed is None and os.environ.get(SEED_VARIABLE, "") != "":
        seed = int(os.environ[SEED_VARIABLE])
    return np.random.default_rng(seed)


def noisy_count(count, rng, add_noise=True):
    """count with Laplace noise, rounded and at least 0; count itself without noise."""
    if not add_noise:
        return int(count)
    return max(0, int(round(count + rng.laplace(0.0, NOISE_SCALE))))
