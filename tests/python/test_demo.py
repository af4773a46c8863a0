"""The README's `make demo` runs the example program over examples/: it must
keep working as the families grow."""
import os
import subprocess
import sys

SOURCE_DIR = os.environ.get("TAMRIC_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD_DIR = os.environ.get("TAMRIC_BUILD_DIR", os.path.join(SOURCE_DIR, "build", "release"))


def test_demo_runs_every_example():
    env = dict(os.environ, PYTHONPATH=os.path.join(BUILD_DIR, "python"))
    done = subprocess.run(
        [sys.executable, os.path.join(SOURCE_DIR, "examples", "demo.py"), os.path.join(SOURCE_DIR, "examples"),
         os.path.join(BUILD_DIR, "tools")],
        cwd=SOURCE_DIR, env=env, capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stderr
    for example in ("static_room_v5.json", "interactive_room_v4.json", "commit_v4.json", "static_room_v7.json",
                    "interactive_room_v6.json", "commit_v6.json", "interactive_room_v9.json", "commit_v9.json",
                    "static_room_v16.json", "interactive_room_v16.json", "commit_v16.json",
                    "create_media_insights_v0.json", "create_media_insights_v5.json"):
        assert example in done.stdout, example
