# Runs only Python programs on fixtures (no call into the module).
"""The data lab support package (archives data_lab_v3, data_lab_v5, data_lab_v6,
data_lab_v11, data_lab_v13 and data_lab_v15, and the API package data_lab_api
of the last two) and the statistics scripts of data labs v3 to v15 that unpack
and call it.

The fixture tables (tests/fixtures/data_lab_statistics/, CSV without header):
- users: u1, u2, u3 (twice, with two matching ids), u7;
- embeddings (12 columns, so 10 embeddings): u1 to u5, the considered users;
- segments: u1 three rows, u2 one, u4 seven, u6 one (not considered); s0 to s9;
- demographics: u1 (25-34, F), u2 (25-34, no gender), u3 (no age, M),
  u5 (45-54, M), u6 (not considered); u4 has no row.
"""
import hashlib
import importlib.util
import json
import logging
import os
import shutil
import subprocess
import sys

import pandas as pd
import pytest

from support_archives import SOURCE_DIR, archive_bytes, extract, imported

FIXTURES = os.path.join(SOURCE_DIR, "tests", "fixtures", "data_lab_statistics")
STUBS = os.path.join(SOURCE_DIR, "tests", "python", "stubs")
TEMPLATES = os.path.join(SOURCE_DIR, "tamric", "templates")
TABLES = {"users": "users.csv", "segments": "segments.csv",
          "demographics": "demographics.csv", "embeddings": "embeddings.csv"}

SEGMENTS_PER_USER = {
    "0": [0.4, 0.5], "1": [0.2, 0.25], "2": [0.0, 0.0], "3": [0.2, 0.25],
    "4": [0.0, 0.0], "5": [0.0, 0.0], "6": [0.0, 0.0], "7": [0.2, 0.0],
}
SHARE_PER_SEGMENT = {"s0": 0.4, **{f"s{i}": 0.2 for i in range(1, 10)}}


def expected_report(demographics):
    return {
        "errors": [],
        "original_number_of_unique_users": {
            "matching": 4, "segments": 4, "demographics": 5, "embeddings": 5, "all": 7},
        "filtered_number_of_unique_users": {
            "matching": 3, "segments": 3, "demographics": 4, "embeddings": 5, "all": 5},
        "segments_per_user_distributions": SEGMENTS_PER_USER,
        "share_of_users_per_segment_distribution": SHARE_PER_SEGMENT,
        "demographics_distributions": demographics,
    }


# Second share over the matchable users u1, u2, u3. The v3/v4 copy leaves
# rows with an empty age or gender out of that count, so they land in
# ("n/a", "n/a"); the later copies count them under "n/a" as the first share
# does.
FIXED_DEMOGRAPHICS = {
    "25-34||F": [0.2, 0.3333], "25-34||n/a": [0.2, 0.3333], "45-54||M": [0.2, 0.0],
    "n/a||M": [0.2, 0.3333], "n/a||n/a": [0.2, 0.0]}
# From data_lab_v6 on the matchable users' segment shares divide by the 3
# distinct users of the users table, not by its 4 rows (u3 stands twice).
DISTINCT_SEGMENTS_PER_USER = {
    "0": [0.4, 0.3333], "1": [0.2, 0.3333], "2": [0.0, 0.0], "3": [0.2, 0.3333],
    "4": [0.0, 0.0], "5": [0.0, 0.0], "6": [0.0, 0.0], "7": [0.2, 0.0],
}
EXPECTED = {
    "data_lab_v3": expected_report({
        "25-34||F": [0.2, 0.3333], "25-34||n/a": [0.2, 0.0], "45-54||M": [0.2, 0.0],
        "n/a||M": [0.2, 0.0], "n/a||n/a": [0.2, 0.6667]}),
    "data_lab_v5": expected_report(FIXED_DEMOGRAPHICS),
    "data_lab_v6": dict(expected_report(FIXED_DEMOGRAPHICS), segments_per_user_distributions=DISTINCT_SEGMENTS_PER_USER),
}
# The later copies report as v6's: each user counts once, whatever the number
# of its matching ids (u3 has two).
for later in ("data_lab_v11", "data_lab_v13", "data_lab_v15"):
    EXPECTED[later] = EXPECTED["data_lab_v6"]
ARCHIVES = sorted(EXPECTED)
# The copies that offer the Spark settings, those that offer a session, and
# those whose statistics are checked by the API package (carried beside them).
WITH_UTILS = ("data_lab_v5", "data_lab_v6", "data_lab_v11", "data_lab_v13", "data_lab_v15")
WITH_SESSION = ("data_lab_v11", "data_lab_v13", "data_lab_v15")
WITH_API = ("data_lab_v13", "data_lab_v15")


def write_config(path, folder, tables):
    """The statistics configuration as the compiler writes it, with paths
    into `folder`; a table left out of `tables` is null."""
    members = {}
    for member, table in (("dataset_users", "users"), ("dataset_segments", "segments"),
                          ("dataset_demographics", "demographics"),
                          ("dataset_embeddings", "embeddings")):
        members[member] = {"path": str(folder / tables[table])} if table in tables else None
    path.write_text(json.dumps(members, separators=(",", ":")))
    return str(path)


@pytest.fixture(params=ARCHIVES)
def archive(request):
    return request.param


@pytest.fixture
def package(archive, tmp_path):
    if archive in WITH_API:
        extract("data_lab_api", tmp_path / "package")
    with imported(archive, tmp_path / "package") as pv:
        yield pv


@pytest.fixture
def api(tmp_path):
    with imported("data_lab_api", tmp_path / "api", package="pv_media_dcr_api") as module:
        yield module


@pytest.fixture
def v5_package(tmp_path):
    with imported("data_lab_v5", tmp_path / "package") as pv:
        yield pv


def fixture_config(tmp_path, tables=("users", "segments", "demographics", "embeddings"), **replaced):
    """A configuration over the fixture tables; `replaced` maps a table to
    the text of a file that replaces it."""
    folder = tmp_path / "tables"
    folder.mkdir(exist_ok=True)
    files = {}
    for table in tables:
        target = folder / TABLES[table]
        if table in replaced:
            target.write_text(replaced[table])
        else:
            shutil.copy(os.path.join(FIXTURES, TABLES[table]), target)
        files[table] = TABLES[table]
    return write_config(tmp_path / "datalab_config.json", folder, files)


# ---------------------------------------------------------------------------
# The package


def test_each_archive_has_the_modules_its_script_calls(archive, package):
    assert callable(package.data_lab.Config.load)
    assert callable(package.data_lab.compute_statistics)
    assert hasattr(package, "utils") == (archive in WITH_UTILS)
    assert hasattr(package, "spark_session") == (archive in WITH_SESSION)
    if archive in WITH_SESSION:
        with package.spark_session() as session:
            assert session.input_files == []
        with package.spark_session(input_files=["a"], name="DataLab", config=[("k", "v")]) as session:
            assert session.input_files == ["a"]


def test_the_fixes_of_each_copy(archive, package):
    def fixed(name):
        return getattr(package.fixes, name, False)

    assert fixed("FIXED_DEMOGRAPHICS_NA_BUG") == (archive != "data_lab_v3")
    assert fixed("FIXED_SEGMENTS_DIST_DEDUPE_BUG") == (archive not in ("data_lab_v3", "data_lab_v5"))
    assert fixed("FIXED_MULTIPLE_MATCHING_ID_BUG") == (archive in WITH_API)
    assert fixed("USE_ANNOTATED_PARQUET_VALIDATION") == (archive == "data_lab_v15")


def test_the_api_package_checks_the_report_form(api, v5_package, tmp_path):
    report = EXPECTED["data_lab_v6"]
    assert api.check_statistics_report(report) is report
    assert list(api.STATISTICS_REPORT_MEMBERS) == list(report)
    # The report of an earlier copy has the same form.
    config = v5_package.data_lab.Config.load(fixture_config(tmp_path))
    api.check_statistics_report(v5_package.data_lab.compute_statistics("/output", None, config))
    members = list(report.items())
    for broken, fault in [
        (dict(members[1:]), "has the members"),
        (dict(members[::-1]), "has the members"),
        (dict(members + [("extra", None)]), "has the members"),
        (dict(report, errors="ERROR"), "'errors'"),
        (dict(report, original_number_of_unique_users={"matching": -1}), "'original_number_of_unique_users'"),
        (dict(report, filtered_number_of_unique_users={"matching": True}), "'filtered_number_of_unique_users'"),
        (dict(report, demographics_distributions=[]), "'demographics_distributions'"),
        (dict(report, segments_per_user_distributions={"0": ["x", 0.5]}), "'segments_per_user_distributions'"),
        (dict(report, share_of_users_per_segment_distribution={"s0": None}), "'share_of_users_per_segment"),
        ([], "is an object"),
    ]:
        with pytest.raises(api.StatisticsReportError, match=fault):
            api.check_statistics_report(broken)
    assert issubclass(api.StatisticsReportError, ValueError)


@pytest.mark.parametrize("members,error", [
    ({"dataset_users": {"path": "u"}}, None),
    ({"dataset_users": {"path": "u"}, "dataset_segments": None, "dataset_demographics": None,
      "dataset_embeddings": {"path": "e"}}, None),
    ({"dataset_users": {"path": "u"}, "dataset_audiences": {"path": "a"}}, "dataset_audiences"),
    ({"dataset_segments": {"path": "s"}}, "dataset_users"),
    ({"dataset_users": None}, "dataset_users"),
    ({"dataset_users": {"path": "u", "format": "csv"}}, "format"),
    ({"dataset_users": "u"}, "dataset_users"),
    ({"dataset_users": {"path": 3}}, "path"),
    ([{"dataset_users": {"path": "u"}}], "JSON object"),
])
def test_config_load_takes_the_members_as_keywords(archive, package, tmp_path, members, error):
    path = tmp_path / "datalab_config.json"
    path.write_text(json.dumps(members))
    if error is not None:
        with pytest.raises(TypeError, match=error):
            package.data_lab.Config.load(str(path))
        return
    config = package.data_lab.Config.load(str(path))
    assert config.dataset_users.path == "u"
    assert config.dataset_segments is None and config.dataset_demographics is None
    assert (config.dataset_embeddings and config.dataset_embeddings.path) == (
        members.get("dataset_embeddings") or {}).get("path")
    if archive in ("data_lab_v3", "data_lab_v5"):
        with pytest.raises(TypeError):
            config.dataset_users["path"]
    else:
        # The scripts of these rooms read a data set's path as its JSON member.
        assert config.dataset_users["path"] == "u"
        with pytest.raises(KeyError):
            config.dataset_users["format"]


def test_statistics_of_every_table(archive, package, tmp_path):
    config = package.data_lab.Config.load(fixture_config(tmp_path))
    report = package.data_lab.compute_statistics(str(tmp_path / "out"), object(), config)
    # Member order and numbers as written into statistics.json.
    assert json.dumps(report) == json.dumps(EXPECTED[archive])
    assert not (tmp_path / "out").exists()


@pytest.mark.parametrize("tables,replaced,errors", [
    # 9 distinct segments among the considered users.
    (("users", "segments"), {"segments": "u1,s1\nu1,s2\nu2,s3\nu2,s4\nu2,s5\nu3,s6\nu3,s7\nu3,s8\nu3,s9\n"},
     ["ERROR: At least 10 distinct segments are required, found 9."]),
    # 11 columns: 9 embeddings. Checks run after filtering: u4 and u6 leave
    # segments with s9 gone, so the segments check fails too, first.
    (("users", "segments", "embeddings"),
     {"embeddings": "u1,web,1,2,3,4,5,6,7,8,9\nu2,web,1,2,3,4,5,6,7,8,9\n"},
     ["ERROR: At least 10 distinct segments are required, found 3.",
      "ERROR: At least 10 distinct embeddings are required, found 9."]),
])
def test_failed_checks_leave_the_distributions_null(package, tmp_path, tables, replaced, errors):
    config = package.data_lab.Config.load(fixture_config(tmp_path, tables, **replaced))
    report = package.data_lab.compute_statistics("/output", None, config)
    assert report["errors"] == errors
    assert report["original_number_of_unique_users"]["matching"] == 4
    assert report["filtered_number_of_unique_users"]["all"] > 0
    assert [report[k] for k in ("segments_per_user_distributions", "share_of_users_per_segment_distribution",
                                "demographics_distributions")] == [None, None, None]


def test_limits_at_most(v5_package):
    statistics = v5_package.data_lab.statistics
    users = [f"u{i}" for i in range(2001)]
    tables = {
        "segments": pd.DataFrame({"user_id": users, "segment": [f"s{i}" for i in range(2001)]}),
        "demographics": pd.DataFrame({"user_id": users[:21], "age": [str(i) for i in range(21)],
                                      "gender": [str(i % 6) for i in range(21)]}),
    }
    assert statistics.check_limits(tables, 201) == [
        "ERROR: At most 2000 distinct segments are supported, found 2001.",
        "ERROR: At most 20 distinct age values are supported, found 21.",
        "ERROR: At most 5 distinct gender values are supported, found 6.",
        "ERROR: At most 200 distinct embeddings are supported, found 201.",
    ]
    tables["segments"] = tables["segments"][:10]
    assert statistics.check_limits(tables, 200)[:1] == [
        "ERROR: At most 20 distinct age values are supported, found 21."]
    assert statistics.check_limits({"segments": tables["segments"]}, 10) == []


def test_without_segments_or_embeddings_the_users_table_decides(archive, package, tmp_path):
    config = package.data_lab.Config.load(fixture_config(tmp_path, ("users", "demographics")))
    report = package.data_lab.compute_statistics("/output", None, config)
    assert report["errors"] == []
    assert report["original_number_of_unique_users"] == {"matching": 4, "demographics": 5, "all": 6}
    assert report["filtered_number_of_unique_users"] == {"matching": 4, "demographics": 3, "all": 4}
    assert report["segments_per_user_distributions"] is None
    assert report["share_of_users_per_segment_distribution"] is None
    # Considered: u1, u2, u3, u7; matchable: the same four.
    fixed = archive != "data_lab_v3"
    assert report["demographics_distributions"] == {
        "25-34||F": [0.25, 0.25], "25-34||n/a": [0.25, 0.25 if fixed else 0.0],
        "n/a||M": [0.25, 0.25 if fixed else 0.0], "n/a||n/a": [0.25, 0.25 if fixed else 0.75]}


def test_the_na_bucket_holds_empty_pairs_and_users_without_a_row(package, tmp_path):
    # u1 has both values empty, u3 no row: together 2 of the 3 considered users.
    config = package.data_lab.Config.load(fixture_config(
        tmp_path, ("users", "demographics"), users="u1,m1\nu2,m2\nu3,m3\n", demographics="u1,,\nu2,30,F\n"))
    report = package.data_lab.compute_statistics("/output", None, config)
    assert report["demographics_distributions"] == {"30||F": [0.3333, 0.3333], "n/a||n/a": [0.6667, 0.6667]}


def test_empty_tables(v5_package, tmp_path):
    config = v5_package.data_lab.Config.load(
        fixture_config(tmp_path, ("users", "demographics"), users="", demographics=""))
    assert v5_package.data_lab.compute_statistics("/output", None, config) == {
        "errors": [],
        "original_number_of_unique_users": {"matching": 0, "demographics": 0, "all": 0},
        "filtered_number_of_unique_users": {"matching": 0, "demographics": 0, "all": 0},
        "segments_per_user_distributions": None,
        "share_of_users_per_segment_distribution": None,
        "demographics_distributions": {"n/a||n/a": [1.0, 1.0]},
    }


def test_parquet_tables_are_read_by_position_as_text(v5_package, tmp_path, monkeypatch):
    tables = v5_package.data_lab.tables
    parquet_file = tmp_path / "dataset.parquet"
    parquet_file.write_bytes(b"PAR1 stand-in")
    parquet_dir = tmp_path / "parts.parquet"
    parquet_dir.mkdir()
    read = []

    def read_parquet(path):
        read.append(path)
        return pd.DataFrame({"c0": [1, 2], "c1": ["30", None], "c2": ["F", None]})

    monkeypatch.setattr(pd, "read_parquet", read_parquet)
    for path in (str(parquet_file), str(parquet_dir)):
        frame, count = tables.load_table("demographics", path)
        assert count == 3
        assert list(frame.columns) == ["user_id", "age", "gender"]
        assert frame.to_dict("list") == {"user_id": ["1", "2"], "age": ["30", None], "gender": ["F", None]}
    assert read == [str(parquet_file), str(parquet_dir)]
    with pytest.raises(ValueError, match="has 3 columns, expected 2"):
        tables.load_table("segments", str(parquet_file))


def test_csv_missing_values_and_column_counts(v5_package, tmp_path):
    tables = v5_package.data_lab.tables
    path = tmp_path / "demographics.csv"
    path.write_text("u1,NA,F\nu2,,\n")
    frame, count = tables.load_table("demographics", str(path))
    assert count == 3
    assert frame.isna().to_dict("list") == {"user_id": [False, False], "age": [True, True],
                                           "gender": [False, True]}
    path.write_text("u1,s1,extra\n")
    with pytest.raises(ValueError, match="has 3 columns, expected 2"):
        tables.load_table("segments", str(path))


# ---------------------------------------------------------------------------
# Spark settings of the v5 package


def validation_module(tmp_path):
    """The validation script whose Spark settings the package repeats."""
    with open(os.path.join(TEMPLATES, "validation", "v4", "run_validation.py"), encoding="utf-8") as f:
        text = f.read().replace("⟦version⟧", "v6")
    path = tmp_path / "run_validation.py"
    path.write_text(text, encoding="utf-8")
    spec = importlib.util.spec_from_file_location("run_validation_settings", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


@pytest.mark.parametrize("sizes,memory,cpus", [
    ([70], 8 * 2**30, 4),
    ([10, 300 * 2**20], 16 * 2**30, 2),
    ([0], 4 * 2**30, 8),
    ([5 * 2**30], 64 * 2**30, 16),
])
def test_spark_config_matches_the_validation_settings(v5_package, tmp_path, sizes, memory, cpus):
    paths = []
    for index, size in enumerate(sizes):
        path = tmp_path / f"table{index}.csv"
        with open(path, "wb") as f:
            f.truncate(size)  # sparse: sizes without the bytes
        paths.append(str(path))
    expected = validation_module(tmp_path).spark_settings(paths, memory=memory, cpus=cpus)
    assert v5_package.utils.get_spark_config(paths, memory=memory, cpus=cpus) == expected


def test_spark_config_sizes(v5_package, tmp_path, monkeypatch):
    utils = v5_package.utils
    # A text file in a Parquet file's name counts its bytes; a directory its files.
    (tmp_path / "dataset.parquet").write_bytes(b"u1,m1\n")
    (tmp_path / "parts").mkdir()
    (tmp_path / "parts" / "a").write_bytes(b"x" * 10)
    (tmp_path / "parts" / "b").write_bytes(b"y" * 5)
    assert utils.data_size(str(tmp_path / "dataset.parquet")) == 6
    assert utils.data_size(str(tmp_path / "parts")) == 15
    with pytest.raises(Exception, match="is neither a file nor a directory"):
        utils.data_size(str(tmp_path / "missing"))
    limit = tmp_path / "memory.max"
    limit.write_text("2147483648\n")
    monkeypatch.setattr(utils, "CGROUP_MEMORY_FILES", (str(tmp_path / "none"), str(limit)))
    assert utils.container_memory() == 2 * 2**30
    monkeypatch.setattr(utils, "CGROUP_MEMORY_FILES", (str(tmp_path / "none"),))
    assert utils.container_memory() == 4 * 2**30


# ---------------------------------------------------------------------------
# The statistics scripts, run end to end

# The script that each archive's rooms run (v6 to v10 share one).
SCRIPTS = {"data_lab_v3": "v3", "data_lab_v5": "v5", "data_lab_v6": "v6", "data_lab_v11": "v11",
           "data_lab_v13": "v13", "data_lab_v15": "v13"}
# The scripts that size their Spark session with the package's settings.
SIZED = ("data_lab_v5", "data_lab_v6")
V6_SCRIPT_SHA256 = "0b59e7207e8f2b98df079e251a37592a794ddbd5febec76a44e615d51efeb2f9"

# Runs a statistics script as the main program, then prints the level of the
# package's logger. For the packages whose settings a script asks for, the
# container's memory limit comes from a test file: the package is unpacked
# and its Spark settings module pointed there first (the script's own unpack
# then finds it imported).
RUNNER = """
import logging, runpy, sys, tarfile
script, archive, package_dir, memory_file = sys.argv[1:5]
if memory_file != "-":
    with tarfile.open(archive) as t:
        t.extractall(package_dir)
    sys.path.append(package_dir)
    import pv_media_dcr.utils
    pv_media_dcr.utils.CGROUP_MEMORY_FILES = (memory_file,)
runpy.run_path(script, run_name="__main__")
print("package log level", logging.getLogger("pv-media-dcr").level)
"""


class ScriptRun:
    """A statistics script with its fixed paths moved into a test folder:
    /input, /output, /scratch and the unpack folder /tmp/pv-media-dcr."""

    def __init__(self, tmp_path, archive, session=True, env=None):
        self.dir = tmp_path
        for name in ("input", "output", "scratch"):
            (tmp_path / name).mkdir()
        package_dir = tmp_path / "pv-media-dcr"
        with open(os.path.join(TEMPLATES, "data_lab", SCRIPTS[archive], "publisher_data_statistics.py"),
                  encoding="utf-8") as f:
            text = f.read()
        fixed_paths = ("/tmp/pv-media-dcr", "/input", "/output")
        fixed_paths += ("/tmp/pv-media-dcr-api",) if archive in WITH_API else ()
        fixed_paths += ("/scratch",) if archive not in WITH_SESSION else ()
        for fixed in fixed_paths:
            assert f'"{fixed}' in text, fixed
        text = (text.replace('"/tmp/pv-media-dcr"', f'"{package_dir}"')
                .replace('"/tmp/pv-media-dcr-api"', f'"{tmp_path}/pv-media-dcr-api"')
                .replace('"/input/', f'"{tmp_path}/input/').replace('"/output', f'"{tmp_path}/output')
                .replace('"/scratch"', f'"{tmp_path}/scratch"'))
        script = tmp_path / "input" / "publisher_data_statistics.py"
        script.write_text(text, encoding="utf-8")
        archive_path = tmp_path / "input" / "pv_media_dcr.tar.gz"
        archive_path.write_bytes(archive_bytes(archive))
        if archive in WITH_API:
            (tmp_path / "input" / "pv_media_dcr_api.tar.gz").write_bytes(archive_bytes("data_lab_api"))
        # The validated tables as the statistics node mounts them: CSV stand-ins
        # in the Parquet files' places.
        paths = {}
        for table, member in (("users", "dataset_users"), ("segments", "dataset_segments"),
                              ("demographics", "dataset_demographics"), ("embeddings", "dataset_embeddings")):
            folder = tmp_path / "input" / member
            folder.mkdir()
            shutil.copy(os.path.join(FIXTURES, TABLES[table]), folder / "dataset.parquet")
            paths[table] = f"{member}/dataset.parquet"
        write_config(tmp_path / "input" / "datalab_config.json", tmp_path / "input", paths)
        self.memory_file = tmp_path / "memory.max"
        self.memory_file.write_text("8589934592\n")
        self.spark_log = tmp_path / "spark_calls.jsonl"
        run_env = {k: v for k, v in os.environ.items()
                   if k not in ("LD_PRELOAD", "PDS_CONFIG_PATH", "PDS_RESULT_PATH")}
        run_env.update({"PYTHONPATH": STUBS, "PARVEL_SPARK_STUB_LOG": str(self.spark_log),
                        "PYTHONDONTWRITEBYTECODE": "1"})
        if session:
            run_env["PARVEL_SPARK_STUB_SESSION"] = "1"
        run_env.update(env or {})
        memory = str(self.memory_file) if archive in SIZED else "-"
        self.proc = subprocess.run(
            [sys.executable, "-c", RUNNER, str(script), str(archive_path), str(package_dir), memory],
            capture_output=True, text=True, env=run_env, timeout=120)

    @property
    def spark_calls(self):
        if not self.spark_log.exists():
            return []
        return [json.loads(line) for line in self.spark_log.read_text().splitlines()]

    @property
    def package_log_level(self):
        return int(self.proc.stdout.split("package log level ")[-1])

    def path(self, member):
        return str(self.dir / "input" / member / "dataset.parquet")


def test_script_writes_the_statistics(tmp_path, archive):
    run = ScriptRun(tmp_path, archive)
    assert run.proc.returncode == 0, run.proc.stdout + run.proc.stderr
    result = (tmp_path / "output" / "statistics.json").read_text()
    assert result == json.dumps(EXPECTED[archive])
    # Users, then embeddings, demographics, segments.
    input_files = [run.path(m) for m in ("dataset_users", "dataset_embeddings", "dataset_demographics",
                                        "dataset_segments")]
    call = {"working_dir": str(tmp_path / "scratch"), "name": "DataLab"}
    if archive == "data_lab_v3":
        call["input_files"] = input_files
    elif archive in SIZED:
        # The settings for these inputs in a container of the memory file's 8 GiB.
        with imported(archive, tmp_path / "expected") as pv:
            settings = pv.utils.get_spark_config(input_files, memory=8589934592)
        call["config"] = [list(pair) for pair in settings]
    # The scripts from v11 on open the package's own session.
    assert run.spark_calls == ([] if archive in WITH_SESSION else [call])
    assert run.package_log_level == (logging.DEBUG if archive in WITH_SESSION else logging.NOTSET)
    assert (tmp_path / "pv-media-dcr" / "pv_media_dcr" / "data_lab" / "__init__.py").is_file()
    if archive in WITH_API:
        assert (tmp_path / "pv-media-dcr-api" / "pv_media_dcr_api" / "__init__.py").is_file()


def test_script_fails_without_a_spark_session(tmp_path, archive):
    run = ScriptRun(tmp_path, archive, session=False)
    if archive in WITH_SESSION:
        assert run.proc.returncode == 0, run.proc.stderr
        assert run.spark_calls == []
        return
    assert run.proc.returncode == 1
    assert "SparkUnavailable" in run.proc.stderr
    assert len(run.spark_calls) == 1
    assert not (tmp_path / "output" / "statistics.json").exists()


@pytest.mark.parametrize("archive", ("data_lab_v3", "data_lab_v6", "data_lab_v11", "data_lab_v15"))
def test_script_paths_follow_the_environment(tmp_path, archive):
    config = fixture_config(tmp_path, ("users", "segments"))
    result = tmp_path / "elsewhere.json"
    run_dir = tmp_path / "run"
    run_dir.mkdir()
    run = ScriptRun(run_dir, archive, env={"PDS_CONFIG_PATH": config, "PDS_RESULT_PATH": str(result)})
    assert run.proc.returncode == 0, run.proc.stderr
    assert not (run_dir / "output" / "statistics.json").exists()
    assert json.loads(result.read_text())["original_number_of_unique_users"] == {
        "matching": 4, "segments": 4, "all": 6}
    if archive == "data_lab_v3":
        assert run.spark_calls[0]["input_files"] == [
            str(tmp_path / "tables" / name) for name in ("users.csv", "segments.csv")]


def test_the_v6_script_is_the_text_of_v6_to_v10_rooms():
    # The script of v6 to v10 rooms is a fixed text (its digest here, so that
    # an edit shows).
    with open(os.path.join(TEMPLATES, "data_lab", "v6", "publisher_data_statistics.py"), "rb") as f:
        text = f.read()
    assert hashlib.sha256(text).hexdigest() == V6_SCRIPT_SHA256
    assert text.startswith(b"import os\nimport json\n") and text.endswith(b"f.write(json.dumps(result))\n")


def test_v6_statistics_differ_from_v5_only_in_the_matchable_segment_shares(tmp_path):
    for name in ("v5", "v6"):
        (tmp_path / name).mkdir()
    v5 = ScriptRun(tmp_path / "v5", "data_lab_v5")
    v6 = ScriptRun(tmp_path / "v6", "data_lab_v6")
    reports = [json.loads((run.dir / "output" / "statistics.json").read_text()) for run in (v5, v6)]
    segments = "segments_per_user_distributions"
    assert {k: v for k, v in reports[0].items() if k != segments} == {
        k: v for k, v in reports[1].items() if k != segments}
    assert [share for share, _ in reports[0][segments].values()] == [
        share for share, _ in reports[1][segments].values()]
    assert [second for _, second in reports[0][segments].values()] != [
        second for _, second in reports[1][segments].values()]
