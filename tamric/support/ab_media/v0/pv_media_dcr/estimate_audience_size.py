"""Size estimates of requested audiences."""
import os

from . import rounding
from .activation import read_user_list_metadata
from .audience import check_published
from .helper import write_json


def estimate_audience_size(requested_audience, audience_user_list_metadata_path, audiences_json_path, output_dir,
                           require_is_published, hide_absolute_values):
    """Writes `output_dir`/"audience_size.json" for the requested audience.

    Reads the "users.metadata.json" of the audience's user list, which must
    be the requested audience's. With `require_is_published` the audience
    must be published (`audience.check_published`). Result: {"audience_id",
    "audience_size": rounded with `round_audience_size`, left out when
    `hide_absolute_values`, "audience_share": the share of the relevant
    users, rounded to ROUND_FLOATS_TO decimals}.
    """
    if require_is_published:
        check_published(requested_audience, audiences_json_path)
    metadata = read_user_list_metadata(audience_user_list_metadata_path, requested_audience)
    size, base = metadata["audience_size"], metadata.get("num_relevant_users") or 0
    result = {"audience_id": requested_audience.target_ref}
    if not hide_absolute_values:
        result["audience_size"] = rounding.round_audience_size(size)
    result["audience_share"] = rounding.round_float(size / base if base else 0.0)
    write_json(os.path.join(output_dir, "audience_size.json"), result)
    return result
