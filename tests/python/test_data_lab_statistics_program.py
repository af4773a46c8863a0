# Runs only Python programs on fixtures (no call into the module).
"""The pandas statistics programs of data labs v0, v1 and v2 (one template,
stamped with the version), run as the statistics node runs them, on the CSV
fixtures of tests/fixtures/data_lab_statistics/ (see test_data_lab_package.py
for what they hold). The stand-in parvel_util has no read_tabular_data, so
the programs read the validation nodes' "dataset.csv" themselves.

v2's program and the data lab package of v3/v4 rooms give the same report on
the same tables; v1 differs from v2 only in the table order and in requiring
segments; v0 divides the matchable users' segment shares by distinct users."""
import json
import os
import py_compile
import shutil
import sys

import pytest
import script_process

from support_archives import SOURCE_DIR, imported

FIXTURES = os.path.join(SOURCE_DIR, "tests", "fixtures", "data_lab_statistics")
STUBS = os.path.join(SOURCE_DIR, "tests", "python", "stubs")
TEMPLATE = os.path.join(SOURCE_DIR, "tamric", "templates", "data_lab", "v0", "publisher_data_statistics.py")
TABLES = {"dataset_users": "users.csv", "dataset_segments": "segments.csv",
          "dataset_demographics": "demographics.csv", "dataset_embeddings": "embeddings.csv"}
ALL = tuple(TABLES)
VERSIONS = ("v0", "v1", "v2")


def script_text(version):
    with open(TEMPLATE, encoding="utf-8") as f:
        return f.read().replace("⟦version⟧", version)


def lay_out_tables(folder, members, replaced):
    """Each table as its validation node leaves it, "<member>/dataset.csv";
    the configuration names the directories, as the compiler writes it."""
    config = {}
    for member in members:
        directory = folder / member
        directory.mkdir(parents=True)
        if member in replaced:
            (directory / "dataset.csv").write_text(replaced[member])
        else:
            shutil.copy(os.path.join(FIXTURES, TABLES[member]), directory / "dataset.csv")
        config[member] = {"path": str(directory)}
    return config


class Run:
    def __init__(self, tmp_path, version, members=ALL, extra_path=None, **replaced):
        tmp_path.mkdir(parents=True, exist_ok=True)
        script = tmp_path / f"statistics_{version}.py"
        script.write_text(script_text(version), encoding="utf-8")
        self.config = tmp_path / "datalab_config.json"
        self.config.write_text(json.dumps(lay_out_tables(tmp_path / "input", members, replaced),
                                          separators=(",", ":")))
        self.result = tmp_path / "statistics.json"
        env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
        env.update({"PYTHONPATH": os.pathsep.join(p for p in (extra_path, STUBS) if p),
                    "PDS_CONFIG_PATH": str(self.config), "PDS_RESULT_PATH": str(self.result),
                    "PYTHONDONTWRITEBYTECODE": "1"})
        self.proc = script_process.run([sys.executable, str(script)], capture_output=True, text=True, env=env,
                                       timeout=120)

    @property
    def text(self):
        assert self.proc.returncode == 0, self.proc.stderr
        return self.result.read_text()

    @property
    def report(self):
        return json.loads(self.text)


def package_report(tmp_path, members, replaced):
    """The report of the data lab package that v3 and v4 rooms carry."""
    folder = tmp_path / "package_tables"
    config = {member: None for member in ALL}
    for member, value in lay_out_tables(folder, members, replaced).items():
        config[member] = {"path": os.path.join(value["path"], "dataset.csv")}
    path = tmp_path / "package_config.json"
    path.write_text(json.dumps(config))
    with imported("data_lab_v3", tmp_path / "package") as pv:
        return json.dumps(pv.data_lab.compute_statistics("/output", None, pv.data_lab.Config.load(str(path))))


SEGMENTS_PER_USER_V1 = {
    "0": [0.4, 0.5], "1": [0.2, 0.25], "2": [0.0, 0.0], "3": [0.2, 0.25],
    "4": [0.0, 0.0], "5": [0.0, 0.0], "6": [0.0, 0.0], "7": [0.2, 0.0]}
SHARE_PER_SEGMENT = {"s0": 0.4, **{f"s{i}": 0.2 for i in range(1, 10)}}
DEMOGRAPHICS = {"25-34||F": [0.2, 0.3333], "25-34||n/a": [0.2, 0.0], "45-54||M": [0.2, 0.0],
                "n/a||M": [0.2, 0.0], "n/a||n/a": [0.2, 0.6667]}


def test_programs_compile(tmp_path):
    for version in VERSIONS:
        path = tmp_path / f"{version}.py"
        path.write_text(script_text(version), encoding="utf-8")
        py_compile.compile(str(path), doraise=True)


@pytest.mark.parametrize("members,replaced", [
    (ALL, {}),
    (("dataset_users", "dataset_segments"), {}),
    (("dataset_users", "dataset_demographics"), {}),
    (("dataset_users",), {}),
    (("dataset_users", "dataset_demographics"),
     {"dataset_users": "u1,m1\nu2,m2\nu3,m3\n", "dataset_demographics": "u1,,\nu2,30,F\nu3,NA,M\n"}),
    (("dataset_users", "dataset_demographics"), {"dataset_users": "", "dataset_demographics": ""}),
    (("dataset_users", "dataset_segments", "dataset_embeddings"),
     {"dataset_embeddings": "u1,web,1,2,3,4,5,6,7,8,9\nu2,web,1,2,3,4,5,6,7,8,9\n"}),
])
def test_v2_reports_as_the_v3_package(tmp_path, members, replaced):
    run = Run(tmp_path, "v2", members, **replaced)
    assert run.text == package_report(tmp_path, members, replaced)


def every_table_report(order, segments_per_user):
    original = {"matching": 4, "segments": 4, "demographics": 5, "embeddings": 5, "all": 7}
    filtered = {"matching": 3, "segments": 3, "demographics": 4, "embeddings": 5, "all": 5}
    return json.dumps({
        "errors": [],
        "original_number_of_unique_users": {table: original[table] for table in order + ("all",)},
        "filtered_number_of_unique_users": {table: filtered[table] for table in order + ("all",)},
        "segments_per_user_distributions": segments_per_user,
        "share_of_users_per_segment_distribution": SHARE_PER_SEGMENT,
        "demographics_distributions": DEMOGRAPHICS,
    })


def test_v2_on_every_table(tmp_path):
    assert Run(tmp_path, "v2").text == every_table_report(
        ("matching", "segments", "demographics", "embeddings"), SEGMENTS_PER_USER_V1)


@pytest.mark.parametrize("version", ("v0", "v1"))
def test_v0_and_v1_on_every_table(tmp_path, version):
    # The tables load segments first; embeddings come last. v0 divides the
    # matchable users' shares by the 3 distinct users, v1 by the 4 rows.
    second = {"0": 1 / 3, "1": 1 / 3, "3": 1 / 3} if version == "v0" else {"0": 0.5, "1": 0.25, "3": 0.25}
    segments_per_user = {k: [v[0], round(second.get(k, 0.0), 4)] for k, v in SEGMENTS_PER_USER_V1.items()}
    assert Run(tmp_path, version).text == every_table_report(
        ("segments", "matching", "demographics", "embeddings"), segments_per_user)


NINE_SEGMENTS = "u1,s1\nu1,s2\nu2,s3\nu2,s4\nu2,s5\nu3,s6\nu3,s7\nu3,s8\nu3,s9\n"
ELEVEN_COLUMNS = "u1,web,1,2,3,4,5,6,7,8,9\nu2,web,1,2,3,4,5,6,7,8,9\nu3,web,1,2,3,4,5,6,7,8,9\n"


@pytest.mark.parametrize("version", VERSIONS)
@pytest.mark.parametrize("members,replaced,errors", [
    (("dataset_users", "dataset_segments"), {"dataset_segments": NINE_SEGMENTS},
     ["ERROR: At least 10 distinct segments are required, found 9."]),
    (("dataset_users", "dataset_segments", "dataset_embeddings"), {
        "dataset_segments": "\n".join(f"u{i % 3 + 1},s{i}" for i in range(10)), "dataset_embeddings": ELEVEN_COLUMNS},
     ["ERROR: At least 10 distinct embeddings are required, found 9."]),
    (("dataset_users", "dataset_segments", "dataset_demographics"), {
        "dataset_demographics": "".join(f"u{i},{i},{i % 6}\n" for i in range(21)),
        "dataset_users": "".join(f"u{i},m{i}\n" for i in range(21)),
        "dataset_segments": "".join(f"u{i},s{j}\n" for i in range(21) for j in range(2001))},
     ["ERROR: At most 2000 distinct segments are supported, found 2001.",
      "ERROR: At most 20 distinct age values are supported, found 21.",
      "ERROR: At most 5 distinct gender values are supported, found 6."]),
])
def test_failed_checks_leave_the_distributions_null(tmp_path, version, members, replaced, errors):
    report = Run(tmp_path, version, members, **replaced).report
    assert report["errors"] == errors
    assert report["original_number_of_unique_users"]["all"] > 0
    assert report["filtered_number_of_unique_users"]["all"] > 0
    assert [report[k] for k in ("segments_per_user_distributions", "share_of_users_per_segment_distribution",
                                "demographics_distributions")] == [None, None, None]


def test_embedding_limits_and_the_considered_users(tmp_path):
    # 12 columns: 10 embeddings pass both limits. Only u1 and u2 have an
    # embeddings row: the users of the other tables are filtered to them.
    twelve = "u1,web,1,2,3,4,5,6,7,8,9,10\nu2,app,1,2,3,4,5,6,7,8,9,10\n"
    segments = "".join(f"u{1 + i % 2},s{i}\n" for i in range(10)) + "u4,s0\n"
    report = Run(tmp_path, "v0", ("dataset_users", "dataset_segments", "dataset_embeddings"),
                 dataset_embeddings=twelve, dataset_segments=segments).report
    assert report["errors"] == []
    assert report["original_number_of_unique_users"] == {"segments": 3, "matching": 4, "embeddings": 2, "all": 5}
    assert report["filtered_number_of_unique_users"] == {"segments": 2, "matching": 2, "embeddings": 2, "all": 2}
    assert report["segments_per_user_distributions"] == {
        "0": [0.0, 0.0], "1": [0.0, 0.0], "2": [0.0, 0.0], "3": [0.0, 0.0], "4": [0.0, 0.0], "5": [1.0, 1.0]}


def test_v2_without_segments_considers_the_users_table(tmp_path):
    report = Run(tmp_path, "v2", ("dataset_users", "dataset_demographics")).report
    assert report["errors"] == []
    assert report["original_number_of_unique_users"] == {"matching": 4, "demographics": 5, "all": 6}
    assert report["filtered_number_of_unique_users"] == {"matching": 4, "demographics": 3, "all": 4}
    assert report["segments_per_user_distributions"] is None
    assert report["share_of_users_per_segment_distribution"] is None


@pytest.mark.parametrize("version", ("v0", "v1"))
def test_v0_and_v1_need_segments_in_the_configuration(tmp_path, version):
    run = Run(tmp_path, version, ("dataset_users", "dataset_demographics"))
    assert run.proc.returncode != 0
    assert "KeyError: 'dataset_segments'" in run.proc.stderr


@pytest.mark.parametrize("version", VERSIONS)
def test_failures(tmp_path, version):
    wide = Run(tmp_path / "wide", version, ("dataset_users", "dataset_segments"), dataset_segments="u1,s1,x\n")
    assert wide.proc.returncode != 0
    assert "The segments table has 3 columns, expected 2" in wide.proc.stderr
    missing = Run(tmp_path / "missing", version)
    missing.config.unlink()
    missing.proc = script_process.run([sys.executable, str(tmp_path / "missing" / f"statistics_{version}.py")],
                                      capture_output=True, text=True, timeout=60,
                                      env={**os.environ, "PYTHONPATH": STUBS, "PDS_CONFIG_PATH": str(missing.config),
                                           "PDS_RESULT_PATH": str(missing.result)})
    assert missing.proc.returncode != 0
    assert "FileNotFoundError: No data lab config provided" in missing.proc.stderr


def test_the_platform_reader_is_used_when_it_works(tmp_path):
    # A platform reader that gives typed columns under its own names: the
    # program names them by position and keeps them as text.
    platform = tmp_path / "platform" / "parvel_util"
    platform.mkdir(parents=True)
    (platform / "__init__.py").write_text(
        "import os\nimport pandas as pd\n"
        "def read_tabular_data(path):\n"
        "    frame = pd.read_csv(os.path.join(path, 'dataset.csv'), header=None)\n"
        "    frame.columns = ['c%d' % i for i in range(len(frame.columns))]\n"
        "    return frame\n")
    users = "".join(f"{i},{100 + i}\n" for i in range(1, 4))
    segments = "".join(f"{1 + i % 3},{i}\n" for i in range(10))
    report = Run(tmp_path / "run", "v2", ("dataset_users", "dataset_segments"), extra_path=str(tmp_path / "platform"),
                 dataset_users=users, dataset_segments=segments).report
    assert report["errors"] == []
    assert list(report["share_of_users_per_segment_distribution"]) == [str(i) for i in range(10)]
    assert report["segments_per_user_distributions"] == {
        "0": [0.0, 0.0], "1": [0.0, 0.0], "2": [0.0, 0.0], "3": [0.6667, 0.6667], "4": [0.3333, 0.3333]}
