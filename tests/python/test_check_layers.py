"""scripts/check-layers on small trees made beside the real one: it passes a
downward include and fails, naming file, line and layers, on an upward one
and on one family including another."""
import os
import pathlib
import shutil
import subprocess
import sys

import pytest

SOURCE = pathlib.Path(os.environ.get("TAMRIC_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
SCRIPT = SOURCE / "scripts" / "check-layers"


def make_tree(root, files):
    (root / "tamric").mkdir(parents=True)
    shutil.copy(SOURCE / "tamric" / "layers.txt", root / "tamric" / "layers.txt")
    for path, text in files.items():
        full = root / path
        full.parent.mkdir(parents=True, exist_ok=True)
        full.write_text(text)


def run(root):
    return subprocess.run([sys.executable, str(SCRIPT), str(root)], capture_output=True, text=True)


HEADERS = {
    "tamric/src/error.h": "#pragma once\n",
    "tamric/src/validation/v2/graph.h": '#pragma once\n#include "error.h"\n',
    "tamric/src/data_science/node.h": '#pragma once\n#include "validation/v2/graph.h"\n',
    "tamric/src/media_common/nodes.h": '#pragma once\n#include "data_science/node.h"\n',
    "tamric/src/data_lab/v0/compile.h": '#pragma once\n#include "media_common/nodes.h"\n',
    "tamric/src/ab_media/v0/compile.h": '#pragma once\n#include <string>\n#include "media_common/nodes.h"\n',
    "tests/cpp/ab_media/compile_test.cpp": '#include "ab_media/v0/compile.h"\n#include "data_lab/v0/compile.h"\n',
}


@pytest.mark.parametrize("files, expected", [
    ({}, None),
    ({"tamric/src/validation/v2/frame.cpp": '#include "validation/v2/graph.h"\n\n#include "data_science/node.h"\n'},
     'tamric/src/validation/v2/frame.cpp:3: includes "data_science/node.h": '
     'layer validation includes the higher layer data_science'),
    ({"tamric/src/ab_media/v0/compile.cpp": '#include "ab_media/v0/compile.h"\n#include "data_lab/v0/compile.h"\n'},
     'tamric/src/ab_media/v0/compile.cpp:2: includes "data_lab/v0/compile.h": tamric/src/ab_media and '
     'tamric/src/data_lab are apart in layer families; move what they share down'),
    # A relative include is resolved from the including file's folder.
    ({"tamric/src/codec/hex.cpp": '#include "../proto/wire.h"\n', "tamric/src/proto/wire.h": "#pragma once\n"},
     'tamric/src/codec/hex.cpp:1: includes "../proto/wire.h": layer base includes the higher layer proto'),
], ids=["downward", "validation_into_data_science", "family_into_family", "relative"])
def test_check_layers_on_small_trees(tmp_path, files, expected):
    make_tree(tmp_path, {**HEADERS, **files})
    result = run(tmp_path)
    if expected is None:
        assert result.returncode == 0, result.stdout + result.stderr
        assert result.stdout == ""
    else:
        assert result.returncode == 1
        assert result.stdout.splitlines() == [expected]


def test_check_layers_passes_on_the_tree():
    result = run(SOURCE)
    assert result.returncode == 0, result.stdout
