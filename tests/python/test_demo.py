"""What a newcomer reads first must stay true: `make demo` runs the example
program over examples/, the README's "Using the module" snippet runs as
written from the top of a clone, its error examples raise what it says, and
the function table of docs/module.md matches the module."""
import inspect
import os
import re
import subprocess
import sys

import _tamric_py

SOURCE_DIR = os.environ.get("TAMRIC_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD_DIR = os.environ.get("TAMRIC_BUILD_DIR", os.path.join(SOURCE_DIR, "build", "release"))
EXAMPLES = os.path.join(SOURCE_DIR, "examples")


def read_source(*path):
    with open(os.path.join(SOURCE_DIR, *path), encoding="utf-8") as f:
        return f.read()


def test_demo_runs_every_example():
    env = dict(os.environ, PYTHONPATH=os.path.join(BUILD_DIR, "python"))
    done = subprocess.run(
        [sys.executable, os.path.join(EXAMPLES, "demo.py"), EXAMPLES, os.path.join(BUILD_DIR, "tools")],
        cwd=SOURCE_DIR, env=env, capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, done.stderr
    examples = sorted(name for name in os.listdir(EXAMPLES) if name.endswith(".json"))
    assert len(examples) > 0
    for example in examples:
        assert f"{example}:" in done.stdout or f"{example}, compiled with" in done.stdout, example
    data_science = [name for name in examples if not name.startswith("create_media_insights")]
    assert done.stdout.count("  verified:") == len(data_science)
    assert "compiled twice: the same bytes" in done.stdout


def test_demo_refuses_an_example_it_does_not_know(tmp_path):
    for name in ("static_room_v5.json", "commit_v4.json"):
        os.symlink(os.path.join(EXAMPLES, name), tmp_path / name)
    env = dict(os.environ, PYTHONPATH=os.path.join(BUILD_DIR, "python"))
    done = subprocess.run([sys.executable, os.path.join(EXAMPLES, "demo.py"), str(tmp_path)],
                          env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode != 0
    assert "commit_v4.json has no interactive_room_v4.json" in done.stderr


def readme_section(heading):
    text = read_source("README.md")
    start = text.index(f"\n## {heading}\n")
    end = text.find("\n## ", start + 1)
    return text[start:end if end >= 0 else len(text)]


def fenced_blocks(text):
    return re.findall(r"^```(\w*)\n(.*?)^```$", text, re.M | re.S)


# Feeds the snippet line by line to an interactive console, as a paste into
# `python3` would, and stops at the first error.
PASTE_INTO_CONSOLE = """
import code, sys
class Console(code.InteractiveConsole):
    def showtraceback(self):
        super().showtraceback()
        sys.exit(1)
    def showsyntaxerror(self, filename=None):
        super().showsyntaxerror(filename)
        sys.exit(1)
console = Console()
for line in sys.stdin.read().splitlines():
    console.push(line)
if console.push(""):
    sys.exit("the snippet ends inside a statement")
"""


def test_readme_snippet_runs_as_written_from_the_top_of_a_clone(tmp_path):
    blocks = fenced_blocks(readme_section("Using the module"))
    assert [language for language, _ in blocks[:2]] == ["python", ""]
    snippet, printed = blocks[0][1], blocks[1][1]
    # The snippet names the release tree; another tree (the sanitizer's) gets
    # a clone-shaped folder whose build/release/python is its module folder.
    top = SOURCE_DIR
    if os.path.realpath(BUILD_DIR) != os.path.realpath(os.path.join(SOURCE_DIR, "build", "release")):
        top = tmp_path
        os.makedirs(tmp_path / "build" / "release")
        os.symlink(os.path.join(BUILD_DIR, "python"), tmp_path / "build" / "release" / "python")
        os.symlink(EXAMPLES, tmp_path / "examples")
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    done = subprocess.run([sys.executable, "-c", PASTE_INTO_CONSOLE], input=snippet, cwd=top, env=env,
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout == printed


def test_readme_error_examples_raise_what_it_says():
    section = " ".join(readme_section("Using the module").split())
    examples = re.findall(r"`(_tamric_py\.\w+\([^`]*\))` raises `(\w+): ([^`]*)`", section)
    assert {kind for _, kind, _ in examples} == {"OSError", "TypeError"}
    for call, kind, message in examples:
        try:
            eval(call, {"_tamric_py": _tamric_py})
        except BaseException as error:
            assert (type(error).__name__, str(error)) == (kind, message), call
        else:
            raise AssertionError(f"{call} raised nothing")


def test_the_function_table_lists_every_function_with_its_arguments():
    listed = re.findall(r"^\| `(\w+)\(([^)]*)\)`", read_source("docs", "module.md"), re.M)
    functions = [name for name in _tamric_py.__all__ if inspect.isbuiltin(getattr(_tamric_py, name))]
    assert sorted(name for name, _ in listed) == sorted(functions)
    for name, arguments in listed:
        assert str(inspect.signature(getattr(_tamric_py, name))) == f"({arguments})", name
