"""The support package archive pipeline: manifests, deterministic packing,
and the archives embedded in the library."""
import gzip
import importlib.util
import io
import os
import shutil
import struct
import tarfile

import pytest

from support_archives import MANIFEST_DIR, SOURCE_DIR, SUPPORT_DIR, archive_bytes, archive_names

PACKER_PATH = os.path.join(SOURCE_DIR, "scripts", "pack_archives.py")


def load_packer():
    spec = importlib.util.spec_from_file_location("pack_archives", PACKER_PATH)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


packer = load_packer()

ARCHIVES = archive_names()


def manifest_path(name):
    return os.path.join(MANIFEST_DIR, name + ".manifest")


def members(data):
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:gz") as archive:
        return [(info, archive.extractfile(info).read()) for info in archive.getmembers()]


def test_the_data_lab_archives_are_embedded():
    assert {"data_lab_v3", "data_lab_v5", "data_lab_v6", "data_lab_v11", "data_lab_v13", "data_lab_v15",
            "data_lab_api"} <= set(ARCHIVES)


@pytest.mark.parametrize("name", ARCHIVES)
def test_packing_again_gives_the_embedded_bytes(tmp_path, name):
    assert packer.pack(SUPPORT_DIR, manifest_path(name)) == archive_bytes(name)
    # A checkout elsewhere, with other times and permissions, packs the same.
    copy = tmp_path / "support"
    shutil.copytree(SUPPORT_DIR, copy)
    for root, _, files in os.walk(copy):
        for index, file in enumerate(files):
            path = os.path.join(root, file)
            os.chmod(path, 0o600 if index % 2 else 0o755)
            os.utime(path, (1_700_000_000 + index, 1_700_000_000 + index))
    assert packer.pack(str(copy), str(copy / "archives" / (name + ".manifest"))) == archive_bytes(name)


@pytest.mark.parametrize("name", ARCHIVES)
def test_gzip_header_carries_no_time_and_no_name(name):
    data = archive_bytes(name)
    magic, method, flags, mtime = struct.unpack("<HBBI", data[:8])
    assert (magic, method) == (0x8B1F, 8)
    assert flags == 0  # no file name, comment, extra field or header checksum
    assert mtime == 0
    assert gzip.decompress(data)


@pytest.mark.parametrize("name", ARCHIVES)
def test_members_are_the_manifest_sources_with_fixed_fields(name):
    entries = packer.read_manifest(manifest_path(name))
    found = members(archive_bytes(name))
    assert [info.name for info, _ in found] == sorted(member for member, _ in entries)
    sources = dict(entries)
    for info, data in found:
        assert info.isreg(), info.name
        assert (info.mtime, info.mode, info.uid, info.gid, info.uname, info.gname) == (
            0, 0o644, 0, 0, "root", "root"), info.name
        with open(os.path.join(SUPPORT_DIR, sources[info.name]), "rb") as f:
            assert data == f.read(), info.name


# ---------------------------------------------------------------------------
# Manifests that do not describe a well-formed archive


@pytest.fixture
def support(tmp_path):
    (tmp_path / "archives").mkdir()
    (tmp_path / "pkg").mkdir()
    (tmp_path / "pkg" / "a.py").write_text("A = 1\n")
    (tmp_path / "pkg" / "b.py").write_text("B = 2\n")
    return tmp_path


def write_manifest(support, text, name="sample"):
    path = support / "archives" / (name + ".manifest")
    path.write_text(text)
    return str(path)


@pytest.mark.parametrize("line,message", [
    ("/pkg/a.py pkg/a.py", "is not a relative path"),
    ("pkg/../a.py pkg/a.py", "'..' component"),
    ("pkg/./a.py pkg/a.py", "'..' component"),
    ("pkg//a.py pkg/a.py", "'..' component"),
    ("pkg/a.py /etc/passwd", "is not a relative path"),
    ("pkg/a.py ../outside.py", "'..' component"),
    ("pkg/a.py", "expected a member path and a source path"),
    ("pkg/a.py pkg/a.py extra", "expected a member path and a source path"),
    ("pkg/a.py pkg/missing.py", "does not exist"),
    ("pkg/a.py pkg", "is not a regular file"),
    ("pkg/a.py link/a.py", "goes through a link"),
    ("pkg/a.py pkg/link.py", "goes through a link"),
])
def test_refused_members(support, line, message):
    os.symlink(support / "pkg", support / "link")
    os.symlink(support / "pkg" / "a.py", support / "pkg" / "link.py")
    path = write_manifest(support, "# header\n" + line + "\n")
    with pytest.raises(packer.ManifestError, match=message):
        packer.pack(str(support), path)


@pytest.mark.parametrize("text,message", [
    ("# nothing\n\n", "has no members"),
    ("p/a.py pkg/a.py\np/a.py pkg/b.py\n", "listed twice"),
    ("p/a pkg/a.py\np/a/b.py pkg/b.py\n", "lies below the file 'p/a'"),
])
def test_refused_manifests(support, text, message):
    with pytest.raises(packer.ManifestError, match=message):
        packer.pack(str(support), write_manifest(support, text))


def test_member_paths_choose_the_top_directory_and_order(support):
    path = write_manifest(support, "pkg-0.1.0/pkg/b.py pkg/b.py\n\n  # note\npkg-0.1.0/pkg/a.py pkg/a.py\n")
    found = members(packer.pack(str(support), path))
    assert [(info.name, data) for info, data in found] == [
        ("pkg-0.1.0/pkg/a.py", b"A = 1\n"), ("pkg-0.1.0/pkg/b.py", b"B = 2\n")]


def test_the_build_step_reports_a_bad_manifest_and_writes_nothing(support, capsys):
    write_manifest(support, "pkg/a.py pkg/a.py\n", name="good")
    write_manifest(support, "/a.py pkg/a.py\n", name="bad")
    out = support / "out.cpp"
    assert packer.main([str(support), str(out)]) == 1
    assert "bad.manifest:1: member '/a.py' is not a relative path" in capsys.readouterr().err
    assert not out.exists()
    (support / "archives" / "bad.manifest").unlink()
    write_manifest(support, "pkg/a.py pkg/a.py\n", name="Bad-Name")
    assert packer.main([str(support), str(out)]) == 1
    assert "archive names are lower-case" in capsys.readouterr().err
    (support / "archives" / "Bad-Name.manifest").unlink()
    assert packer.main([str(support), str(out)]) == 0
    assert '{"good", std::string_view(' in out.read_text()
