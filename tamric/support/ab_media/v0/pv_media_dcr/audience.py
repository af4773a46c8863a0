"""The audience definitions that requests carry, and the stored audiences.json.

A requested audience file ("generate_audience.json", "lal_audience.json") is
{"target_ref": id, "audiences": [audience, ...]}. An audience is an object
with "kind" ("advertiser", "lookalike" or "rulebased"), "id" and the members
of its kind; "mutable" holds the name and the status ("ready", "published",
"published_as_intermediate") in the stored audiences.json.

Every value of a definition is data: ids, attribute names and filter values
are compared and looked up, never turned into code, queries or paths.
"""
import json
import os

from .error import MediaDcrError

ALL_PUBLISHER_USERS = "ALL_PUBLISHER_USERS"
KINDS = ("advertiser", "lookalike", "rulebased")
PUBLISHED_STATUSES = ("published", "published_as_intermediate")
FILTER_OPERATORS = ("contains_any_of", "contains_none_of", "contains_all_of", "empty", "not_empty")
BOOLEAN_OPERATORS = ("and", "or")
COMBINE_OPERATORS = ("intersect", "union", "diff")


def _is_text(value):
    return isinstance(value, str)


def _check_filters(filters, audience_id):
    if filters is None:
        return
    bad = MediaDcrError.from_safe(f"Audience with id '{audience_id}' has malformed filters")
    if not isinstance(filters, dict) or filters.get("boolean_op") not in BOOLEAN_OPERATORS:
        raise bad
    entries = filters.get("filters")
    if not isinstance(entries, list):
        raise bad
    for entry in entries:
        if (not isinstance(entry, dict) or entry.get("operator") not in FILTER_OPERATORS
                or not _is_text(entry.get("attribute"))):
            raise bad
        values = entry.get("values")
        if values is not None and (not isinstance(values, list) or not all(_is_text(v) for v in values)):
            raise bad


def check_audience(audience):
    """Checks the shape of one definition; raises MediaDcrError when it is malformed."""
    if not isinstance(audience, dict) or not _is_text(audience.get("id")):
        raise MediaDcrError.from_safe("Every audience needs a text id")
    audience_id = audience["id"]
    kind = audience.get("kind")
    if kind not in KINDS:
        raise MediaDcrError.from_safe(f"Audience with id '{audience_id}' has an unknown kind")
    if kind == "advertiser":
        if not _is_text(audience.get("audience_type")):
            raise MediaDcrError.from_safe(f"Audience with id '{audience_id}' needs an audience_type")
        return
    if not _is_text(audience.get("source_ref")):
        raise MediaDcrError.from_safe(f"Audience with id '{audience_id}' needs a source_ref")
    if kind == "lookalike":
        reach = audience.get("reach")
        if isinstance(reach, bool) or not isinstance(reach, int) or not 0 <= reach <= 100:
            raise MediaDcrError.from_safe(f"Audience with id '{audience_id}' needs a reach from 0 to 100")
        if audience.get("exclude_seed_audience") not in (None, True, False):
            raise MediaDcrError.from_safe(f"Audience with id '{audience_id}' has a malformed exclude_seed_audience")
        return
    _check_filters(audience.get("filters"), audience_id)
    combine = audience.get("combine")
    if combine is None:
        return
    if not isinstance(combine, list):
        raise MediaDcrError.from_safe(f"Audience with id '{audience_id}' has a malformed combine list")
    for entry in combine:
        if (not isinstance(entry, dict) or entry.get("operator") not in COMBINE_OPERATORS
                or not _is_text(entry.get("source_ref"))):
            raise MediaDcrError.from_safe(f"Audience with id '{audience_id}' has a malformed combine list")
        _check_filters(entry.get("filters"), audience_id)


class RequestedAudience:
    """The audience a computation is asked for, with the definitions it needs.

    target_ref: the id of the requested audience; audiences: id -> definition
    (a later definition of an id replaces an earlier one); target: the
    requested audience's definition.
    """

    def __init__(self, target_ref, audiences):
        self.target_ref = target_ref
        self.audiences = {}
        for audience in audiences:
            check_audience(audience)
            self.audiences[audience["id"]] = audience
        if target_ref not in self.audiences:
            raise MediaDcrError.from_safe(f"Audience with id '{target_ref}' not found")
        self.target = self.audiences[target_ref]

    @property
    def is_target_audience_rule_based(self):
        return self.target["kind"] == "rulebased"

    @property
    def is_target_audience_advertiser(self):
        return self.target["kind"] == "advertiser"

    @property
    def is_target_audience_lookalike(self):
        return self.target["kind"] == "lookalike"

    def get(self, audience_id):
        """The definition of `audience_id`; raises MediaDcrError when the payload lacks it."""
        if audience_id not in self.audiences:
            raise MediaDcrError.from_safe(f"Audience with id '{audience_id}' not found")
        return self.audiences[audience_id]


def load_requested_audience(path):
    """Reads a requested audience file into a `RequestedAudience`.

    Raises MediaDcrError when the file is not JSON of that form, when a
    definition is malformed or when the target is not among the definitions.
    """
    try:
        with open(path, "r", encoding="utf-8") as f:
            document = json.load(f)
    except (OSError, ValueError):
        raise MediaDcrError.from_safe("The requested audience could not be read") from None
    if (not isinstance(document, dict) or not _is_text(document.get("target_ref"))
            or not isinstance(document.get("audiences"), list)):
        raise MediaDcrError.from_safe("The requested audience must hold a target_ref and a list of audiences")
    return RequestedAudience(document["target_ref"], document["audiences"])


# Members that describe an audience without deciding its users.
_DESCRIPTIVE_MEMBERS = ("mutable", "audience_size")


def _canonical(value):
    """A definition without its descriptive members and without members that hold no value."""
    if isinstance(value, dict):
        return {k: _canonical(v) for k, v in value.items() if v is not None and k not in _DESCRIPTIVE_MEMBERS}
    if isinstance(value, list):
        return [_canonical(v) for v in value]
    return value


def load_stored_audiences(audiences_json_path):
    """The audiences of the stored audiences.json by id; empty when there is no file."""
    if not os.path.exists(audiences_json_path) or os.path.getsize(audiences_json_path) == 0:
        return {}
    try:
        with open(audiences_json_path, "r", encoding="utf-8") as f:
            document = json.load(f)
    except ValueError:
        raise MediaDcrError.from_safe("The stored audiences.json is not valid JSON") from None
    entries = document.get("audiences", []) if isinstance(document, dict) else None
    if not isinstance(entries, list):
        raise MediaDcrError.from_safe("The stored audiences.json must hold a list of audiences")
    return {e["id"]: e for e in entries if isinstance(e, dict) and _is_text(e.get("id"))}


def is_published(entry):
    """Whether a stored audience is published; an entry without status is not."""
    mutable = entry.get("mutable")
    return isinstance(mutable, dict) and mutable.get("status") in PUBLISHED_STATUSES


def check_published(requested_audience, audiences_json_path):
    """Refuses a requested audience that the advertiser has not published.

    The target must be stored with a published status, and every definition
    that the request carries must equal the stored definition of its id
    ("mutable" and "audience_size" aside), so that a request cannot pass a published id with
    definitions of its own making.
    """
    stored = load_stored_audiences(audiences_json_path)
    target = requested_audience.target_ref
    if target not in stored or not is_published(stored[target]):
        raise MediaDcrError.from_safe(f"Audience with id '{target}' is not published")
    for audience_id, audience in requested_audience.audiences.items():
        if audience_id not in stored or _canonical(stored[audience_id]) != _canonical(audience):
            raise MediaDcrError.from_safe(
                f"Audience with id '{audience_id}' differs from the published definition")
