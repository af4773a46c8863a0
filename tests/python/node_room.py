"""Runs the node scripts of a media room as real processes on a small room.

Each node gets its own folder holding input/ (its mounts: links to the outputs
of earlier nodes and to the leaves), output/ and tmp/. The fixed enclave roots
"/input", "/output" and "/tmp" of the script are rewritten to those folders.
"""
import json
import os
import re
import shutil
from pathlib import Path

import script_process

STUBS = Path(__file__).resolve().parent / "stubs"
PYTHON = "/usr/bin/python3"
# Guards against a hang only; no test depends on how fast anything runs.
HANG_GUARD_SECONDS = 300
ROOTS = re.compile(r'"(/input|/output|/tmp)\b')


def own(name):
    """The mount of a node or leaf under its own name."""
    return (name, name)


class NodeRoom:
    """The files of one room: leaves and every node's output.

    nodes maps a node name to (script file in scripts, mounted as, mounts in
    order), each mount a pair (path below /input, leaf or node name).
    """

    def __init__(self, root, scripts, nodes, environment=None):
        self.root = root
        self.scripts = scripts
        self.nodes = nodes
        self.environment = environment or {}
        self.sources = {}
        (root / "leaves").mkdir(parents=True)

    def script_text(self, script):
        """The script as the room carries it."""
        return (self.scripts / script).read_text()

    def leaf(self, name, text):
        path = self.root / "leaves" / name
        path.write_text(text)
        self.sources[name] = path
        return path

    def table(self, name, rows):
        return self.leaf(name, "".join(",".join(row) + "\n" for row in rows))

    def output(self, node):
        return self.root / "nodes" / node / "output"

    def input(self, node):
        return self.root / "nodes" / node / "input"

    def env(self):
        env = dict(os.environ)
        env.pop("LD_PRELOAD", None)
        env["PYTHONPATH"] = str(STUBS)
        env["PYTHONDONTWRITEBYTECODE"] = "1"
        env.update(self.environment)
        return env

    def run(self, node, check=True):
        script, mounted_as, mounts = self.nodes[node]
        base = self.root / "nodes" / node
        if base.exists():
            shutil.rmtree(base)
        folders = {"/input": base / "input", "/output": base / "output", "/tmp": base / "tmp"}
        for folder in folders.values():
            folder.mkdir(parents=True)
        # One pass: a rewritten root may itself lie below /tmp.
        text = ROOTS.sub(lambda m: f'"{folders[m.group(1)]}', self.script_text(script))
        inputs = folders["/input"]
        (inputs / mounted_as).write_text(text)
        for path, source in mounts:
            target = self.sources.get(source) or self.output(source)
            if target.exists():
                (inputs / path).symlink_to(target)
        done = script_process.run([PYTHON, str(inputs / mounted_as)], cwd=base, env=self.env(),
                                  capture_output=True, text=True, timeout=HANG_GUARD_SECONDS)
        if check:
            assert done.returncode == 0, f"{node} failed:\n{done.stderr}"
        return done

    def fails(self, node, message):
        done = self.run(node, check=False)
        assert (done.returncode, done.stderr) == (1, f"MediaDcrError: {message}\n")

    def json(self, node, name):
        return json.loads((self.output(node) / name).read_text())

    def lines(self, node, name):
        return (self.output(node) / name).read_text().splitlines()

    def outputs(self, node):
        return sorted(p.name for p in self.output(node).iterdir())
