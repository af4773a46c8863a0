"""The session that the package's scripts open around their work.

`spark_session()` is a context manager, as a Spark session is in the
enclave's runtime. The package computes with pandas, so the session only
holds the input files it was told about; further keyword settings are
accepted and ignored (they would size a cluster that this package does not
start).
"""
import contextlib


class Session:
    """What the package's functions receive as the session."""

    def __init__(self, input_files):
        self.input_files = list(input_files or [])


@contextlib.contextmanager
def spark_session(input_files=None, **_settings):
    yield Session(input_files)
