"""Scores, the lookalike audiences the advertiser activates and their sizes.

A reach is a percentage: a lookalike audience of reach r holds the best-scored
r percent of its type's candidates (the relevant publisher users outside the
type's overlap), rounded up. Any number above 0 and at most 100 is a reach;
compute_audience_sizes reports the whole percentages of REACH_LEVELS.

The activated audiences file ("activated_audiences.json", written by the
advertiser) is {"advertiser_manifest_hash": text or null,
"activated_audiences": [{"audience_type", "reach", "is_published"}]}.
"""
import json
import os
import re
import tempfile

from . import model, store, util
from .errors import MediaDcrError

ACTIVATED_AUDIENCE_USERS = "activated_audience_users.json"
AUDIENCE_SIZES = "audience_sizes.json"
REACH_LEVELS = tuple(range(1, 31))
# The user lists are named by a counter, never after an audience type.
USERS_FILE = re.compile(r"users_[0-9]{3,}\.csv")


def score_users(db_path, output_dir, relevant_users_path, segments_path, matching_db_path, embeddings_path,
                demographics_path, merged_db_path):
    """Scores every relevant user for every audience type with an overlap.

    The seed of a type is its overlap (merged_db_path, written by
    overlap.compute_overlap); the features are the segments and, when their
    paths are not None, the embeddings and demographics. Writes
    output_dir/scores.db with the tables audience_types (audience_type,
    num_seed_users, num_candidates) and scores (audience_type, rank, user_id,
    score): the candidates of each type, rank 1 the most similar. db_path is
    the working database (the caller removes it).
    """
    with tempfile.TemporaryDirectory() as training_dir:
        model.prepare_training_data(
            db_path=db_path,
            output_dir=training_dir,
            relevant_users_path=relevant_users_path,
            segments_file=segments_path,
            matching_db_path=matching_db_path,
            embeddings_file=embeddings_path,
            demographics_file=demographics_path,
            merged_db_path=merged_db_path,
        )
        model.score_users(output_dir=output_dir, training_data_dir_path=training_dir, model_evaluation_config=None)


def read_activated_audiences(path):
    """The entries of an activated audiences file; an absent or empty file activates nothing."""
    if not os.path.isfile(path) or os.path.getsize(path) == 0:
        return []
    data = util.read_json(path, "activated audiences")
    # A missing or null list activates nothing, as the views show it.
    entries = (data.get("activated_audiences") or []) if isinstance(data, dict) else None
    if not isinstance(entries, list) or not all(isinstance(e, dict) for e in entries):
        raise MediaDcrError.from_safe('"activated_audiences" must be a list of objects')
    for entry in entries:
        if not isinstance(entry.get("audience_type"), str):
            raise MediaDcrError.from_safe('Every activated audience needs an "audience_type" text')
        reach = entry.get("reach")
        if isinstance(reach, bool) or not isinstance(reach, (int, float)) or not 0 < reach <= 100:
            raise MediaDcrError.from_safe("The reach of an activated audience must be a number above 0 and at most 100")
    return entries


def _candidates(db):
    return dict(db.execute("SELECT audience_type, num_candidates FROM audience_types"))


def create_activated_audiences(output_dir, scored_users_dir, activated_audiences_path):
    """Writes the user list of every activated (audience type, reach) pair.

    For each distinct pair, in the order of the activated audiences file and
    whether published or not, the best-scored candidates of the type go to
    output_dir/users_NNN.csv (one user id per line, NNN counting from 001);
    a type that was not scored (no overlap) gets an empty list. Pairs are
    equal when type and reach are equal (10 and 10.0 are one pair).
    output_dir/activated_audience_users.json lists them:
    {"activated_audiences": [{"audience_type", "reach", "users_file"}]}.
    """
    pairs = {}
    for entry in read_activated_audiences(activated_audiences_path):
        pairs.setdefault((entry["audience_type"], entry["reach"]), None)
    os.makedirs(output_dir, exist_ok=True)
    written = []
    with store.open_existing(os.path.join(scored_users_dir, model.SCORES_DB), "scores") as db:
        candidates = _candidates(db)
        for audience_type, reach in pairs:
            name = model.write_lookalike_users(db, output_dir, len(written) + 1, audience_type, reach,
                                               candidates.get(audience_type, 0))
            written.append({"audience_type": audience_type, "reach": reach, "users_file": name})
    with open(os.path.join(output_dir, ACTIVATED_AUDIENCE_USERS), "w", encoding="utf-8") as f:
        json.dump({"activated_audiences": written}, f)


def compute_audience_sizes(scored_users_dir, output_dir):
    """Writes output_dir/audience_sizes.json: the size of each scored type's audience at every reach level.

    {"audience_sizes": [{"audience_type", "audience_sizes": [{"reach", "size"}]}]},
    types in order, reaches as in REACH_LEVELS.
    """
    with store.open_existing(os.path.join(scored_users_dir, model.SCORES_DB), "scores") as db:
        candidates = sorted(_candidates(db).items())
    sizes = [
        {
            "audience_type": audience_type,
            "audience_sizes": [{"reach": r, "size": model.audience_size(r, count)} for r in REACH_LEVELS],
        }
        for audience_type, count in candidates
    ]
    os.makedirs(output_dir, exist_ok=True)
    with open(os.path.join(output_dir, AUDIENCE_SIZES), "w", encoding="utf-8") as f:
        json.dump({"audience_sizes": sizes}, f)
