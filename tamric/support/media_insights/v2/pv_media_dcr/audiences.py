"""Audiences the advertiser may activate, their user lists and their download.

The v0 module (carried as audience_lists) reads the activation files and
writes the available audiences and the lookalike lists; this one serves a
requested audience's users either to the publisher, who gets only what the
advertiser published, or to the advertiser, who may download any audience of
its own view, published or not. Neither ever gets more than the room
computed: retargeting users only of types whose overlap reached the minimum
(overlap.db keeps no others) and lookalike users only from the lists that
create_activated_audiences wrote.
"""
import json
import os
import shutil

from . import store
from .audience_lists import (  # noqa: F401  (the package exports them from here)
    LOOKALIKE,
    RETARGET,
    USERS_FILE,
    RequestedAudience,
    _same_reach,
    compute_available_audiences,
    create_activated_audiences,
    read_activated_audiences,
)
from .errors import MediaDcrError


def get_activated_audience(requested_audience, activated_audiences_path, lookalike_audiences_dir,
                           lookalike_audiences_config_path, overlap_db_path, output_csv_path, output_dir,
                           require_is_published):
    """Writes the user ids of the requested audience to output_csv_path, one per line.

    The activation file must list the audience (a lookalike audience with the
    same reach), with "is_published" true when require_is_published; anything
    else fails with MediaDcrError. Retargeting users come from the overlap,
    lookalike users from the list that create_activated_audiences wrote.
    """
    request = requested_audience
    listed = [
        e for e in read_activated_audiences(activated_audiences_path)
        if (e.get("is_published") is True or not require_is_published)
        and e["audience_type"] == request.audience_type
        and e["activation_type"] == request.activation_type
        and (request.activation_type != LOOKALIKE or _same_reach(e.get("reach"), request.reach))
    ]
    if not listed:
        if require_is_published:
            raise MediaDcrError.from_safe("The requested audience has not been published by the advertiser")
        raise MediaDcrError.from_safe("The requested audience is not among the advertiser's audiences")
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
