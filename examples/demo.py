"""Compiles the example rooms through _tamric_py and verifies the results.

Usage: demo.py EXAMPLES_DIR [TOOLS_DIR]

TOOLS_DIR holds the build's text_form program; without it the text forms
are left out.
"""

import os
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


def main():
    examples = sys.argv[1]
    tools = sys.argv[2] if len(sys.argv) > 2 else None
    compile_room(examples, tools, "static_room_v5.json")
    print()
    room = compile_room(examples, tools, "interactive_room_v4.json")
    print()
    compile_commit(examples, tools, room, "commit_v4.json")
    print()
    compile_room(examples, tools, "static_room_v7.json")
    print()
    room = compile_room(examples, tools, "interactive_room_v6.json")
    print()
    compile_commit(examples, tools, room, "commit_v6.json")
    print()
    room = compile_room(examples, tools, "interactive_room_v9.json")
    print()
    compile_commit(examples, tools, room, "commit_v9.json")
    print()
    compile_room(examples, tools, "static_room_v16.json")
    print()
    room = compile_room(examples, tools, "interactive_room_v16.json")
    print()
    compile_commit(examples, tools, room, "commit_v16.json")
    print()
    create_media_insights_room(examples, tools, "create_media_insights_v0.json")
    print()
    create_media_insights_room(examples, tools, "create_media_insights_v5.json")


if __name__ == "__main__":
    main()
