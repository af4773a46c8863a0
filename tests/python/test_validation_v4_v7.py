"""The validation script of the v4 to v7 validation sub-graphs.

The script text is one template stamped with its version. The pandas and CSV
paths run end to end on small fixtures with a stand-in validation program;
Spark is not on test machines, so its paths are checked up to the session they
open (the stand-in session records its arguments and fails).
"""
import importlib.util
import json
import os
import py_compile
import subprocess
import sys

import pytest
import script_process

SOURCE_DIR = os.environ.get(
    "TAMRIC_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
)
TEMPLATE = os.path.join(SOURCE_DIR, "tamric", "templates", "validation", "v4", "run_validation.py")
STUBS = os.path.join(SOURCE_DIR, "tests", "python", "stubs")
VALIDATE = os.path.join(STUBS, "validate_v4_v7.py")
FIXTURES = os.path.join(SOURCE_DIR, "tests", "fixtures", "validation_v4_v7")

VERSIONS = ["v4", "v5", "v6", "v7"]
PANDAS_VERSIONS = ["v5", "v6", "v7"]

# Runs the script as `main` after pointing its working places at test folders.
# The merge of the chunked pipeline imports the script afresh in other
# processes, which get their working folder from the pipeline itself.
# The cgroup folder of the memory limit files is replaced by a test folder too.
RUNNER = """
import importlib.util, sys
path, scratch, work, chunk, text_dtype, cgroup = sys.argv[1:7]
spec = importlib.util.spec_from_file_location("run_validation", path)
module = importlib.util.module_from_spec(spec)
sys.modules["run_validation"] = module
spec.loader.exec_module(module)
module.SCRATCH_DIR = scratch
module.WORK_DIR = work
module.TEXT_DTYPE = text_dtype
module.RUN_SH = module.RUN_SH.replace("/sys/fs/cgroup", cgroup)
module.CGROUP_MEMORY_FILES = tuple(
    p.replace("/sys/fs/cgroup", cgroup) for p in module.CGROUP_MEMORY_FILES)
if chunk != "-":
    module.CHUNK_SIZE = int(chunk)
module.main(sys.argv[7:])
"""

# A container limited to 8 GiB, unless a test says otherwise.
DEFAULT_CGROUP = {"memory.max": "8589934592\n"}


def render(version):
    with open(TEMPLATE, encoding="utf-8") as f:
        text = f.read()
    assert text.count("⟦") == 1 and "⟦version⟧" in text
    return text.replace("⟦version⟧", version)


def text_dtype():
    # pandas' Arrow-backed text type needs pyarrow; without it the plain
    # string type has the same comparison and missing-value behaviour.
    try:
        import pyarrow  # noqa: F401

        return "string[pyarrow]"
    except ImportError:
        return "string"


def load_module(tmp_path, version):
    folder = tmp_path / f"module_{version}"
    folder.mkdir()
    path = folder / "run_validation.py"
    path.write_text(render(version), encoding="utf-8")
    spec = importlib.util.spec_from_file_location(f"run_validation_{version}", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    module.WORK_DIR = str(tmp_path)
    return module


class Run:
    def __init__(self, tmp_path, version, input_bytes, config, output="dataset.csv",
                 args=(), chunk_size=None, env=None, cgroup=None):
        self.dir = tmp_path
        for name in ("input", "scratch", "work", "output", "cgroup"):
            (tmp_path / name).mkdir(parents=True, exist_ok=True)
        for name, text in (DEFAULT_CGROUP if cgroup is None else cgroup).items():
            (tmp_path / "cgroup" / name).parent.mkdir(parents=True, exist_ok=True)
            (tmp_path / "cgroup" / name).write_text(text)
        self.script = tmp_path / "input" / "run_validation.py"
        self.script.write_text(render(version), encoding="utf-8")
        self.input = tmp_path / "input" / "input_data"
        if input_bytes is not None:
            self.input.write_bytes(input_bytes)
        self.config = tmp_path / "input" / "validation_config"
        with open(os.path.join(FIXTURES, config), "rb") as f:
            self.config.write_bytes(f.read())
        self.output = tmp_path / "output" / output
        self.report_path = tmp_path / "output" / "validation-report.json"
        self.types = tmp_path / "output" / "types"
        self.spark_log = tmp_path / "spark_calls.jsonl"
        command = [
            sys.executable, "-c", RUNNER, str(self.script),
            str(tmp_path / "scratch"), str(tmp_path / "work"),
            str(chunk_size) if chunk_size else "-", text_dtype(), str(tmp_path / "cgroup"),
            "--input", str(self.input), "--config", str(self.config), "--bin", VALIDATE,
            "--output", str(self.output), "--report", str(self.report_path),
            "--types", str(self.types), *args,
        ]
        # The script runs no code of ours that is instrumented; the sanitizer
        # runtimes preloaded for sanitizer runs would only trip system tools.
        run_env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
        run_env.update({
            "PYTHONPATH": STUBS,
            "PATH": "/usr/bin:/bin:" + os.environ.get("PATH", ""),
            "PARVEL_SPARK_STUB_LOG": str(self.spark_log),
            "PYTHONDONTWRITEBYTECODE": "1",
        })
        run_env.update(env or {})
        self.proc = script_process.run(command, capture_output=True, text=True, env=run_env, timeout=300)

    @property
    def report(self):
        return json.loads(self.report_path.read_text())["report"]

    @property
    def spark_calls(self):
        if not self.spark_log.exists():
            return []
        return [json.loads(line) for line in self.spark_log.read_text().splitlines()]

    def expect(self, status):
        assert self.proc.returncode == status, self.proc.stdout + self.proc.stderr
        # The numbered copy never outlives the script.
        assert not (self.dir / "scratch" / "dataset.csv").exists()
        return self


def fixture_bytes(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


# ---------------------------------------------------------------------------
# Texts


@pytest.mark.parametrize("version", VERSIONS)
def test_script_and_shell_texts_compile(tmp_path, version):
    path = tmp_path / "run_validation.py"
    path.write_text(render(version), encoding="utf-8")
    py_compile.compile(str(path), doraise=True)
    module = load_module(tmp_path, version)
    for text in (module.RUN_SH, module.FILTER_SH, module.MERGE_SH):
        subprocess.run(["bash", "-n"], input=text, text=True, check=True)


def test_options_per_version(tmp_path):
    v4 = load_module(tmp_path, "v4")
    with pytest.raises(SystemExit):
        v4.parse_args(["--force-spark"])
    v5 = load_module(tmp_path, "v5")
    parsed = v5.parse_args(["--input", "x"])
    assert (parsed.force_spark, parsed.spark_threshold_bytes) == (False, 5_000_000_000)
    parsed = v5.parse_args(["--force-spark", "--spark-threshold-bytes", "12"])
    assert (parsed.force_spark, parsed.spark_threshold_bytes) == (True, 12)


# ---------------------------------------------------------------------------
# End to end on the direct path


@pytest.mark.parametrize("version", VERSIONS)
def test_valid_data_passes_and_is_published_unchanged(tmp_path, version):
    data = fixture_bytes("people_valid.csv")
    run = Run(tmp_path, version, data, "config_people.json").expect(0)
    assert run.output.read_bytes() == data
    assert run.report["outcome"] == "PASSED"
    assert "uniqueness" not in run.report
    assert json.loads(run.types.read_text())["backtrace"] == "1"
    assert "Initial copy took " in run.proc.stdout
    assert "Validation pipeline took " in run.proc.stdout
    assert run.spark_calls == []


@pytest.mark.parametrize("version", VERSIONS)
def test_empty_line_becomes_two_blanks(tmp_path, version):
    # Kept as the system has always published it: downstream row numbers
    # depend on it.
    run = Run(tmp_path, version, fixture_bytes("words_with_empty_line.csv"),
              "config_text.json").expect(0)
    assert run.output.read_bytes() == b"alpha\n  \nalpha\ngamma\n"
    assert run.report["outcome"] == "PASSED"


@pytest.mark.parametrize("version", VERSIONS)
def test_type_and_null_errors_fail_the_report(tmp_path, version):
    run = Run(tmp_path, version, fixture_bytes("people_errors.csv"), "config_people.json").expect(0)
    report = run.report
    assert report["outcome"] == "FAILED"
    assert report["numInvalidRowsTotal"] == 4
    cells = {
        (e["location"]["row"], e["location"]["column"], e["code"])
        for column in report["columns"] for e in column["recordedErrors"]
    }
    # Column indexes are the data's own: the line numbers never reach the program.
    assert cells == {(1, 0, "INVALID_INTEGER"), (2, 0, "NULL_VALUE"), (3, 2, "INVALID_FLOAT")}
    assert report["schema"]["recordedErrors"] == [{"code": "WRONG_COLUMN_COUNT", "row": 4}]
    # v4 publishes whatever the outcome; later versions publish nothing.
    if version == "v4":
        assert run.output.read_bytes() == fixture_bytes("people_errors.csv")
    else:
        assert not run.output.exists()


@pytest.mark.parametrize("version", PANDAS_VERSIONS)
def test_failed_report_skips_duplicate_search(tmp_path, version):
    run = Run(tmp_path, version, fixture_bytes("people_errors.csv"),
              "config_people_keys.json").expect(0)
    assert run.report["outcome"] == "FAILED"
    assert "uniqueness" not in run.report
    assert not run.output.exists()
    assert run.spark_calls == []


@pytest.mark.parametrize("version", PANDAS_VERSIONS)
def test_duplicates_with_pandas(tmp_path, version):
    data = fixture_bytes("people_duplicates.csv")
    run = Run(tmp_path, version, data, "config_people_keys.json").expect(0)
    uniqueness = run.report["uniqueness"]
    # Every row of a group counts, the first one included.
    assert uniqueness["numErrorsTotal"] == 7
    assert uniqueness["recordedErrors"] == (
        [{"code": "DUPLICATE_KEY", "location": {"row": r, "columns": [0]}} for r in (0, 2, 3, 4, 5)]
        + [{"code": "DUPLICATE_KEY", "location": {"row": r, "columns": [1, 2]}} for r in (1, 6)]
    )
    assert run.report["outcome"] == "FAILED"
    assert run.output.read_bytes() == data
    assert "Finding duplicates took " in run.proc.stdout
    assert "Writing out file took " in run.proc.stdout
    assert run.spark_calls == []
    # The report is rewritten indented by two blanks.
    assert run.report_path.read_text().startswith('{\n  "version"')


@pytest.mark.parametrize("version", PANDAS_VERSIONS)
def test_duplicates_record_ten_smallest_rows_and_count_all(tmp_path, version):
    lines = [f"{i},x{i},1.0" for i in range(20)]
    for row in range(3, 18):
        lines[row] = f"7,y{row},1.0"
    run = Run(tmp_path, version, ("\n".join(lines) + "\n").encode(),
              "config_people_keys.json").expect(0)
    uniqueness = run.report["uniqueness"]
    assert uniqueness["numErrorsTotal"] == 15
    assert [e["location"]["row"] for e in uniqueness["recordedErrors"]] == list(range(3, 13))


@pytest.mark.parametrize("version", PANDAS_VERSIONS)
def test_unique_keys_pass_and_empty_lines_keep_line_numbers(tmp_path, version):
    run = Run(tmp_path, version, b"alpha\n\nbeta\nalpha\n", "config_text_key.json").expect(0)
    uniqueness = run.report["uniqueness"]
    # The empty line is not numbered, so "alpha" stands on rows 0 and 2.
    assert uniqueness == {
        "recordedErrors": [
            {"code": "DUPLICATE_KEY", "location": {"row": 0, "columns": [0]}},
            {"code": "DUPLICATE_KEY", "location": {"row": 2, "columns": [0]}},
        ],
        "numErrorsTotal": 2,
    }
    run2 = Run(tmp_path / "unique", version, b"alpha\nbeta\n", "config_text_key.json").expect(0)
    assert run2.report["uniqueness"] == {"recordedErrors": [], "numErrorsTotal": 0}
    assert run2.report["outcome"] == "PASSED"


@pytest.mark.parametrize("version", PANDAS_VERSIONS)
def test_only_empty_cells_are_missing_keys(tmp_path, version):
    # "NA", "null" and "N/A" are texts like any other; the two empty cells
    # are both missing, and missing keys are equal.
    data = b"1,NA\n2,\n3,null\n4,\n5,N/A\n6,nan\n"
    run = Run(tmp_path, version, data, "config_two_text_key.json").expect(0)
    uniqueness = run.report["uniqueness"]
    assert uniqueness["numErrorsTotal"] == 2
    assert [e["location"]["row"] for e in uniqueness["recordedErrors"]] == [1, 3]
    assert run.output.read_bytes() == data


@pytest.mark.parametrize("version", PANDAS_VERSIONS)
def test_input_of_empty_lines_only(tmp_path, version):
    # The numbered copy holds nothing but blanks, which the reader skips: no
    # rows, so no duplicates, and the CSV data set keeps the lines as blanks.
    run = Run(tmp_path, version, b"\n\n", "config_text_key.json").expect(0)
    assert run.report["uniqueness"] == {"recordedErrors": [], "numErrorsTotal": 0}
    assert run.report["outcome"] == "PASSED"
    assert run.output.read_bytes() == b"  \n  \n"


@pytest.mark.parametrize("version", VERSIONS)
def test_empty_input(tmp_path, version):
    run = Run(tmp_path, version, b"", "config_people_keys.json").expect(0)
    assert run.output.read_bytes() == b""
    assert "uniqueness" not in run.report
    assert run.spark_calls == []


@pytest.mark.parametrize("version,message", [
    ("v4", "Failed to add line numbers"),
    ("v5", "Input file does not exist"),
    ("v6", "Input file does not exist"),
    ("v7", "Input file does not exist"),
])
def test_missing_input(tmp_path, version, message):
    run = Run(tmp_path, version, None, "config_people.json").expect(1)
    assert message in run.proc.stderr
    assert not run.output.exists()


@pytest.mark.parametrize("version", VERSIONS)
def test_validation_program_failure(tmp_path, version):
    run = Run(tmp_path, version, fixture_bytes("people_valid.csv"), "config_people.json",
              env={"VALIDATE_STUB_FAIL_ON": "dan"}).expect(1)
    assert "Validation command error" in run.proc.stderr
    assert not run.output.exists()
    # The copy without numbers made for the program is gone too.
    assert list((tmp_path / "scratch").iterdir()) == []


# ---------------------------------------------------------------------------
# Where Spark takes over (up to the session it opens)


def test_v4_searches_duplicates_with_spark(tmp_path):
    run = Run(tmp_path, "v4", fixture_bytes("people_duplicates.csv"),
              "config_people_keys.json").expect(1)
    scratch = str(tmp_path / "scratch")
    assert run.spark_calls == [{"working_dir": scratch, "name": "Validation",
                                "input_files": [os.path.join(scratch, "dataset.csv")]}]
    assert not run.output.exists()


@pytest.mark.parametrize("version,args,spark", [
    ("v5", ["--force-spark"], True),
    ("v5", ["--spark-threshold-bytes", "69"], True),   # input is 70 bytes
    ("v5", ["--spark-threshold-bytes", "70"], False),  # exactly the threshold: pandas
    ("v6", ["--force-spark"], True),
    ("v7", ["--spark-threshold-bytes", "69"], True),
    ("v7", [], False),
])
def test_spark_threshold(tmp_path, version, args, spark):
    data = fixture_bytes("people_duplicates.csv")
    assert len(data) == 70
    run = Run(tmp_path, version, data, "config_people_keys.json", args=args)
    run.expect(1 if spark else 0)
    calls = run.spark_calls
    assert len(calls) == (1 if spark else 0)
    if not spark:
        assert run.report["uniqueness"]["numErrorsTotal"] == 7
        return
    call = calls[0]
    assert (call["working_dir"], call["name"]) == (str(tmp_path / "scratch"), "Validation")
    if version == "v5":
        assert call["input_files"] == [str(tmp_path / "scratch" / "dataset.csv")]
        assert "config" not in call
    else:
        assert "input_files" not in call
        keys = [pair[0] for pair in call["config"]]
        assert keys == ["spark.sql.shuffle.partitions", "spark.default.parallelism",
                        "spark.driver.cores", "spark.driver.memory"]
        assert "Get optimal spark settings" in run.proc.stdout
        assert "Spark settings:" in run.proc.stdout


@pytest.mark.parametrize("version", ["v6", "v7"])
def test_spark_settings_are_computed_without_spark(tmp_path, version):
    run = Run(tmp_path, version, fixture_bytes("people_valid.csv"), "config_people.json").expect(0)
    # A numbered copy that small gets a single partition; the driver gets the
    # container's 8 GiB but 1 GiB.
    assert "('spark.sql.shuffle.partitions', '1')" in run.proc.stdout
    assert "('spark.driver.memory', '7516192768')\n" in run.proc.stdout


def test_v4_parquet_output_goes_through_spark(tmp_path):
    run = Run(tmp_path, "v4", b"", "config_people.json", output="dataset.parquet").expect(1)
    # The empty data set's session gets no input files.
    assert run.spark_calls == [{"working_dir": str(tmp_path / "scratch"), "name": "Validation"}]


@pytest.mark.parametrize("version", PANDAS_VERSIONS)
def test_parquet_with_pandas(tmp_path, version):
    pq = pytest.importorskip("pyarrow.parquet")
    run = Run(tmp_path, version, fixture_bytes("people_valid.csv"), "config_people.json",
              output="dataset.parquet").expect(0)
    table = pq.read_table(str(run.output))
    assert [str(f.type) for f in table.schema] == ["int32", "string", "float"]
    assert table.schema.names == ["id", "name", "c2"]
    assert table.column("id").to_pylist() == [1, 2, 3, 4]
    assert table.column("name").to_pylist() == ["ann", "bob", None, "dan"]
    empty = Run(tmp_path / "empty", version, b"", "config_people.json",
                output="dataset.parquet").expect(0)
    assert pq.read_table(str(empty.output)).num_rows == 0


# ---------------------------------------------------------------------------
# The chunked path


@pytest.mark.parametrize("version", ["v4", "v7"])
def test_chunked_pipeline_matches_direct_path(tmp_path, version):
    # 80 lines in chunks of 16 bytes, one numbered line each: more than 64 chunks, so a
    # partial merge runs before the final one.
    lines = [f"{i:04d},n{i:02d},1.5" for i in range(80)]
    for row, bad in ((5, "x"), (41, "y"), (77, "z")):
        lines[row] = f"{bad:>4},n{row:02d},1.5"
    lines[66] = f"{66:04d},n66"
    data = ("\n".join(lines) + "\n").encode()
    # The chunk size applies to the numbered copy.
    chunked = Run(tmp_path / "chunked", version, data, "config_people.json", chunk_size=16).expect(0)
    direct = Run(tmp_path / "direct", version, data, "config_people.json").expect(0)
    assert "Parallelism is " in chunked.proc.stdout
    assert "Merge high=64" in chunked.proc.stdout
    merged, single = chunked.report, direct.report
    assert merged["outcome"] == single["outcome"] == "FAILED"
    assert merged["numInvalidRowsTotal"] == single["numInvalidRowsTotal"] == 4
    rows = [e["location"]["row"] for c in merged["columns"] for e in c["recordedErrors"]]
    assert rows == [5, 41, 77]
    assert merged["schema"]["recordedErrors"] == [{"code": "WRONG_COLUMN_COUNT", "row": 66}]
    assert json.loads(chunked.report_path.read_text())["version"] == "v0"
    assert chunked.types.exists()
    if version == "v4":
        assert chunked.output.read_bytes() == data
    # Nothing of the chunks is left behind.
    leftovers = [p.name for p in (tmp_path / "chunked" / "work").iterdir()
                 if p.name.startswith(("input_", "output_", "types_", "row_count_"))]
    assert leftovers == []


@pytest.mark.parametrize("chunk_size,parallel", [(9, True), (10, False)])
def test_size_test_applies_to_the_numbered_copy(tmp_path, chunk_size, parallel):
    # 7 bytes of input, 9 bytes numbered ("0,abcdef\n").
    run = Run(tmp_path, "v5", b"abcdef\n", "config_text.json", chunk_size=chunk_size).expect(0)
    assert ("Parallelism is " in run.proc.stdout) == parallel
    assert run.report["outcome"] == "PASSED"
    assert run.output.read_bytes() == b"abcdef\n"


def processors():
    return len(os.sched_getaffinity(0))


@pytest.mark.parametrize("cgroup,parallelism", [
    ({"memory.max": "8589934592\n"}, None),
    ({"memory.max": "max\n"}, None),  # no limit: the machine's available memory
    ({"memory/memory.limit_in_bytes": "536870912\n"}, max(1, min(3, processors() - 1))),
    ({"memory.max": "104857600\n"}, 1),  # too little for one worker: still one
])
def test_parallelism_from_memory_limit(tmp_path, cgroup, parallelism):
    data = "".join(f"{i:04d},n{i:02d},1.5\n" for i in range(6)).encode()
    # v5: the Spark settings of later versions would need the machine's memory too.
    run = Run(tmp_path, "v5", data, "config_people.json", chunk_size=24, cgroup=cgroup).expect(0)
    if parallelism is None:
        parallelism = min(12, max(1, processors() - 1))
    assert f"Parallelism is {parallelism}\n" in run.proc.stdout
    assert run.report["outcome"] == "PASSED"
    assert run.output.read_bytes() == data


def test_parallel_path_without_memory_limit_file_fails(tmp_path):
    data = "".join(f"{i:04d},n{i:02d},1.5\n" for i in range(6)).encode()
    run = Run(tmp_path, "v4", data, "config_people.json", chunk_size=24, cgroup={}).expect(1)
    assert "Cannot determine available memory" in run.proc.stdout
    assert "Validation command error" in run.proc.stderr
    assert not run.output.exists()


def test_failing_chunk_fails_the_pipeline(tmp_path):
    data = "".join(f"{i:04d},n{i:02d},1.5\n" for i in range(10)).encode()
    run = Run(tmp_path, "v6", data, "config_people.json", chunk_size=24,
              env={"VALIDATE_STUB_FAIL_ON": "n07"}).expect(1)
    assert "Error during validation" in run.proc.stdout
    assert "Validation command error" in run.proc.stderr


# ---------------------------------------------------------------------------
# Merge of chunk reports


def chunk_report(outcome="PASSED", cells=(), schema_rows=(), table_errors=0, invalid=0):
    columns = {}
    for column, row in cells:
        columns.setdefault(column, []).append(
            {"code": "X", "location": {"row": row, "column": column}})
    return {"version": "whatever", "report": {
        "columns": [{"column": c, "recordedErrors": e, "numErrorsTotal": len(e)}
                    for c, e in columns.items()],
        "schema": {"recordedErrors": [{"code": "S", "row": r} for r in schema_rows],
                   "numErrorsTotal": len(schema_rows)},
        "table": {"recordedErrors": [{"code": "T", "n": i} for i in range(table_errors)],
                  "numErrorsTotal": table_errors},
        "outcome": outcome,
        "numInvalidRowsTotal": invalid,
    }}


def test_merge_shifts_cell_and_schema_rows_but_not_table_errors(tmp_path):
    m = load_module(tmp_path, "v5")
    merged = m.initial_merged_report()
    m.merge_report(merged, chunk_report(cells=[(1, 0)], schema_rows=[2], table_errors=1, invalid=2), 0)
    m.merge_report(merged, chunk_report("FAILED", cells=[(1, 3), (0, 4)], schema_rows=[1],
                                        table_errors=1, invalid=3), 100)
    m.merge_report(merged, chunk_report(), 200)
    report = merged["report"]
    assert merged["version"] == "v0"
    assert [(c["column"], [e["location"]["row"] for e in c["recordedErrors"]], c["numErrorsTotal"])
            for c in report["columns"]] == [(1, [0, 103], 2), (0, [104], 1)]
    assert [e["row"] for e in report["schema"]["recordedErrors"]] == [2, 101]
    assert report["table"]["recordedErrors"] == [{"code": "T", "n": 0}, {"code": "T", "n": 0}]
    assert (report["outcome"], report["numInvalidRowsTotal"]) == ("FAILED", 5)


def test_merge_records_at_most_499_of_each_kind(tmp_path):
    m = load_module(tmp_path, "v6")
    merged = m.initial_merged_report()
    for _ in range(3):
        m.merge_report(merged, chunk_report(cells=[(0, r) for r in range(150)]
                                            + [(1, r) for r in range(150)],
                                            schema_rows=range(300), table_errors=300), 0)
    report = merged["report"]
    assert sum(len(c["recordedErrors"]) for c in report["columns"]) == 499
    assert [c["numErrorsTotal"] for c in report["columns"]] == [450, 450]
    assert len(report["schema"]["recordedErrors"]) == 499
    assert report["schema"]["numErrorsTotal"] == 900
    assert len(report["table"]["recordedErrors"]) == 499
    assert report["table"]["numErrorsTotal"] == 900


def test_merge_result_resumes_at_first_missing_chunk(tmp_path):
    m = load_module(tmp_path, "v4")
    work = tmp_path

    def finish(k, rows, report):
        (work / f"output_{k}.json").write_text(json.dumps(report))
        (work / f"row_count_{k}").write_text(f"{rows}\n")
        (work / f"types_{k}").write_text(f"types of {k}")

    finish(1, 10, chunk_report(cells=[(0, 1)]))
    finish(3, 10, chunk_report(cells=[(0, 2)]))
    # Chunk 2 is still being validated: its report is half written and its
    # row count not there yet.
    (work / "output_2.json").write_text('{"version": ')
    m.merge_result(3, str(work))
    assert (work / "merge_low_watermark").read_text() == "1"
    assert (work / "merge_row_offset").read_text() == "10"
    assert (work / "output_3.json").exists()
    finish(2, 7, chunk_report("FAILED", cells=[(0, 5)]))
    m.merge_result(3, str(work))
    assert (work / "merge_low_watermark").read_text() == "3"
    assert (work / "merge_row_offset").read_text() == "27"
    assert (work / "merge_types").read_text() == "types of 3"
    merged = json.loads((work / "merge_current").read_text())
    assert [e["location"]["row"] for e in merged["report"]["columns"][0]["recordedErrors"]] == [1, 15, 19]
    assert merged["report"]["outcome"] == "FAILED"
    assert sorted(p.name for p in work.iterdir() if p.name.startswith(("output_", "row_count_"))) == []


# ---------------------------------------------------------------------------
# Spark settings


MIB = 1024 * 1024
GIB = 1024 * MIB


@pytest.mark.parametrize("file_size,partitions", [
    (1 * GIB, 26),
    (100 * MIB, 3),
    (10 * GIB, 32),
    (0, 200),
])
def test_partition_examples(tmp_path, capsys, file_size, partitions):
    m = load_module(tmp_path, "v6")
    data = tmp_path / "dataset.csv"
    with open(data, "wb") as f:
        f.truncate(file_size)  # sparse: the size is all that counts
    settings = m.spark_settings([str(data)], memory=16 * GIB, cpus=8)
    assert settings == [
        ("spark.sql.shuffle.partitions", str(partitions)),
        ("spark.default.parallelism", str(partitions)),
        ("spark.driver.cores", "8"),
        ("spark.driver.memory", "16106127360"),
    ]
    out = capsys.readouterr().out
    assert "Spark settings:\n('spark.sql.shuffle.partitions', '%d')\n" % partitions in out
    if file_size:
        assert "Max target partition size: %d\n" % (320 * MIB) in out
        assert "Target partition size: %d\n" % ((320 if file_size == 10 * GIB else 40) * MIB) in out


def test_spark_memory_is_cut_to_4096_and_target_never_below_32_mib(tmp_path):
    m = load_module(tmp_path, "v7")
    data = tmp_path / "d"
    with open(data, "wb") as f:
        f.truncate(5 * GIB)
    settings = dict(m.spark_settings([str(data)], memory=GIB + 4096 * 10 + 123, cpus=64))
    assert settings["spark.driver.memory"] == str(4096 * 10)
    assert settings["spark.sql.shuffle.partitions"] == str(5 * GIB // (32 * MIB))


def test_container_memory(tmp_path, capsys):
    m = load_module(tmp_path, "v6")
    first, second = tmp_path / "memory.max", tmp_path / "memory.limit_in_bytes"
    files = (str(first), str(second))
    assert m.container_memory(files, lambda: 1234) == 4 * GIB
    assert "Unable to determine available memory from cgroup, assuming 4G" in capsys.readouterr().out
    second.write_text("8589934592\n")
    assert m.container_memory(files, lambda: 1234) == 8 * GIB
    first.write_text(" max \n")
    assert m.container_memory(files, lambda: 1234) == 1234
    first.write_text("17179869184")
    assert m.container_memory(files, lambda: 1234) == 16 * GIB


def test_data_size(tmp_path):
    m = load_module(tmp_path, "v6")
    folder = tmp_path / "parts"
    (folder / "sub").mkdir(parents=True)
    (folder / "a").write_bytes(b"12345")
    (folder / "sub" / "b").write_bytes(b"123")
    assert m.data_size(str(folder)) == 8
    assert m.data_size(str(folder / "a")) == 5
    (tmp_path / "empty.parquet").mkdir()
    assert m.data_size(str(tmp_path / "empty.parquet")) == 0
    assert m.data_size(str(tmp_path / "missing.parquet")) == 0
    missing = str(tmp_path / "missing.csv")
    with pytest.raises(Exception) as error:
        m.data_size(missing)
    assert str(error.value) == f"The path {missing} is neither a file nor a directory."


# ---------------------------------------------------------------------------
# Configuration


def test_column_schema_and_key_tuples(tmp_path):
    m = load_module(tmp_path, "v5")
    config = {"columns": [
        {"name": "a", "formatType": "INTEGER", "allowNull": False},
        {"name": "", "formatType": "FLOAT"},
        {"formatType": "DATE_ISO8601", "allowNull": True},
        {"name": "h", "formatType": "HASH_SHA256_HEX"},
        {"name": "s"},
    ]}
    assert m.column_schema(config) == [
        ("a", "int", False), ("c1", "float", True), ("c2", "text", True),
        ("h", "text", True), ("s", "text", True),
    ]
    assert m.unique_key_tuples(config) == []
    assert m.unique_key_tuples({**config, "table": {}}) == []
    assert m.unique_key_tuples({**config, "table": {"uniqueness": {"uniqueKeys": []}}}) == []
    keys = [{"columns": [0, 2]}]
    assert m.unique_key_tuples({**config, "table": {"uniqueness": {"uniqueKeys": keys}}}) == keys


def test_pandas_duplicate_search_counts_whole_groups(tmp_path):
    pd = pytest.importorskip("pandas")
    m = load_module(tmp_path, "v5")
    data = pd.DataFrame({0: ["a", "a", "a", "b", None, None], 1: ["x", "y", "x", "x", "z", "z"]},
                        dtype="string")
    total, errors = m.find_duplicates_pandas(data, [{"columns": [0]}, {"columns": [0, 1]}])
    # Three equal keys count 3; missing values are equal to each other.
    assert total == 5 + 4
    assert [(e["location"]["columns"], e["location"]["row"]) for e in errors] == [
        ([0], 0), ([0], 1), ([0], 2), ([0], 4), ([0], 5),
        ([0, 1], 0), ([0, 1], 2), ([0, 1], 4), ([0, 1], 5),
    ]
    # A key tuple without columns gives every row the same key, as Spark's
    # window without partition columns does.
    total, errors = m.find_duplicates_pandas(data, [{"columns": []}])
    assert total == 6
    assert [e["location"] for e in errors] == [{"row": r, "columns": []} for r in range(6)]
    assert m.find_duplicates_pandas(data.head(1), [{"columns": []}]) == (0, [])
