"""Helpers of the lookalike computations: reading earlier nodes' files and publishing counts."""
import json

from . import store
from .errors import MediaDcrError


def attach(db, schema, path, label):
    """Attaches the SQLite file that an earlier node wrote at path as schema (one of our own names).

    ATTACH would create a missing file; a missing input is an error instead.
    """
    with store.open_existing(path, label):
        pass
    db.execute(f"ATTACH DATABASE ? AS {schema}", (path,))


def round_down(count, step):
    """count rounded down to a multiple of step, so a published count never exceeds the true one.

    A step of None or 0 publishes the count as it is.
    """
    count = int(count)
    return count - count % step if step else count


def read_json(path, label):
    """The JSON document at path; a missing file or malformed text is a MediaDcrError."""
    try:
        with open(path, "r", encoding="utf-8") as f:
            return json.load(f)
    except OSError:
        raise MediaDcrError.from_safe(f"The {label} file is missing") from None
    except (ValueError, RecursionError):
        raise MediaDcrError.from_safe(f"The {label} file is not valid JSON") from None
