"""The statistics configuration of a data lab ("datalab_config.json").

A JSON object with the members "dataset_users" (required), "dataset_segments",
"dataset_demographics" and "dataset_embeddings" (each may be null or left
out). Every data set is an object {"path": <file or directory of the table>},
read as a `Dataset` whose path is both its attribute and its item "path".
"""
import json
from dataclasses import dataclass
from typing import Optional


@dataclass(frozen=True)
class Dataset:
    """One validated table of the data lab."""

    path: str

    def __post_init__(self):
        if not isinstance(self.path, str):
            raise TypeError(f"A data set path is a text, not {self.path!r}")

    def __getitem__(self, member):
        # The statistics scripts of these rooms read a data set as the JSON
        # object it was written as: `config.dataset_users["path"]`.
        if member != "path":
            raise KeyError(member)
        return self.path


@dataclass(frozen=True)
class Config:
    dataset_users: Dataset
    dataset_segments: Optional[Dataset] = None
    dataset_demographics: Optional[Dataset] = None
    dataset_embeddings: Optional[Dataset] = None

    def __post_init__(self):
        if self.dataset_users is None:
            raise TypeError("The data lab configuration needs 'dataset_users'")

    @classmethod
    def load(cls, path):
        """Reads the file at `path`; its members become the keyword arguments,
        so an unknown or missing member fails as a call with that keyword."""
        with open(path, "r", encoding="utf-8") as f:
            members = json.load(f)
        if not isinstance(members, dict):
            raise TypeError("The data lab configuration is a JSON object")
        return cls(**{name: _dataset(name, value) for name, value in members.items()})


def _dataset(name, value):
    if value is None:
        return None
    if not isinstance(value, dict):
        raise TypeError(f"The data set '{name}' is an object with a 'path' member")
    return Dataset(**value)
