"""Runs the node scripts of an AB media room as real processes, in node order.

Each node gets its own /input folder holding its mounts (links to the
outputs of earlier nodes, the leaves, the package archive and config.json)
and its own /output; the fixed enclave paths of each script are rewritten to
those folders. Every `pv.spark_session` call of a run is recorded with its
input files (as enclave paths), so that tests can see what a node declared.
"""
import json
import os
import shutil

import script_process  # on the path that ab_media_room sets
from ab_media_room import STUBS, tables

PYTHON = "/usr/bin/python3"
# Guards against a hang only; no test depends on how fast anything runs.
HANG_GUARD_SECONDS = 300

ALL_FEATURES = ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES",
                "ENABLE_INSIGHTS", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_MODEL_PERFORMANCE_EVALUATION"]

PACKAGE_IMPORT = "import pv_media_dcr as pv\n"
# Put after the package import of a script run here: records each session's input files.
SPARK_RECORDER = """import json as _recorder_json
_open_spark_session = pv.spark_session
def _recorded_spark_session(**settings):
    with open({log!r}, "a") as _log:
        _log.write(_recorder_json.dumps(settings.get("input_files")) + "\\n")
    return _open_spark_session(**settings)
pv.spark_session = _recorded_spark_session
"""


def config_text(remarketing=True, rule_based=True, hide_sizes=False):
    return json.dumps({
        "modelEvaluation": {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["ROC_CURVE", "JACCARD"]},
        "enableDebugMode": False, "enableRemarketing": remarketing, "enableInsights": True,
        "enableLookalikeAudiences": True, "enableHideAbsoluteAudienceSizes": hide_sizes,
        "enableRuleBasedAudiences": rule_based}, separators=(",", ":"))


def run_env():
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    env["PYTHONPATH"] = str(STUBS)
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    env[tables.TABLE_FORMAT_VARIABLE] = "csv"
    return env


class ScriptRoom:
    """The leaves of one room and every node's output.

    table: the script table module of the room's version (its `assemble` and
    `mounts`); archive: the package archive the room carries. `sources` maps
    a mounted node to the leaf file or folder that stands for it; any other
    node's output is that node's last run.
    """

    def __init__(self, root, table, archive):
        self.root = root
        self.table = table
        self.leaves = root / "leaves"
        self.leaves.mkdir(parents=True, exist_ok=True)
        (self.leaves / "pv_media_dcr.tar.gz").write_bytes(archive)
        self.sources = {"pv_media_dcr": self.leaves / "pv_media_dcr.tar.gz"}
        self.leaf("config.json", config_text())

    def leaf(self, name, text):
        """Sets a leaf or parameter node's content; None removes it."""
        path = self.leaves / name
        if text is None:
            path.unlink(missing_ok=True)
            self.sources.pop(name, None)
        else:
            path.write_text(text)
            self.sources[name] = path

    def output(self, node):
        return self.root / "nodes" / node / "output"

    def run(self, node, check=True, features=ALL_FEATURES):
        base = self.root / "nodes" / node
        if base.exists():
            shutil.rmtree(base)
        folders = {name: base / name for name in ("input", "output", "scratch", "tmp")}
        for folder in folders.values():
            folder.mkdir(parents=True)
        text = self.table.assemble(node)
        for old, new in (('"/input', f'"{folders["input"]}'), ('"/output', f'"{folders["output"]}'),
                         ('"/scratch"', f'"{folders["scratch"]}"'), ('"/tmp/pv-media-dcr"', f'"{folders["tmp"]}"')):
            text = text.replace(old, new)
        text = text.replace(PACKAGE_IMPORT, PACKAGE_IMPORT + SPARK_RECORDER.format(log=str(base / "spark.jsonl")), 1)
        (script, _), *rest = self.table.mounts(node, features)
        (folders["input"] / script).write_text(text)
        for path, source in rest:
            target = self.sources.get(source) or self.output(source)
            if target.exists():
                (folders["input"] / path).symlink_to(target)
        done = script_process.run([PYTHON, str(folders["input"] / script)], cwd=base, env=run_env(),
                                  capture_output=True, text=True, timeout=HANG_GUARD_SECONDS)
        if check:
            assert done.returncode == 0, f"{node} failed:\n{done.stderr}"
        return done

    def fails(self, node, message):
        done = self.run(node, check=False)
        assert (done.returncode, done.stderr) == (1, f"MediaDcrError: {message}\n")

    def spark_inputs(self, node):
        """The input files of each Spark session of the node's last run, as enclave paths (None for a
        session opened without naming files)."""
        base = self.root / "nodes" / node
        log = base / "spark.jsonl"
        if not log.exists():
            return []
        prefix = str(base / "input")
        sessions = [json.loads(line) for line in log.read_text().splitlines()]
        return [None if files is None else [path.replace(prefix, "/input", 1) for path in files]
                for files in sessions]

    def json(self, node, name):
        return json.loads((self.output(node) / name).read_text())
