"""The advertiser's activation file and the audience a user list request names.

"activated_audiences.json": {"advertiser_manifest_hash": text or null,
"activated_audiences": [{"audience_type", "activation_type": "retarget" |
"lookalike" | "exclusion_targeting", "reach" (lookalike only, percent of the
candidates), "is_published"}]}.
"""
import json
import os
import re
from dataclasses import dataclass

import numpy as np

from .computations import ACTIVATION_TYPES, LOOKALIKE
from .error import MediaDcrError

ACTIVATED_AUDIENCE_USERS = "activated_audience_users.json"
# The user lists are named by number, never after an audience type.
USERS_FILE = re.compile(r"users_[0-9]{3,}\.csv")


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
        if not isinstance(entry.get("audience_type"), str) or entry.get("activation_type") not in ACTIVATION_TYPES:
            raise MediaDcrError.from_safe(
                'Every activated audience needs an "audience_type" text and an "activation_type" of '
                + ", ".join(ACTIVATION_TYPES))
        if entry["activation_type"] == LOOKALIKE:
            check_reach(entry.get("reach"))
    return entries


def check_reach(reach):
    if isinstance(reach, bool) or not isinstance(reach, (int, float)) or not 0 < reach <= 100:
        raise MediaDcrError.from_safe("The reach of a lookalike audience must be a number above 0 and at most 100")


def same_reach(a, b):
    # The request carries the reach as a 32-bit float: compare at that precision.
    return a is not None and b is not None and np.float32(a) == np.float32(b)


@dataclass(frozen=True)
class RequestedAudience:
    """The audience whose users a participant asks for; its three members only."""

    audience_type: str
    activation_type: str
    reach: object = None

    def __post_init__(self):
        if not isinstance(self.audience_type, str) or not isinstance(self.activation_type, str):
            raise MediaDcrError.from_safe('The requested audience needs the texts "audience_type" and "activation_type"')
        if self.reach is not None and (isinstance(self.reach, bool) or not isinstance(self.reach, (int, float))):
            raise MediaDcrError.from_safe('The "reach" of the requested audience must be a number or null')


def listed(request, activated_audiences_path, require_is_published):
    """Whether the activation file lists the requested audience (published, when required).

    A lookalike audience must be listed with the same reach.
    """
    return any(
        (e.get("is_published") is True or not require_is_published)
        and e["audience_type"] == request.audience_type
        and e["activation_type"] == request.activation_type
        and (request.activation_type != LOOKALIKE or same_reach(e.get("reach"), request.reach))
        for e in read_activated_audiences(activated_audiences_path))


def lookalike_entries(entries, scored_types):
    """The distinct (audience_type, reach) pairs to list, in the file's order; unscored types have none."""
    pairs = []
    for entry in entries:
        audience_type, reach = entry["audience_type"], entry.get("reach")
        if entry["activation_type"] != LOOKALIKE or audience_type not in scored_types:
            continue
        if any(t == audience_type and same_reach(r, reach) for t, r in pairs):
            continue
        pairs.append((audience_type, reach))
    return pairs
