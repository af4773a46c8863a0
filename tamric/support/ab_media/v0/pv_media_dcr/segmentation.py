"""Evaluation of audience definitions to sets of publisher user ids."""
from .audience import ALL_PUBLISHER_USERS
from .error import MediaDcrError


def apply_filter(users, entry, attributes):
    """The users of `users` (a set) that pass one filter."""
    rows = attributes.rows(entry["attribute"])
    values = set(entry.get("values") or [])
    operator = entry["operator"]
    having_any = set(rows["user_id"])
    if operator == "empty":
        return users - having_any
    if operator == "not_empty":
        return users & having_any
    matched = rows[rows["value"].isin(values)]
    if operator == "contains_any_of":
        return users & set(matched["user_id"])
    if operator == "contains_none_of":
        return users - set(matched["user_id"])
    # contains_all_of: every listed value; an empty list asks for nothing.
    if not values:
        return set(users)
    per_user = matched.drop_duplicates().groupby("user_id")["value"].nunique()
    return users & set(per_user[per_user == len(values)].index)


def apply_filters(users, filters, attributes):
    """The users that pass an AudienceFilters record (None: all of them)."""
    if filters is None or not filters["filters"]:
        return set(users)
    results = [apply_filter(users, entry, attributes) for entry in filters["filters"]]
    if filters["boolean_op"] == "and":
        return set.intersection(*results)
    return set.union(*results)


class AudienceEvaluator:
    """Computes the users of audiences of one requested audience payload.

    overlap: the overlap rows (user_id, audience_type); relevant_users: the
    set standing for ALL_PUBLISHER_USERS; attributes: `UserAttributes`;
    lookalike_users: a function from a lookalike definition to its users, or
    None where lookalike audiences cannot be computed.
    """

    def __init__(self, requested_audience, overlap, relevant_users, attributes, lookalike_users=None):
        self.requested = requested_audience
        self.overlap = overlap
        self.relevant_users = set(relevant_users)
        self.attributes = attributes
        self.lookalike_users = lookalike_users
        self.memo = {}
        self.in_progress = set()

    def users(self, audience_id):
        """The user set of an audience id (or of ALL_PUBLISHER_USERS)."""
        if audience_id == ALL_PUBLISHER_USERS:
            return set(self.relevant_users)
        if audience_id in self.memo:
            return self.memo[audience_id]
        if audience_id in self.in_progress:
            raise MediaDcrError.from_safe(f"Node with id '{audience_id}' cannot be referenced")
        self.in_progress.add(audience_id)
        audience = self.requested.get(audience_id)
        result = self._evaluate(audience)
        self.in_progress.discard(audience_id)
        self.memo[audience_id] = result
        return result

    def _evaluate(self, audience):
        kind = audience["kind"]
        if kind == "advertiser":
            rows = self.overlap[self.overlap["audience_type"] == audience["audience_type"]]
            return set(rows["user_id"])
        if kind == "lookalike":
            if self.lookalike_users is None:
                raise MediaDcrError.from_safe(
                    f"Lookalike audience with id '{audience['id']}' needs the lookalike user list")
            return self.lookalike_users(audience, self)
        users = apply_filters(self.users(audience["source_ref"]), audience.get("filters"), self.attributes)
        for entry in audience.get("combine") or []:
            other = apply_filters(self.users(entry["source_ref"]), entry.get("filters"), self.attributes)
            if entry["operator"] == "intersect":
                users = users & other
            elif entry["operator"] == "union":
                users = users | other
            else:
                users = users - other
        return users
