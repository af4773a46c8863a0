"""Stand-in for parvel_util.spark: Spark is not on test machines.

`spark_session` records how it was called (as one JSON line appended to the
file named by PARVEL_SPARK_STUB_LOG, when set). Then it fails, so that a test
can see which path a script took and with which settings; or, when
PARVEL_SPARK_STUB_SESSION is "1", it yields a `StandInSparkSession` for
scripts that hand the session on without using Spark itself.
"""
import contextlib
import json
import os


class SparkUnavailable(RuntimeError):
    """Raised by every session of this stand-in unless a session is asked for."""


class StandInSparkSession:
    """Holds the arguments of its session; offers nothing of Spark."""

    def __init__(self, working_dir, name, input_files, config):
        self.working_dir = working_dir
        self.name = name
        self.input_files = input_files
        self.config = config


@contextlib.contextmanager
def spark_session(working_dir, name=None, input_files=None, config=None):
    log_path = os.environ.get("PARVEL_SPARK_STUB_LOG")
    if log_path:
        call = {"working_dir": working_dir, "name": name}
        if input_files is not None:
            call["input_files"] = list(input_files)
        if config is not None:
            call["config"] = [list(pair) for pair in config]
        with open(log_path, "a") as f:
            f.write(json.dumps(call) + "\n")
    if os.environ.get("PARVEL_SPARK_STUB_SESSION") != "1":
        raise SparkUnavailable("Spark is not available in tests")
    yield StandInSparkSession(working_dir, name, input_files, config)
