"""Audience user lists and their downloads."""
import os

import pandas as pd

from . import tables
from .audience import check_published
from .data_attributes import UserAttributes
from .error import MediaDcrError
from .helper import OVERLAP_SCHEMA, USERS_SCHEMA, present, read_json, write_json
from .lookalike_audience_statistics import load_scored_users, select_lookalike_users
from .segmentation import AudienceEvaluator


def create_audience_user_list(requested_audience, overlap_path, demographics_path, segments_path,
                              relevant_users_path, output_dir, temp_dir, ss, scored_users_dir=None):
    """Computes the publisher users of the requested audience.

    Advertiser audiences are the overlap users of their audience type;
    "ALL_PUBLISHER_USERS" is the relevant users; a rule-based audience keeps
    the users of its source that pass its filters, then applies each
    "combine" entry (intersect, union, diff with the entry's filtered
    audience) in order. Filters test the attributes "segment", "age" and
    "gender" of the ingested data sets (see `data_attributes`). Lookalike
    audiences need `scored_users_dir` (the scores of their seed, see
    `lookalike_audience_statistics.select_lookalike_users`).

    Writes `output_dir`/"users.parquet" (user_id, sorted) and
    "users.metadata.json" {"audience_id": the target, "audience_size",
    "num_relevant_users"}. Unknown audiences or attributes, reference cycles
    and lookalike audiences without scores raise MediaDcrError.
    """
    overlap = ss.read_table(overlap_path, OVERLAP_SCHEMA)
    relevant = set(ss.read_table(relevant_users_path, USERS_SCHEMA)["user_id"])
    attributes = UserAttributes(ss, segments_path, demographics_path)
    lookalike_users = None
    if present(scored_users_dir):
        scored, metadata = load_scored_users(scored_users_dir)
        lookalike_users = lambda audience, _evaluator: select_lookalike_users(audience, scored, metadata)  # noqa: E731
    evaluator = AudienceEvaluator(requested_audience, overlap, relevant, attributes, lookalike_users)
    users = sorted(evaluator.users(requested_audience.target_ref))
    tables.write_table(pd.DataFrame({"user_id": pd.Series(users, dtype=object)}),
                       os.path.join(output_dir, "users.parquet"))
    metadata = {"audience_id": requested_audience.target_ref, "audience_size": len(users),
                "num_relevant_users": len(relevant)}
    write_json(os.path.join(output_dir, "users.metadata.json"), metadata)
    return users


def read_user_list_metadata(metadata_path, requested_audience):
    """The metadata of a user list; MediaDcrError unless it is the requested audience's."""
    if not os.path.exists(metadata_path):
        raise MediaDcrError.from_safe("The audience user list has not been computed")
    metadata = read_json(metadata_path)
    if metadata.get("audience_id") != requested_audience.target_ref:
        raise MediaDcrError.from_safe("The audience user list was computed for another audience")
    return metadata


def get_activated_audience(requested_audience, audience_user_list_path, audiences_json_path, temp_dir, output_dir,
                           require_is_published, ss):
    """Hands out the user list of the requested audience.

    With `require_is_published` the audience must be published in the stored
    audiences.json and the request's definitions must equal the stored ones
    (`audience.check_published`). The list beside "users.metadata.json" must
    be the requested audience's.

    Writes `output_dir`/"audience_users.csv" (one user id per line, no header)
    and "activated_audience.json" {"audience_id", "num_users"}.
    """
    if require_is_published:
        check_published(requested_audience, audiences_json_path)
    read_user_list_metadata(os.path.join(os.path.dirname(audience_user_list_path), "users.metadata.json"),
                            requested_audience)
    users = ss.read_table(audience_user_list_path, USERS_SCHEMA)["user_id"]
    with open(os.path.join(output_dir, "audience_users.csv"), "w", encoding="utf-8") as f:
        f.writelines(f"{u}\n" for u in users)
    write_json(os.path.join(output_dir, "activated_audience.json"),
               {"audience_id": requested_audience.target_ref, "num_users": int(len(users))})
    return list(users)
