"""Lookalike audiences from scored users, and their sizes per reach."""
import os

import numpy as np

from . import rounding, tables
from .error import MediaDcrError
from .helper import SCORED_USERS_SCHEMA, read_json, write_json

REACHES = range(1, 101)


def lookalike_count(reach, num_candidates):
    """How many candidates a reach (a percentage, 0 to 100) selects (halves up)."""
    return int(np.floor(reach * num_candidates / 100.0 + 0.5))


def load_scored_users(scored_users_dir):
    """(scored users sorted best first, scoring metadata) of a scoring folder.

    Ties in the score are broken by user id, so a reach always selects the
    same users. Raises MediaDcrError when the folder holds no scores.
    """
    scored = tables.read_table_dir(scored_users_dir, SCORED_USERS_SCHEMA)
    if scored.empty:
        raise MediaDcrError.from_safe("No scored users are available for lookalike audiences")
    scored = scored.sort_values(["score", "user_id"], ascending=[False, True], kind="mergesort")
    metadata_path = os.path.join(scored_users_dir, "scoring.metadata.json")
    metadata = read_json(metadata_path) if os.path.exists(metadata_path) else {}
    return scored.reset_index(drop=True), metadata


def select_lookalike_users(audience, scored, metadata):
    """The users of a lookalike audience definition.

    The candidates are the scored users outside the seed; the reach selects
    the best-scored share of them. The seed users are added unless
    "exclude_seed_audience" is true. The definition's "source_ref" must be
    the audience the users were scored for.
    """
    seed_id = metadata.get("seed_audience_id")
    if seed_id is not None and audience["source_ref"] != seed_id:
        raise MediaDcrError.from_safe(
            f"Lookalike audience with id '{audience['id']}' is not modelled on the scored seed audience")
    candidates = scored.loc[~scored["is_seed"], "user_id"]
    users = set(candidates.iloc[:lookalike_count(audience["reach"], len(candidates))])
    if not audience.get("exclude_seed_audience"):
        users |= set(scored.loc[scored["is_seed"], "user_id"])
    return users


def get_lookalike_audience_statistics(scored_users_dir, output_dir):
    """Writes `output_dir`/"lookalike_audience_statistics.json" from a scoring folder.

    {"seed_audience_id", "model_type", "seed_size", "candidate_size",
    "reach_sizes": [{"reach": 1..100, "audience_size"}]}: every size rounded
    with `round_audience_size`; a reach's size counts the lookalike users
    without the seed.
    """
    scored, metadata = load_scored_users(scored_users_dir)
    candidates = int((~scored["is_seed"]).sum())
    result = {
        "seed_audience_id": metadata.get("seed_audience_id"),
        "model_type": metadata.get("model_type"),
        "seed_size": rounding.round_audience_size(int(scored["is_seed"].sum())),
        "candidate_size": rounding.round_audience_size(candidates),
        "reach_sizes": [{"reach": r, "audience_size": rounding.round_audience_size(lookalike_count(r, candidates))}
                        for r in REACHES],
    }
    write_json(os.path.join(output_dir, "lookalike_audience_statistics.json"), result)
    return result
