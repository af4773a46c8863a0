"""The support package archives, assembled from their member lists as the build packs them.

Each archive is a list of (member, source) pairs: the member's path inside the
archive and the source file, relative to the repository root, that it holds.
An archive packs the same bytes on every build: members sorted, directories
added, mtime 0, owner 0 (root), modes 0644 and 0755, and a gzip header
without a time or a file name.
"""
import gzip
import io
import os
import shutil
import tarfile
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("TAMRIC_SOURCE_DIR", Path(__file__).resolve().parents[2]))

_LOOKALIKE = "tamric/support/lookalike_media/v0/pv_media_dcr/"
_MEDIA_INSIGHTS = "tamric/support/media_insights/v0/pv_media_dcr/"
_TOP = "pv_media_dcr-0.1.0/pv_media_dcr/"

# pv_media_dcr 0.1.0, the package of lookalike media v0 rooms. The modules
# whose functions it shares with the media insights v0 package are that
# package's files.
LOOKALIKE_MEDIA_V0_MEMBERS = [
    (_TOP + "__init__.py", _LOOKALIKE + "__init__.py"),
    (_TOP + "config.py", _MEDIA_INSIGHTS + "config.py"),
    (_TOP + "errors.py", _MEDIA_INSIGHTS + "errors.py"),
    (_TOP + "ingest.py", _MEDIA_INSIGHTS + "ingest.py"),
    (_TOP + "insights.py", _LOOKALIKE + "insights.py"),
    (_TOP + "lookalike.py", _LOOKALIKE + "lookalike.py"),
    (_TOP + "matching.py", _LOOKALIKE + "matching.py"),
    (_TOP + "model.py", _MEDIA_INSIGHTS + "model.py"),
    (_TOP + "overlap.py", _LOOKALIKE + "overlap.py"),
    (_TOP + "relevant_users.py", _MEDIA_INSIGHTS + "relevant_users.py"),
    (_TOP + "store.py", _MEDIA_INSIGHTS + "store.py"),
    (_TOP + "util.py", _LOOKALIKE + "util.py"),
]


def _directories(members):
    found = set()
    for member, _ in members:
        parts = member.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            found.add("/".join(parts[:i]))
    return found


def _info(name, kind, mode, size=0):
    info = tarfile.TarInfo(name)
    info.type, info.mode, info.size = kind, mode, size
    info.mtime, info.uid, info.gid, info.uname, info.gname = 0, 0, 0, "root", "root"
    return info


def build_archive(members, path, source_dir=SOURCE_DIR):
    """Packs members into the gzip-compressed tar archive at path."""
    sources = dict(members)
    entries = sorted([(d + "/", None) for d in _directories(members)] + [(m, sources[m]) for m in sources])
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.USTAR_FORMAT) as tar:
        for name, source in entries:
            if source is None:
                tar.addfile(_info(name.rstrip("/"), tarfile.DIRTYPE, 0o755))
            else:
                data = (Path(source_dir) / source).read_bytes()
                tar.addfile(_info(name, tarfile.REGTYPE, 0o644, len(data)), io.BytesIO(data))
    with open(path, "wb") as f, gzip.GzipFile(filename="", mode="wb", fileobj=f, mtime=0) as gz:
        gz.write(raw.getvalue())


def assemble(members, target, source_dir=SOURCE_DIR):
    """Copies every member's source to target/member: the archive unpacked."""
    for member, source in members:
        destination = Path(target) / member
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(Path(source_dir) / source, destination)
