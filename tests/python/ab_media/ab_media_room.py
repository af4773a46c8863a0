"""The media support package from the source tree (with the utility package
stand-in), its archive as the rooms carry it, and a small room whose data
sets run through the package's functions in node order."""
import gzip
import io
import os
import sys
import tarfile
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("TAMRIC_SOURCE_DIR", Path(__file__).resolve().parents[3]))
PACKAGE_PARENT = SOURCE_DIR / "tamric" / "support" / "ab_media" / "v0"
STUBS = SOURCE_DIR / "tests" / "python" / "stubs"


def _package_modules():
    return {n: m for n, m in sys.modules.items() if n.split(".")[0] == "pv_media_dcr"}


# The media insights package has the same name, and its tests run in the same
# process: whichever was imported last owns the name. `use_package` gives it
# back to this package before each test module here imports it.
for path in (str(STUBS), str(PACKAGE_PARENT)):
    if path in sys.path:
        sys.path.remove(path)
    sys.path.insert(0, path)
for _name in _package_modules():
    del sys.modules[_name]

import pv_media_dcr as pv  # noqa: E402
from pv_media_dcr import tables  # noqa: E402

_MODULES = _package_modules()


sys.path.insert(0, str(SOURCE_DIR / "tests" / "python"))
from support_archives import archive_bytes  # noqa: E402


def room_archive():
    """The package archive that v0 and v1 rooms carry, as the build embeds it."""
    return archive_bytes("ab_media_v0")


def use_package():
    """Makes `import pv_media_dcr` (and its submodules) give this package."""
    for name in _package_modules():
        del sys.modules[name]
    sys.modules.update(_MODULES)


def pack(parent):
    """A gzip tar of the package below `parent`, identical on every run."""
    members = sorted(p for p in (parent / "pv_media_dcr").rglob("*")
                     if "__pycache__" not in p.parts and p.suffix != ".pyc")
    raw = io.BytesIO()
    with tarfile.open(fileobj=raw, mode="w", format=tarfile.PAX_FORMAT) as tar:
        for path in members:
            info = tar.gettarinfo(str(path), arcname=path.relative_to(parent).as_posix())
            info.mtime, info.uid, info.gid, info.uname, info.gname = 0, 0, 0, "root", "root"
            info.mode = 0o755 if path.is_dir() else 0o644
            if path.is_dir():
                tar.addfile(info)
            else:
                with open(path, "rb") as f:
                    tar.addfile(info, f)
    packed = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=packed, mtime=0) as gz:
        gz.write(raw.getvalue())
    return packed.getvalue()


# The room: publisher users p00..p59 matched by m00..m59, and p60..p63 that
# are matched but have no segments or embeddings (so not relevant). Users
# p00..p19 read "travel": they are the advertiser's "shoes" buyers.
N_USERS = 60


def user(i):
    return f"p{i:02d}"


def write(path, lines):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("".join(line + "\n" for line in lines))


def room_datasets(folder):
    """Writes the room's published data sets the way the leaves hold them."""
    write(folder / "matching", [f"{user(i)},m{i:02d}" for i in range(N_USERS + 4)] + ["p00,m00", ",m99"])
    segments = []
    for i in range(N_USERS):
        if i % 2 == 0:
            segments.append(f"{user(i)},sport")
        if i % 3 == 0:
            segments.append(f"{user(i)},news")
        if i < 20:
            segments.append(f"{user(i)},travel")
    write(folder / "segments", segments)
    write(folder / "demographics",
          [f"{user(i)},{'' if i == 5 else ('18-24' if i % 4 == 0 else '25-34')},{'f' if i % 2 else 'm'}"
           for i in range(N_USERS)])
    write(folder / "embeddings",
          [f"{user(i)},web,{1.0 if i < 20 else 0.0},{i / N_USERS:.4f}" for i in range(0, N_USERS, 2)]
          + [f"{user(i)},app,{0.8 if i < 20 else 0.1}," for i in range(0, N_USERS, 2)])
    # The validated audiences table (its validation node names the columns).
    write(folder / "audiences" / "dataset.parquet",
          ["matching_id,audience_type"] + [f"m{i:02d},shoes" for i in range(20)] + ["m00,shoes", "x1,shoes",
                                                                                     "x2,shoes"]
          + [f"m{i:02d},cars" for i in range(30, 40)] + ["x3,boats"])


class Room:
    """The outputs of the nodes, each in a folder named after its node, as
    the nodes mount them under /input."""

    def __init__(self, root):
        self.root = root
        self.inputs = root / "input"
        room_datasets(self.inputs)

    def out(self, node):
        path = self.root / node
        path.mkdir(parents=True, exist_ok=True)
        return str(path)

    def path(self, node, name):
        return str(self.root / node / name)

    def run_data_nodes(self):
        scratch = self.out("scratch")
        with pv.spark_session(input_files=[str(self.inputs / "matching")]) as ss:
            pv.ingest_matching(output_dir=self.out("ingest_matching"), csv_path=str(self.inputs / "matching"),
                               ss=ss, temp_dir=scratch)
            pv.ingest_segments(output_dir=self.out("ingest_segments"), csv_path=str(self.inputs / "segments"),
                               ss=ss, temp_dir=scratch)
            pv.ingest_demographics(output_dir=self.out("ingest_demographics"),
                                   csv_path=str(self.inputs / "demographics"), ss=ss, temp_dir=scratch)
            pv.ingest_embeddings(output_dir=self.out("ingest_embeddings"), csv_path=str(self.inputs / "embeddings"),
                                 ss=ss, temp_dir=scratch)
            pv.ingest_audiences(output_dir=self.out("ingest_audiences"),
                                path=str(self.inputs / "audiences" / "dataset.parquet"), ss=ss, temp_dir=scratch)
            pv.compute_relevant_users(temp_dir=scratch, output_dir=self.out("compute_relevant_users"),
                                      matching_path=self.path("ingest_matching", "matching.parquet"),
                                      segments_path=self.path("ingest_segments", "segments.parquet"),
                                      embeddings_path=self.path("ingest_embeddings", "embeddings.parquet"), ss=ss)
            pv.overlap_basic(audiences_path=self.path("ingest_audiences", "audiences.parquet"),
                             matching_path=self.path("ingest_matching", "matching.parquet"),
                             output_dir=self.out("compute_overlap"), temp_dir=scratch, add_noise=True, ss=ss)

    def prepare_user_data(self):
        with pv.spark_session(input_files=[]) as ss:
            pv.prepare_training_data(
                temp_dir=self.out("scratch"), output_dir=self.out("prepare_user_data"), ss=ss,
                relevant_users_path=self.path("compute_relevant_users", "relevant_users.parquet"),
                segments_file=self.path("ingest_segments", "segments.parquet"),
                matching_file=self.path("ingest_matching", "matching.parquet"),
                embeddings_file=self.path("ingest_embeddings", "embeddings.parquet"),
                demographics_file=self.path("ingest_demographics", "demographics.parquet"),
                overlap_dir=self.path("compute_overlap", ""))

    def create_user_list(self, requested, node="create_audience_user_list", scored_users_dir=None):
        output_dir = self.out(node)
        with pv.spark_session(input_files=[]) as ss:
            kwargs = {} if scored_users_dir is None else {"scored_users_dir": scored_users_dir}
            pv.create_audience_user_list(
                requested_audience=requested,
                overlap_path=self.path("compute_overlap", "overlap.parquet"),
                demographics_path=self.path("ingest_demographics", "demographics.parquet"),
                segments_path=self.path("ingest_segments", "segments.parquet"),
                relevant_users_path=self.path("compute_relevant_users", "relevant_users.parquet"),
                output_dir=output_dir, temp_dir=self.out("scratch"), ss=ss, **kwargs)
        return sorted(tables.read_table(os.path.join(output_dir, "users.parquet"), {"user_id": "string"})["user_id"])
