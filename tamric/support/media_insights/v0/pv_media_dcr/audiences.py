"""Audiences the advertiser may activate, their user lists and the publisher's download.

An activation file ("activated_audiences.json", written by the advertiser)
is {"advertiser_manifest_hash": text or null, "activated_audiences": [{
"audience_type", "activation_type": "retarget" | "lookalike", "reach"
(lookalike only, percent of the candidates), "is_published"}]}.
"""
import json
import os
import re
import shutil
from dataclasses import dataclass

import numpy as np

from . import model, store
from .errors import MediaDcrError
from .overlap import overlap_statistics

AVAILABLE_AUDIENCES = "available_audiences.json"
ACTIVATED_AUDIENCE_USERS = "activated_audience_users.json"
RETARGET = "retarget"
LOOKALIKE = "lookalike"
# The reaches, in percent of a type's lookalike candidates, offered for activation.
REACH_LEVELS = (5, 10, 15, 20, 25, 30)
USERS_FILE = re.compile(r"users_[0-9]{3,}\.csv")


def compute_available_audiences(scored_users_dir, overlap_path, enable_lookalike, enable_retargeting, output_dir):
    """Writes output_dir/available_audiences.json: {"available_audiences": [...]}.

    Each entry has "audience_type", "activation_type" and "type" (the same
    value: "retarget" or "lookalike"), "reach" (null for retargeting) and
    "size". Retargeting offers every audience type whose overlap reached the
    minimum, with its published overlap size; lookalike offers every scored
    type at each of REACH_LEVELS. Entries are ordered by type, retargeting
    first, then by reach.
    """
    entries = []
    if enable_retargeting and overlap_path is not None:
        with store.open_existing(overlap_path, "overlap") as db:
            for row in overlap_statistics(db):
                if row["above_minimum"]:
                    entries.append(_entry(row["audience_type"], RETARGET, None, row["overlap_size"]))
    if enable_lookalike and scored_users_dir is not None:
        with store.open_existing(os.path.join(scored_users_dir, model.SCORES_DB), "scores") as db:
            for audience_type, candidates in db.execute(
                "SELECT audience_type, num_candidates FROM audience_types ORDER BY audience_type"
            ):
                for reach in REACH_LEVELS:
                    entries.append(_entry(audience_type, LOOKALIKE, reach, model.audience_size(reach, candidates)))
    order = {RETARGET: 0, LOOKALIKE: 1}
    entries.sort(key=lambda e: (e["audience_type"], order[e["activation_type"]], e["reach"] or 0))
    os.makedirs(output_dir, exist_ok=True)
    with open(os.path.join(output_dir, AVAILABLE_AUDIENCES), "w", encoding="utf-8") as f:
        json.dump({"available_audiences": entries}, f)


def _entry(audience_type, activation_type, reach, size):
    return {"audience_type": audience_type, "activation_type": activation_type, "type": activation_type,
            "reach": reach, "size": size}


def read_activated_audiences(path):
    """The entries of an activation file; an absent or empty file activates nothing."""
    if path is None or not os.path.isfile(path) or os.path.getsize(path) == 0:
        return []
    try:
        with open(path, "r", encoding="utf-8") as f:
            data = json.load(f)
    except (ValueError, RecursionError):
        raise MediaDcrError.from_safe("The activated audiences are not valid JSON") from None
    entries = data.get("activated_audiences", []) if isinstance(data, dict) else None
    if not isinstance(entries, list) or not all(isinstance(e, dict) for e in entries):
        raise MediaDcrError.from_safe('"activated_audiences" must be a list of objects')
    for entry in entries:
        if not isinstance(entry.get("audience_type"), str) or entry.get("activation_type") not in (RETARGET, LOOKALIKE):
            raise MediaDcrError.from_safe(
                'Every activated audience needs an "audience_type" text and an "activation_type" of retarget or lookalike'
            )
        if entry["activation_type"] == LOOKALIKE:
            _check_reach(entry.get("reach"))
    return entries


def _check_reach(reach):
    if isinstance(reach, bool) or not isinstance(reach, (int, float)) or not 0 < reach <= 100:
        raise MediaDcrError.from_safe("The reach of a lookalike audience must be a number above 0 and at most 100")


def _same_reach(a, b):
    # The request carries the reach as a 32-bit float: compare at that precision.
    return a is not None and b is not None and np.float32(a) == np.float32(b)


def create_activated_audiences(output_dir, scored_users_dir, activated_audiences_path):
    """Writes the user list of every activated lookalike audience.

    For each distinct (audience_type, reach) pair activated for lookalike, in
    the order of the activation file, the best-scored candidates of the type
    go to output_dir/users_NNN.csv (one user id per line, NNN counting from
    001). output_dir/activated_audience_users.json lists them:
    {"activated_audiences": [{"audience_type", "reach", "users_file"}]}.
    Types that were not scored get no list.
    """
    entries = read_activated_audiences(activated_audiences_path)
    os.makedirs(output_dir, exist_ok=True)
    written = []
    with store.open_existing(os.path.join(scored_users_dir, model.SCORES_DB), "scores") as db:
        candidates = dict(db.execute("SELECT audience_type, num_candidates FROM audience_types"))
        for entry in entries:
            audience_type, reach = entry["audience_type"], entry.get("reach")
            if entry["activation_type"] != LOOKALIKE or audience_type not in candidates:
                continue
            if any(w["audience_type"] == audience_type and _same_reach(w["reach"], reach) for w in written):
                continue
            name = model.write_lookalike_users(db, output_dir, len(written) + 1, audience_type, reach,
                                               candidates[audience_type])
            written.append({"audience_type": audience_type, "reach": reach, "users_file": name})
    with open(os.path.join(output_dir, ACTIVATED_AUDIENCE_USERS), "w", encoding="utf-8") as f:
        json.dump({"activated_audiences": written}, f)


@dataclass(frozen=True)
class RequestedAudience:
    """The audience whose users the publisher asks for."""

    audience_type: str
    activation_type: str
    reach: object = None

    def __post_init__(self):
        if not isinstance(self.audience_type, str) or not isinstance(self.activation_type, str):
            raise MediaDcrError.from_safe('The requested audience needs the texts "audience_type" and "activation_type"')
        if self.reach is not None and (isinstance(self.reach, bool) or not isinstance(self.reach, (int, float))):
            raise MediaDcrError.from_safe('The "reach" of the requested audience must be a number or null')


def get_activated_audience(requested_audience, activated_audiences_path, lookalike_audiences_dir,
                           lookalike_audiences_config_path, overlap_db_path, output_csv_path, output_dir):
    """Writes the user ids of the requested audience to output_csv_path, one per line.

    Only an audience that the activation file lists with "is_published" true
    is served (a lookalike audience also with the same reach); anything else
    fails with MediaDcrError. Retargeting users come from the overlap,
    lookalike users from the list that create_activated_audiences wrote.
    """
    request = requested_audience
    published = [
        e for e in read_activated_audiences(activated_audiences_path)
        if e.get("is_published") is True
        and e["audience_type"] == request.audience_type
        and e["activation_type"] == request.activation_type
        and (request.activation_type != LOOKALIKE or _same_reach(e.get("reach"), request.reach))
    ]
    if not published:
        raise MediaDcrError.from_safe("The requested audience has not been published by the advertiser")
    os.makedirs(output_dir, exist_ok=True)
    if request.activation_type == RETARGET:
        if overlap_db_path is None or not os.path.isfile(overlap_db_path):
            raise MediaDcrError.from_safe("Retargeting is not enabled in this data room")
        with store.open_existing(overlap_db_path, "overlap") as db:
            users = [row[0] for row in db.execute(
                "SELECT user_id FROM overlap WHERE audience_type = ? ORDER BY user_id", (request.audience_type,)
            )]
        if not users:
            raise MediaDcrError.from_safe("The requested audience is not available")
        store.write_lines(output_csv_path, users)
        return
    if lookalike_audiences_config_path is None or not os.path.isfile(lookalike_audiences_config_path):
        raise MediaDcrError.from_safe("Lookalike audiences are not enabled in this data room")
    with open(lookalike_audiences_config_path, "r", encoding="utf-8") as f:
        lists = json.load(f).get("activated_audiences", [])
    for entry in lists:
        if entry.get("audience_type") == request.audience_type and _same_reach(entry.get("reach"), request.reach):
            name = entry.get("users_file")
            # The list names a file of its own directory, never another path.
            if not isinstance(name, str) or not USERS_FILE.fullmatch(name):
                raise MediaDcrError.from_safe("The lookalike audience list is damaged")
            shutil.copyfile(os.path.join(lookalike_audiences_dir, name), output_csv_path)
            return
    raise MediaDcrError.from_safe("The requested audience is not available")
