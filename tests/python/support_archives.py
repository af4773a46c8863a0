"""The embedded support package archives, for tests that unpack or import them.

`archive_bytes(name)` are the bytes rooms carry (read from the library by the
tool `support_archive`); `extract(name, folder)` unpacks them;
`imported(name, folder)` unpacks and imports the package for the time of a
`with` block, so that tests of two archives holding one package name can run
in one process.
"""
import contextlib
import functools
import importlib
import io
import os
import subprocess
import sys
import tarfile

SOURCE_DIR = os.environ.get(
    "TAMRIC_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD_DIR = os.environ.get("TAMRIC_BUILD_DIR", os.path.join(SOURCE_DIR, "build", "release"))
TOOL = os.path.join(BUILD_DIR, "tools", "support_archive")
SUPPORT_DIR = os.path.join(SOURCE_DIR, "tamric", "support")
MANIFEST_DIR = os.path.join(SUPPORT_DIR, "archives")


@functools.lru_cache(maxsize=None)
def archive_bytes(name):
    return subprocess.run([TOOL, name], capture_output=True, check=True).stdout


def archive_names():
    return sorted(e[: -len(".manifest")] for e in os.listdir(MANIFEST_DIR) if e.endswith(".manifest"))


def extract(name, folder):
    with tarfile.open(fileobj=io.BytesIO(archive_bytes(name)), mode="r:gz") as archive:
        archive.extractall(folder)


@contextlib.contextmanager
def imported(name, folder, package="pv_media_dcr", top=""):
    """The package `package` of the archive `name`, unpacked into `folder` and
    imported from `folder`/`top`; forgotten again afterwards."""
    extract(name, folder)
    path = os.path.join(str(folder), top)

    def loaded():
        return [m for m in sys.modules if m == package or m.startswith(package + ".")]

    # Another test's copy of the package (another source tree of the same
    # name) steps aside for the time of the block.
    others = {module: sys.modules.pop(module) for module in loaded()}
    sys.path.insert(0, path)
    try:
        yield importlib.import_module(package)
    finally:
        sys.path.remove(path)
        for module in loaded():
            del sys.modules[module]
        sys.modules.update(others)
