"""Compiles every example in EXAMPLES_DIR through _tamric_py and verifies
the results: each data science room (with its commits), the commit file of
an interactive room against that room's context, then each media insights
creation request. Files are found by name (see examples_by_kind), so a new
example needs no change here.

Usage: demo.py EXAMPLES_DIR [TOOLS_DIR]

TOOLS_DIR holds the build's text_form program; without it the text forms
are left out.
"""

import os
import re
import subprocess
import sys

import _tamric_py as tamric

TEXT_FORM_LINES = 12


def read(examples, name):
    with open(os.path.join(examples, name), encoding="utf-8") as f:
        return f.read()


def show_text_form(tools, kind, message):
    program = os.path.join(tools, "text_form") if tools else None
    if not program or not os.path.exists(program):
        return
    text = subprocess.run([program, kind], input=message, capture_output=True, check=True).stdout
    lines = text.decode("utf-8").splitlines()
    print(f"  text form of the {kind.replace('_', ' ')}, first {TEXT_FORM_LINES} of {len(lines)} lines:")
    for line in lines[:TEXT_FORM_LINES]:
        print("    " + line)


def compile_room(examples, tools, name):
    print(f"{name}:")
    out = tamric.compile_data_science_data_room(read(examples, name))
    print(f"  data room: {len(out.data_room)} bytes")
    commits = out.commits
    print(f"  commits: {len(commits)}" + "".join(f"\n    {i + 1}: {len(c)} bytes" for i, c in enumerate(commits)))
    show_text_form(tools, "data_room", out.data_room)
    verified = tamric.verify_data_room(out.data_room, commits, out.high_level)
    assert verified.encode("utf-8") == out.high_level
    print("  verified: the data room and its commits match the description")
    return out


def compile_commit(examples, tools, room, name):
    print(f"{name}, compiled with the context of the interactive room:")
    before = room.commit_context
    commit = tamric.compile_data_science_commit(read(examples, name), before)
    print(f"  commit: {len(commit.commit)} bytes")
    show_text_form(tools, "commit", commit.commit)
    tamric.verify_configuration_commit(commit.commit, commit.high_level, before)
    print("  verified: the commit matches its description")


def create_media_insights_room(examples, tools, name):
    print(f"{name}:")
    room = tamric.create_media_insights_dcr_serialized(read(examples, name))
    print(f"  room description: {len(room)} characters")
    print("  features: " + ", ".join(tamric.get_media_insights_dcr_features_serialized(room)))
    data_room = tamric.compile_media_insights_dcr_serialized(room)
    print(f"  data room: {len(data_room)} bytes")
    assert tamric.compile_media_insights_dcr_serialized(room) == data_room
    print("  compiled twice: the same bytes")
    show_text_form(tools, "data_room", data_room)


# The example files, by kind; N is the format version.
ROOM = re.compile(r"(static|interactive)_room_v(\d+)\.json")
COMMIT = re.compile(r"commit_v(\d+)\.json")
MEDIA_INSIGHTS = re.compile(r"create_media_insights_v(\d+)\.json")


def examples_by_kind(examples):
    """The data science rooms in version order (static before interactive),
    each interactive one with its commit file; then the media insights
    creation requests in version order. A file of no known kind, or a commit
    without its interactive room, stops the demo."""
    rooms, commits, media_insights = [], {}, []
    for name in sorted(os.listdir(examples)):
        if not name.endswith(".json"):
            continue
        if match := ROOM.fullmatch(name):
            rooms.append((int(match[2]), match[1] == "interactive", name))
        elif match := COMMIT.fullmatch(name):
            commits[int(match[1])] = name
        elif match := MEDIA_INSIGHTS.fullmatch(name):
            media_insights.append((int(match[1]), name))
        else:
            sys.exit(f"demo: {name} is not an example kind this demo knows")
    interactive = {version for version, is_interactive, _ in rooms if is_interactive}
    for version, name in commits.items():
        if version not in interactive:
            sys.exit(f"demo: {name} has no interactive_room_v{version}.json")
    return ([(name, commits.get(version) if is_interactive else None) for version, is_interactive, name in sorted(rooms)],
            [name for _, name in sorted(media_insights)])


def main():
    examples = sys.argv[1]
    tools = sys.argv[2] if len(sys.argv) > 2 else None
    rooms, media_insights = examples_by_kind(examples)
    first = True

    def blank_line_between():
        nonlocal first
        if not first:
            print()
        first = False

    for room_name, commit_name in rooms:
        blank_line_between()
        room = compile_room(examples, tools, room_name)
        if commit_name:
            blank_line_between()
            compile_commit(examples, tools, room, commit_name)
    for name in media_insights:
        blank_line_between()
        create_media_insights_room(examples, tools, name)


if __name__ == "__main__":
    main()
