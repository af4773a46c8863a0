"""Small file helpers shared by the nodes."""
import json
import os

# Column schemas of the tables that the nodes exchange.
MATCHING_SCHEMA = {"user_id": "string", "matching_id": "string"}
SEGMENTS_SCHEMA = {"user_id": "string", "segment": "string"}
DEMOGRAPHICS_SCHEMA = {"user_id": "string", "age": "string", "gender": "string"}
AUDIENCES_SCHEMA = {"matching_id": "string", "audience_type": "string"}
USERS_SCHEMA = {"user_id": "string"}
OVERLAP_SCHEMA = {"user_id": "string", "audience_type": "string"}
SCORED_USERS_SCHEMA = {"user_id": "string", "score": "float", "is_seed": "bool"}


def write_json(path, value):
    """Writes a JSON document (compact, keys in the given order)."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, separators=(",", ":"))


def read_json(path):
    """Reads a JSON document."""
    with open(path, "r", encoding="utf-8") as f:
        return json.load(f)


def present(path):
    """Whether an optional input was given and exists."""
    return path is not None and os.path.exists(path)


def embeddings_schema(columns):
    """The schema of an embeddings table with the given columns."""
    schema = {"user_id": "string", "scope": "string"}
    schema.update({c: "float" for c in columns if c not in schema})
    return schema
