#!/usr/bin/env python3
"""Packs the Python support package archives and embeds them into a C++ source.

Usage: pack_archives.py SUPPORT_DIR OUTPUT.cpp

Every file SUPPORT_DIR/archives/<name>.manifest describes one archive <name>:
one member per line, its path inside the archive, blanks, and its source file
relative to SUPPORT_DIR. Blank lines and lines starting with "#" are ignored.

    # comment
    pv_media_dcr/__init__.py    pv_media_dcr/__init__.data_lab_v3.py

The archive is a gzip-compressed tar file that is the same on every build and
every machine: regular files only, sorted by member path, each with mtime 0,
owner and group 0 named "root", mode 0644; the gzip header has mtime 0 and no
file name, and the compression level is fixed. Members that are absolute, hold
"..", "." or empty components, or whose source is a link or not a regular
file, are refused, as are two members of one path or a member below another.

The output is rewritten only when its content changes.
"""
import gzip
import io
import os
import re
import stat
import sys
import tarfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from embed_templates import embedded_source, write_if_changed  # noqa: E402

MANIFEST_DIR = "archives"
MANIFEST_SUFFIX = ".manifest"
# Archive names become C++ string literals and file names.
ARCHIVE_NAME = re.compile(r"[a-z][a-z0-9_]*\Z")
COMPRESS_LEVEL = 9
FILE_MODE = 0o644
OWNER_NAME = "root"


class ManifestError(Exception):
    """A manifest that does not describe a well-formed archive."""


def _check_relative(path, what, where):
    if not path or path.startswith("/") or "\\" in path or "\0" in path:
        raise ManifestError(f"{where}: {what} '{path}' is not a relative path")
    for part in path.split("/"):
        if part in ("", ".", ".."):
            raise ManifestError(f"{where}: {what} '{path}' has an empty, '.' or '..' component")


def read_manifest(path):
    """The (member path, source path) pairs of a manifest, in its order."""
    with open(path, "r", encoding="utf-8") as f:
        lines = f.read().splitlines()
    entries = []
    for number, line in enumerate(lines, start=1):
        text = line.strip()
        if not text or text.startswith("#"):
            continue
        where = f"{path}:{number}"
        fields = text.split()
        if len(fields) != 2:
            raise ManifestError(f"{where}: expected a member path and a source path")
        member, source = fields
        _check_relative(member, "member", where)
        _check_relative(source, "source", where)
        entries.append((member, source))
    if not entries:
        raise ManifestError(f"{path}: the archive has no members")
    members = sorted(member for member, _ in entries)
    for first, second in zip(members, members[1:]):
        if first == second:
            raise ManifestError(f"{path}: member '{first}' is listed twice")
        if second.startswith(first + "/"):
            raise ManifestError(f"{path}: member '{second}' lies below the file '{first}'")
    return entries


def _read_source(support_dir, source, where):
    """The bytes of a regular file inside support_dir, reached without links."""
    current = support_dir
    for part in source.split("/"):
        current = os.path.join(current, part)
        try:
            mode = os.lstat(current).st_mode
        except FileNotFoundError:
            raise ManifestError(f"{where}: source '{source}' does not exist") from None
        if stat.S_ISLNK(mode):
            raise ManifestError(f"{where}: source '{source}' goes through a link")
    if not stat.S_ISREG(mode):
        raise ManifestError(f"{where}: source '{source}' is not a regular file")
    with open(current, "rb") as f:
        return f.read()


def tar_bytes(files):
    """An uncompressed tar of (member path, bytes) pairs, in member order."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for member, data in sorted(files):
            info = tarfile.TarInfo(member)
            info.type = tarfile.REGTYPE
            info.size = len(data)
            info.mtime = 0
            info.mode = FILE_MODE
            info.uid = info.gid = 0
            info.uname = info.gname = OWNER_NAME
            tar.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


def gzip_bytes(data):
    """gzip with header mtime 0 and no file name, at a fixed level."""
    buffer = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=buffer, compresslevel=COMPRESS_LEVEL,
                       mtime=0) as f:
        f.write(data)
    return buffer.getvalue()


def pack(support_dir, manifest_path):
    """The archive bytes that a manifest describes."""
    files = [
        (member, _read_source(support_dir, source, f"{manifest_path}: member '{member}'"))
        for member, source in read_manifest(manifest_path)
    ]
    return gzip_bytes(tar_bytes(files))


def manifests(support_dir):
    """(archive name, manifest path) of every manifest, sorted by name."""
    folder = os.path.join(support_dir, MANIFEST_DIR)
    found = []
    for entry in sorted(os.listdir(folder)):
        if not entry.endswith(MANIFEST_SUFFIX):
            continue
        name = entry[: -len(MANIFEST_SUFFIX)]
        if not ARCHIVE_NAME.match(name):
            raise ManifestError(f"{entry}: archive names are lower-case letters, digits and '_'")
        found.append((name, os.path.join(folder, entry)))
    return found


def main(argv) -> int:
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    support_dir, out = argv
    try:
        entries = [(name, pack(support_dir, path)) for name, path in manifests(support_dir)]
    except ManifestError as e:
        sys.stderr.write(f"pack_archives: {e}\n")
        return 1
    text = embedded_source(entries, "support/archive.h", "tamric::support::detail",
                           "scripts/pack_archives.py")
    write_if_changed(out, text.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
