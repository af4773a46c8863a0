"""The attributes by which rule-based audiences filter users.

"segment" comes from the segments data set (a user may have several);
"age" and "gender" from the demographics data set (one each at most).
"""
import os

from .error import MediaDcrError
from .helper import DEMOGRAPHICS_SCHEMA, SEGMENTS_SCHEMA, present, write_json

DEMOGRAPHIC_ATTRIBUTES = ("age", "gender")


class UserAttributes:
    """Per attribute, the (user_id, value) rows of the ingested data sets."""

    def __init__(self, ss, segments_path, demographics_path):
        self.values = {}
        if present(segments_path):
            segments = ss.read_table(segments_path, SEGMENTS_SCHEMA).dropna()
            self.values["segment"] = segments.rename(columns={"segment": "value"}).reset_index(drop=True)
        if present(demographics_path):
            demographics = ss.read_table(demographics_path, DEMOGRAPHICS_SCHEMA)
            for attribute in DEMOGRAPHIC_ATTRIBUTES:
                rows = demographics[["user_id", attribute]].dropna()
                self.values[attribute] = rows.rename(columns={attribute: "value"}).reset_index(drop=True)

    def rows(self, attribute):
        """The (user_id, value) rows of an attribute; MediaDcrError when the room has none."""
        if attribute not in self.values:
            raise MediaDcrError.from_safe(f"Attribute '{attribute}' is not available in this DCR")
        return self.values[attribute]


def get_data_attributes(ss, demographics_path, segments_path, output_dir):
    """Writes `output_dir`/"data_attributes.json": what rule-based filters can use.

    {"attributes": [{"attribute": name, "values": sorted distinct values}]}
    for "segment" when segments were ingested and "age" and "gender" when
    demographics were; paths that do not exist are skipped.
    """
    attributes = UserAttributes(ss, segments_path, demographics_path)
    result = {"attributes": [
        {"attribute": name, "values": sorted(set(attributes.values[name]["value"]))}
        for name in ("segment",) + DEMOGRAPHIC_ATTRIBUTES if name in attributes.values
    ]}
    write_json(os.path.join(output_dir, "data_attributes.json"), result)
    return result
