"""The programs that the table validation and environment nodes carry: syntax
checks of every text, and runs of the check script, the pandas validation
pipeline and the validation package script on small fixtures, with stand-ins
for the enclave's validation program and validation package.

The scripts use fixed enclave paths (/input, /output, /tmp, /scratch, the
cgroup files); each run rewrites those prefixes in a copy of the script so it
works inside a test directory.
"""
import importlib.util
import json
import os
import py_compile
import shutil
import subprocess
import sys
from pathlib import Path

import pytest
import script_process

SOURCE_DIR = Path(os.environ.get("TAMRIC_SOURCE_DIR", Path(__file__).resolve().parents[2]))
TEMPLATES = SOURCE_DIR / "tamric" / "templates"
FIXTURES = SOURCE_DIR / "tests" / "fixtures" / "validation"
STUBS = SOURCE_DIR / "tests" / "python" / "stubs"
# The Debian interpreter: it has pandas.
PYTHON = "/usr/bin/python3"
# Guards against a hang only; no test depends on how fast anything runs.
HANG_GUARD_SECONDS = 600

V2_SCRIPT = TEMPLATES / "validation" / "v2" / "run_validation.py"
V8_SCRIPT = TEMPLATES / "validation" / "v8" / "run_validation.py"
CHECK_SCRIPT = TEMPLATES / "validation" / "shared" / "check_validation.py"
ENV_CREATION = TEMPLATES / "environment" / "env_creation.py"
ENV_ACTIVATION = TEMPLATES / "environment" / "env_activation.sh"


def rewrite(text, replacements):
    for old, new in replacements.items():
        assert old in text, f"{old!r} does not occur in the script"
        text = text.replace(old, new)
    return text


def run_env(**extra):
    env = dict(os.environ)
    # The scripts run system tools only; the sanitizer runtimes that the
    # sanitizer build preloads would report the tools' own allocations.
    env.pop("LD_PRELOAD", None)
    env["PATH"] = "/usr/bin:/bin:" + env.get("PATH", "")
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    env.update(extra)
    return env


def load_module(path, name):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# --- texts -------------------------------------------------------------------


def test_environment_scripts_are_byte_exact():
    creation = ENV_CREATION.read_bytes()
    activation = ENV_ACTIVATION.read_bytes()
    assert len(creation) == 2351
    assert len(activation) == 1362
    assert creation.count(b"\n") == 57 and not creation.endswith(b"\n")
    assert activation.count(b"\n") == 27 and not activation.endswith(b"\n")
    assert creation.splitlines()[39] == b"    "
    assert activation.endswith(b'exec python "$1"')


def test_requirements_texts():
    expected = {
        "v8": b"pv_validation==0.1.1-rc2\n",
        "v9": b"pv_validation==0.1.2\n",
        "v10": b"pv_validation==0.1.3",
        "v11": b"pv_validation==0.1.4",
        "v12": b"pv_validation==0.1.5\n",
        "v13": b"pv_validation==0.1.7\n",
        "v14": b"pv_validation==0.1.8\n",
        "v15": b"pv_validation==0.2.1\n",
    }
    for version, text in expected.items():
        assert (TEMPLATES / "validation" / version / "requirements.txt").read_bytes() == text, version


def python_texts():
    return [ENV_CREATION, CHECK_SCRIPT, V2_SCRIPT, V8_SCRIPT]


@pytest.mark.parametrize("path", python_texts(), ids=lambda p: str(p.relative_to(TEMPLATES)))
def test_python_texts_compile(path, tmp_path):
    py_compile.compile(str(path), cfile=str(tmp_path / "out.pyc"), doraise=True)


def shell_texts():
    v2 = load_module(V2_SCRIPT, "run_validation_v2_texts")
    return {
        "environment/env_activation.sh": ENV_ACTIVATION.read_text(),
        "v2 run.sh": v2.RUN_SH,
        "v2 filter.sh": v2.FILTER_SH,
        "v2 merge.sh": v2.MERGE_SH,
    }


@pytest.mark.parametrize("name", sorted(shell_texts()))
def test_shell_texts_parse(name, tmp_path):
    path = tmp_path / "script.sh"
    path.write_text(shell_texts()[name])
    result = subprocess.run(["bash", "-n", str(path)], capture_output=True, text=True)
    assert result.returncode == 0, result.stderr


# --- check stage -------------------------------------------------------------


@pytest.mark.parametrize(
    "report, status, stderr",
    [
        ({"report": {"outcome": "PASSED"}}, 0, ""),
        ({"version": "v0", "report": {"outcome": "PASSED", "columns": []}}, 0, ""),
        ({"report": {"outcome": "FAILED"}}, 1, "Validation failed\n"),
        ({"report": {"outcome": "passed"}}, 1, "Validation failed\n"),
        ({"report": {"outcome": None}}, 1, "Validation failed\n"),
        ({"report": {}}, 1, "Cannot parse outcome of validation report\n"),
        ({"outcome": "PASSED"}, 1, "Cannot parse outcome of validation report\n"),
        ({"report": "PASSED"}, 1, "Cannot parse outcome of validation report\n"),
        ([], 1, "Cannot parse outcome of validation report\n"),
    ],
)
def test_check_validation(report, status, stderr, tmp_path):
    report_path = tmp_path / "validation-report.json"
    report_path.write_text(json.dumps(report))
    script = tmp_path / "check_validation.py"
    script.write_text(
        rewrite(CHECK_SCRIPT.read_text(), {"/input/validation/validation-report.json": str(report_path)})
    )
    result = script_process.run([PYTHON, str(script)], capture_output=True, text=True, env=run_env())
    assert (result.returncode, result.stderr) == (status, stderr)


def test_check_validation_fails_without_report(tmp_path):
    script = tmp_path / "check_validation.py"
    script.write_text(
        rewrite(
            CHECK_SCRIPT.read_text(),
            {"/input/validation/validation-report.json": str(tmp_path / "missing.json")},
        )
    )
    result = script_process.run([PYTHON, str(script)], capture_output=True, text=True, env=run_env())
    assert result.returncode == 1


# --- v2/v3 pandas validation pipeline ----------------------------------------


class Pipeline:
    """A copy of the v2 script whose /tmp and cgroup paths point into a test
    directory, with an optional smaller chunk size so small fixtures take the
    parallel path."""

    def __init__(self, tmp_path, chunk_size=None):
        self.root = tmp_path
        self.work = tmp_path / "work"
        self.cgroup = tmp_path / "cgroup"
        self.out = tmp_path / "out"
        for d in (self.work, self.cgroup, self.out):
            d.mkdir()
        replacements = {"/tmp/": f"{self.work}/", "/sys/fs/cgroup/": f"{self.cgroup}/"}
        if chunk_size is not None:
            replacements['CHUNK_SIZE = "67108864"'] = f'CHUNK_SIZE = "{chunk_size}"'
        self.script = tmp_path / "run_validation.py"
        self.script.write_text(rewrite(V2_SCRIPT.read_text(), replacements))
        self.validate = tmp_path / "validate"
        shutil.copyfile(STUBS / "validate", self.validate)
        self.validate.chmod(0o755)
        self.calls = tmp_path / "validate.log"
        self.output = self.out / "dataset.csv"
        self.report_path = self.out / "validation-report.json"
        self.types = self.out / "types"

    def set_memory_limit(self, text, version=2):
        if version == 2:
            (self.cgroup / "memory.max").write_text(text)
        else:
            (self.cgroup / "memory").mkdir(exist_ok=True)
            (self.cgroup / "memory" / "memory.limit_in_bytes").write_text(text)

    def run(self, input_path, config, **env):
        command = [
            PYTHON, str(self.script),
            "--input", str(input_path),
            "--config", str(config),
            "--bin", str(self.validate),
            "--output", str(self.output),
            "--report", str(self.report_path),
            "--types", str(self.types),
        ]
        return script_process.run(
            command,
            capture_output=True,
            text=True,
            env=run_env(STUB_VALIDATE_LOG=str(self.calls), **env),
            timeout=HANG_GUARD_SECONDS,
        )

    def report(self):
        return json.loads(self.report_path.read_text())

    def validated_inputs(self):
        if not self.calls.exists():
            return []
        return [line.split()[0] for line in self.calls.read_text().splitlines()]


def v2_fixture(name):
    return FIXTURES / "v2" / name


def test_direct_path_passes_and_copies_input(tmp_path):
    pipeline = Pipeline(tmp_path)
    result = pipeline.run(v2_fixture("valid.csv"), v2_fixture("config_no_table.json"))
    assert result.returncode == 0, result.stderr
    report = pipeline.report()
    assert report["report"]["outcome"] == "PASSED"
    # Written by the program itself: its version stays.
    assert report["version"] == "stub"
    assert "uniqueness" not in report["report"]
    assert pipeline.output.read_bytes() == v2_fixture("valid.csv").read_bytes()
    assert json.loads(pipeline.types.read_text()) == ["STRING", "INTEGER", "FLOAT"]
    assert pipeline.validated_inputs() == ["valid.csv"]


def test_direct_path_failed_outcome_still_copies_input(tmp_path):
    pipeline = Pipeline(tmp_path)
    result = pipeline.run(v2_fixture("invalid.csv"), v2_fixture("config_unique.json"))
    assert result.returncode == 0, result.stderr
    report = pipeline.report()["report"]
    assert report["outcome"] == "FAILED"
    assert report["numInvalidRowsTotal"] == 3
    assert report["schema"]["recordedErrors"] == [{"code": "WRONG_COLUMN_COUNT", "row": 3}]
    assert report["uniqueness"] == {"recordedErrors": [], "numErrorsTotal": 0}
    assert pipeline.output.read_bytes() == v2_fixture("invalid.csv").read_bytes()


def test_duplicates_fail_a_passing_report(tmp_path):
    pipeline = Pipeline(tmp_path)
    result = pipeline.run(v2_fixture("duplicates.csv"), v2_fixture("config_unique.json"))
    assert result.returncode == 0, result.stderr
    report = pipeline.report()
    assert report["report"]["outcome"] == "FAILED"
    # Three equal names give two duplicates; the first occurrence is not one.
    assert report["report"]["uniqueness"] == {
        "recordedErrors": [
            {"code": "DUPLICATE_KEY", "location": {"row": 2, "columns": [0]}},
            {"code": "DUPLICATE_KEY", "location": {"row": 4, "columns": [0]}},
            {"code": "DUPLICATE_KEY", "location": {"row": 3, "columns": [1, 2]}},
        ],
        "numErrorsTotal": 3,
    }
    # Written back indented by two blanks.
    assert pipeline.report_path.read_text().startswith('{\n  "version"')


@pytest.mark.parametrize(
    "config", ["config_no_table.json", "config_no_uniqueness.json", "config_empty_keys.json"]
)
def test_no_key_tuples_leave_report_without_uniqueness(config, tmp_path):
    pipeline = Pipeline(tmp_path)
    result = pipeline.run(v2_fixture("duplicates.csv"), v2_fixture(config))
    assert result.returncode == 0, result.stderr
    report = pipeline.report()["report"]
    assert report["outcome"] == "PASSED"
    assert "uniqueness" not in report


def test_empty_input_is_not_searched(tmp_path):
    pipeline = Pipeline(tmp_path)
    empty = tmp_path / "empty.csv"
    empty.write_bytes(b"")
    result = pipeline.run(empty, v2_fixture("config_unique.json"))
    assert result.returncode == 0, result.stderr
    assert "uniqueness" not in pipeline.report()["report"]
    assert pipeline.output.read_bytes() == b""


def test_fifteen_duplicates_record_ten(tmp_path):
    pipeline = Pipeline(tmp_path)
    data = tmp_path / "many.csv"
    data.write_text("".join(f"same,{i},{i}.5\n" for i in range(16)))
    result = pipeline.run(data, v2_fixture("config_unique.json"))
    assert result.returncode == 0, result.stderr
    uniqueness = pipeline.report()["report"]["uniqueness"]
    assert uniqueness["numErrorsTotal"] == 15
    assert [e["location"]["row"] for e in uniqueness["recordedErrors"]] == list(range(1, 11))


def test_program_failure_is_a_command_error(tmp_path):
    pipeline = Pipeline(tmp_path)
    result = pipeline.run(v2_fixture("valid.csv"), v2_fixture("config_no_table.json"),
                          STUB_VALIDATE_FAIL_ON="alice")
    assert result.returncode == 1
    assert "Validation command error" in result.stderr
    assert not pipeline.output.exists()


def parallel_input(tmp_path, rows=40):
    """Rows of 16 bytes; every 7th row has an invalid age, row 20 a missing
    column."""
    lines = []
    for i in range(rows):
        age = "xx" if i % 7 == 3 else f"{i:02d}"
        line = f"name{i:03d},{age},{i % 10}.5" if i != 20 else f"name{i:03d},{age}"
        lines.append(line.ljust(15 if i != 20 else 11) + "\n")
    path = tmp_path / "parallel.csv"
    path.write_text("".join(lines))
    return path, lines


def test_parallel_path_merges_chunks_in_order(tmp_path):
    pipeline = Pipeline(tmp_path, chunk_size=100)
    pipeline.set_memory_limit(str(64 << 30))
    data, lines = parallel_input(tmp_path)
    result = pipeline.run(data, v2_fixture("config_unique.json"))
    assert result.returncode == 0, result.stdout + result.stderr
    assert "Parallelism is " in result.stdout

    validated = pipeline.validated_inputs()
    assert len(validated) > 3
    assert sorted(validated) == sorted(f"input_{i}.csv" for i in range(1, len(validated) + 1))

    report = pipeline.report()
    assert report["version"] == "v0"
    body = report["report"]
    assert body["outcome"] == "FAILED"
    bad_age_rows = [i for i in range(len(lines)) if i % 7 == 3]
    age_column = next(c for c in body["columns"] if c["column"] == 1)
    # Rows are shifted by the lines of all earlier chunks.
    assert [e["location"]["row"] for e in age_column["recordedErrors"]] == bad_age_rows
    assert age_column["numErrorsTotal"] == len(bad_age_rows)
    assert body["schema"] == {
        "recordedErrors": [{"code": "WRONG_COLUMN_COUNT", "row": 20}],
        "numErrorsTotal": 1,
    }
    assert body["numInvalidRowsTotal"] == len(bad_age_rows) + 1
    assert body["uniqueness"]["numErrorsTotal"] == 0
    assert pipeline.output.read_bytes() == data.read_bytes()
    assert json.loads(pipeline.types.read_text()) == ["STRING", "INTEGER", "FLOAT"]
    # Working files of the chunks are gone.
    leftovers = [p.name for p in pipeline.work.iterdir()
                 if p.name.startswith(("input_", "output_", "row_count_", "types_"))]
    assert leftovers == []


def test_parallel_path_threshold_is_the_chunk_size(tmp_path):
    data, _ = parallel_input(tmp_path, rows=10)
    size = data.stat().st_size
    (tmp_path / "below").mkdir()
    below = Pipeline(tmp_path / "below", chunk_size=size + 1)
    result = below.run(data, v2_fixture("config_no_table.json"))
    assert result.returncode == 0, result.stderr
    assert below.validated_inputs() == ["parallel.csv"]

    (tmp_path / "at").mkdir()
    at = Pipeline(tmp_path / "at", chunk_size=size)
    at.set_memory_limit(str(64 << 30))
    result = at.run(data, v2_fixture("config_no_table.json"))
    assert result.returncode == 0, result.stderr
    assert at.validated_inputs() == ["input_1.csv"]
    assert at.report()["version"] == "v0"


@pytest.mark.parametrize(
    "limit, version",
    [
        ("max\n", 2),  # no limit: the machine's memory
        ("1000", 2),  # too little for one worker
        ("0", 1),
        ("not a number", 2),
        ("99999999999999999999999", 1),  # beyond 64-bit arithmetic
    ],
)
def test_parallelism_is_at_least_one(limit, version, tmp_path):
    pipeline = Pipeline(tmp_path, chunk_size=100)
    pipeline.set_memory_limit(limit, version)
    data, _ = parallel_input(tmp_path)
    result = pipeline.run(data, v2_fixture("config_no_table.json"))
    assert result.returncode == 0, result.stdout + result.stderr
    line = next(l for l in result.stdout.splitlines() if l.startswith("Parallelism is "))
    parallelism = int(line[len("Parallelism is "):])
    assert 1 <= parallelism <= 12
    if limit in ("1000", "0", "not a number"):
        assert parallelism == 1
    assert pipeline.report()["report"]["outcome"] == "FAILED"


@pytest.mark.parametrize(
    "processors, memory, expected",
    [
        (64, 64 << 30, 12),  # at most 12
        (64, (64 << 20) + 3 * ((128 << 20) + 100), 3),  # memory: 64 MiB kept, 128 MiB + chunk each
        (64, (64 << 20) + 3 * ((128 << 20) + 100) - 1, 2),
        (5, 64 << 30, 4),  # one processor left free
    ],
)
def test_parallelism_formula(processors, memory, expected, tmp_path):
    fake_bin = tmp_path / "bin"
    fake_bin.mkdir()
    (fake_bin / "nproc").write_text(f"#!/bin/sh\necho {processors}\n")
    (fake_bin / "nproc").chmod(0o755)
    pipeline = Pipeline(tmp_path, chunk_size=100)
    pipeline.set_memory_limit(f"{memory}\n")
    data, _ = parallel_input(tmp_path)
    result = pipeline.run(data, v2_fixture("config_no_table.json"), PATH=f"{fake_bin}:/usr/bin:/bin")
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.splitlines()[0] == f"Parallelism is {expected}"


def test_parallel_path_without_memory_limit_file_fails(tmp_path):
    pipeline = Pipeline(tmp_path, chunk_size=100)
    data, _ = parallel_input(tmp_path)
    result = pipeline.run(data, v2_fixture("config_no_table.json"))
    assert result.returncode == 1
    assert "Cannot determine available memory" in result.stdout
    assert "Validation command error" in result.stderr
    assert not pipeline.output.exists()


def test_failing_chunk_fails_the_validation(tmp_path):
    pipeline = Pipeline(tmp_path, chunk_size=100)
    pipeline.set_memory_limit(str(64 << 30))
    data, _ = parallel_input(tmp_path)
    result = pipeline.run(data, v2_fixture("config_no_table.json"), STUB_VALIDATE_FAIL_ON="name015")
    assert result.returncode == 1
    assert "Error during validation" in result.stdout
    assert "Validation command error" in result.stderr
    assert not pipeline.output.exists()


def test_failing_chunk_while_the_merge_is_busy_is_reported(tmp_path):
    # 100 chunks of 6 rows; the merge of the first 64 is held up, so chunk 80
    # fails while the cutting still waits for task tokens and the merge is not
    # reading the result queue.
    pipeline = Pipeline(tmp_path, chunk_size=100)
    pipeline.script.write_text(rewrite(
        pipeline.script.read_text(),
        {"def merge_result(high):\n": "def merge_result(high):\n    import time\n    time.sleep(2)\n"},
    ))
    pipeline.set_memory_limit(str(64 << 30))
    data, _ = parallel_input(tmp_path, rows=600)
    result = pipeline.run(data, v2_fixture("config_no_table.json"), STUB_VALIDATE_FAIL_ON="name476")
    assert result.returncode == 1
    assert result.stdout.splitlines()[1:] == ["Merge high=64", "Error during validation"]
    assert "Validation command error" in result.stderr
    assert not pipeline.output.exists()


def wrap_validate(pipeline, tmp_path, after):
    # The stand-in program, followed by one shell line that spoils what it
    # wrote for some chunk ($2 the chunk, $3 its report).
    stub = tmp_path / "validate_stub"
    shutil.copyfile(STUBS / "validate", stub)
    stub.chmod(0o755)
    pipeline.validate.write_text(f'#!/bin/bash\n"{stub}" "$@" || exit $?\n{after}\n')


def test_failed_merge_stops_the_cutting(tmp_path):
    # Chunk 1's report is not JSON, so the merge of the first 64 chunks fails.
    # From then on nobody reads the result queue; cutting all chunks of a
    # large input would fill it and block every chunk job for good.
    pipeline = Pipeline(tmp_path, chunk_size=100)
    pipeline.set_memory_limit(str(64 << 30))
    wrap_validate(pipeline, tmp_path, 'if grep -q name001, "$2"; then echo "{" > "$3"; fi')
    data, _ = parallel_input(tmp_path, rows=2000)
    chunks, size = 0, 100
    for line in data.read_bytes().splitlines(keepends=True):
        if size + len(line) > 100:
            chunks, size = chunks + 1, 0
        size += len(line)
    assert chunks > 300
    result = pipeline.run(data, v2_fixture("config_no_table.json"))
    assert result.returncode == 1
    assert "Merge high=64" in result.stdout
    assert "Validation command error" in result.stderr
    assert len(pipeline.validated_inputs()) < chunks - 100
    assert not pipeline.output.exists()


def test_chunk_without_report_fails_the_validation(tmp_path):
    # A program that ends well but writes no report for one chunk: that
    # chunk's invalid rows must not vanish from a merged report.
    pipeline = Pipeline(tmp_path, chunk_size=100)
    pipeline.set_memory_limit(str(64 << 30))
    wrap_validate(pipeline, tmp_path, 'if grep -q name015 "$2"; then rm -f "$3"; fi')
    data, _ = parallel_input(tmp_path)
    result = pipeline.run(data, v2_fixture("config_no_table.json"))
    assert result.returncode == 1
    assert "Error during validation" in result.stdout
    assert "Validation command error" in result.stderr
    assert not pipeline.output.exists()


# --- the merge, in process ---------------------------------------------------


@pytest.fixture
def v2_module(tmp_path):
    work = tmp_path / "work"
    work.mkdir()
    script = tmp_path / "run_validation.py"
    script.write_text(rewrite(V2_SCRIPT.read_text(), {"/tmp/": f"{work}/"}))
    module = load_module(script, "run_validation_v2_merge")
    module.work = work
    return module


def chunk_report(cell_errors=0, schema_errors=0, table_errors=0, outcome="PASSED", column=0):
    return {
        "version": "program",
        "report": {
            "columns": [
                {
                    "column": column,
                    "recordedErrors": [
                        {"code": "X", "location": {"row": r, "column": column}} for r in range(cell_errors)
                    ],
                    "numErrorsTotal": cell_errors,
                }
            ],
            "schema": {"recordedErrors": [{"code": "S", "row": r} for r in range(schema_errors)],
                       "numErrorsTotal": schema_errors},
            "table": {"recordedErrors": [{"code": "T", "row": r} for r in range(table_errors)],
                      "numErrorsTotal": table_errors},
            "outcome": outcome,
            "numInvalidRowsTotal": cell_errors + schema_errors,
        },
    }


def test_merge_caps_recorded_errors_but_counts_all(v2_module):
    merged = v2_module.initial_report()
    v2_module.merge_report(merged, chunk_report(300, 300, 300, column=0), 0)
    v2_module.merge_report(merged, chunk_report(300, 300, 300, column=1), 1000)
    report = merged["report"]
    recorded = [len(c["recordedErrors"]) for c in report["columns"]]
    # One limit for the cells of all columns together.
    assert recorded == [300, 199]
    assert [c["numErrorsTotal"] for c in report["columns"]] == [300, 300]
    assert report["columns"][1]["recordedErrors"][0]["location"]["row"] == 1000
    assert len(report["schema"]["recordedErrors"]) == 499
    assert report["schema"]["numErrorsTotal"] == 600
    assert report["schema"]["recordedErrors"][300]["row"] == 1000
    assert len(report["table"]["recordedErrors"]) == 499
    assert report["table"]["numErrorsTotal"] == 600
    # Table errors are not shifted.
    assert report["table"]["recordedErrors"][300]["row"] == 0
    assert report["numInvalidRowsTotal"] == 1200
    assert report["outcome"] == "PASSED"


@pytest.mark.parametrize(
    "outcomes, expected",
    [(["PASSED", "PASSED"], "PASSED"), (["PASSED", "FAILED"], "FAILED"),
     (["FAILED", "PASSED"], "FAILED"), (["PASSED", "OTHER"], "FAILED")],
)
def test_merge_outcome(v2_module, outcomes, expected):
    merged = v2_module.initial_report()
    for outcome in outcomes:
        v2_module.merge_report(merged, chunk_report(outcome=outcome), 0)
    assert merged["report"]["outcome"] == expected


def write_chunk(work, k, report, rows, types=None):
    (work / f"output_{k}.json").write_text(json.dumps(report))
    (work / f"row_count_{k}").write_text(f"{rows}\n")
    if types is not None:
        (work / f"types_{k}").write_text(types)


def test_merge_result_stops_at_first_missing_chunk(v2_module):
    work = v2_module.work
    write_chunk(work, 1, chunk_report(1), 10, types="t1")
    write_chunk(work, 3, chunk_report(1), 10, types="t3")
    v2_module.merge_result(3)
    assert (work / "merge_low_watermark").read_text() == "1"
    assert (work / "merge_row_offset").read_text() == "10"
    assert (work / "output_3.json").exists()
    assert (work / "merge_types").read_text() == "t1"

    # A report without its row count is still being written.
    (work / "output_2.json").write_text("{")
    v2_module.merge_result(3)
    assert (work / "merge_low_watermark").read_text() == "1"

    write_chunk(work, 2, chunk_report(1), 5)
    v2_module.merge_result(3)
    assert (work / "merge_low_watermark").read_text() == "3"
    assert (work / "merge_row_offset").read_text() == "25"
    merged = json.loads((work / "merge_current").read_text())
    rows = [e["location"]["row"] for e in merged["report"]["columns"][0]["recordedErrors"]]
    assert rows == [0, 10, 15]
    # The last chunk in chunk order that wrote types wins, though chunk 2 wrote none.
    assert (work / "merge_types").read_text() == "t3"
    assert sorted(p.name for p in work.iterdir()) == [
        "merge_current", "merge_low_watermark", "merge_row_offset", "merge_types"
    ]
    # Compact JSON.
    assert " " not in (work / "merge_current").read_text()


# --- v8 to v15: the validation package script --------------------------------


class PackageRun:
    def __init__(self, tmp_path, args):
        self.input_dir = tmp_path / "input"
        self.output_dir = tmp_path / "output"
        self.scratch = tmp_path / "scratch"
        for d in (self.input_dir, self.output_dir, self.scratch):
            d.mkdir()
        (self.input_dir / "input_data").write_text("a,1\n")
        (self.input_dir / "validation_config").write_text('{"version":"v0","config":{"columns":[]}}')
        (self.input_dir / "args.json").write_text(json.dumps(args, separators=(",", ":")))
        self.script = tmp_path / "run_validation.py"
        self.script.write_text(
            rewrite(
                V8_SCRIPT.read_text(),
                {"/input/": f"{self.input_dir}/", "/output/": f"{self.output_dir}/",
                 '"/scratch"': f'"{self.scratch}"'},
            )
        )
        self.log = tmp_path / "package.json"

    def run(self, **env):
        return script_process.run(
            [PYTHON, str(self.script)],
            capture_output=True,
            text=True,
            env=run_env(PYTHONPATH=str(STUBS), STUB_PV_VALIDATION_LOG=str(self.log), **env),
            timeout=HANG_GUARD_SECONDS,
        )

    def call(self):
        return json.loads(self.log.read_text())


@pytest.mark.parametrize(
    "args, suffix",
    [
        ({"should_write_parquet": True, "force_spark_validation": False,
          "should_drop_invalid_rows": True}, "parquet"),
        ({"should_write_parquet": False, "force_spark_validation": True,
          "should_drop_invalid_rows": False}, "csv"),
    ],
)
def test_package_script_calls_run(args, suffix, tmp_path):
    run = PackageRun(tmp_path, args)
    result = run.run()
    assert result.returncode == 0, result.stderr
    call = run.call()
    assert call["input_path"] == f"{run.input_dir}/input_data"
    assert call["config_path"] == f"{run.input_dir}/validation_config"
    assert call["types_path"] == f"{run.output_dir}/types"
    assert call["output_path"] == f"{run.output_dir}/dataset.{suffix}"
    assert call["report_path"] == f"{run.output_dir}/validation-report.json"
    assert call["force_spark"] is args["force_spark_validation"]
    assert call["drop_invalid_rows"] is args["should_drop_invalid_rows"]
    assert call["temp_dir_exists"] and call["temp_dir"].startswith(f"{run.scratch}/")
    assert not Path(call["temp_dir"]).exists()
    assert call["logger_level"] == 20  # INFO
    assert call["VALIDATION_N_CONCURRENT_THREADS"] == "30"
    assert call["VALIDATION_DATA_CHANNEL_SIZE"] == "60"


def test_package_script_failures(tmp_path):
    args = {"should_write_parquet": True, "force_spark_validation": False,
            "should_drop_invalid_rows": False}
    (tmp_path / "raise").mkdir()
    run = PackageRun(tmp_path / "raise", args)
    result = run.run(STUB_PV_VALIDATION_RAISE="1")
    assert result.returncode == 1
    assert "validation package failure" in result.stderr
    assert not Path(run.call()["temp_dir"]).exists()

    (tmp_path / "missing").mkdir()
    incomplete = dict(args)
    del incomplete["force_spark_validation"]
    run = PackageRun(tmp_path / "missing", incomplete)
    result = run.run()
    assert result.returncode == 1
    assert "force_spark_validation" in result.stderr
    assert not run.log.exists()


def test_package_script_and_check_stage_end_to_end(tmp_path):
    args = {"should_write_parquet": False, "force_spark_validation": False,
            "should_drop_invalid_rows": False}
    for outcome, status in (("PASSED", 0), ("FAILED", 1)):
        base = tmp_path / outcome
        base.mkdir()
        run = PackageRun(base, args)
        assert run.run(STUB_PV_VALIDATION_OUTCOME=outcome).returncode == 0
        check = base / "check_validation.py"
        check.write_text(rewrite(
            CHECK_SCRIPT.read_text(),
            {"/input/validation/validation-report.json": str(run.output_dir / "validation-report.json")},
        ))
        result = script_process.run([PYTHON, str(check)], capture_output=True, text=True, env=run_env())
        assert result.returncode == status, result.stderr
