"""The session that every node opens around its work.

The nodes' scripts open `spark_session(input_files=...)` before calling the
package. The package does its work with pandas, so the session only records
the files the node declared and reads tables for the functions.
"""
import contextlib

from . import tables


class Session:
    """What a node's functions receive as `ss`."""

    def __init__(self, input_files):
        self.input_files = list(input_files or [])

    def read_table(self, path, schema):
        """Reads a table file (see `tables.read_table`)."""
        return tables.read_table(path, schema)


@contextlib.contextmanager
def spark_session(input_files=None, **_settings):
    """Yields a `Session` over `input_files` (paths or glob patterns).

    Further keyword settings are accepted and ignored: they size a cluster
    that this package does not start.
    """
    yield Session(input_files)
