# Runs only Python programs on fixtures (no call into the module).
"""The programs that data science nodes place into their containers.

match.py runs in-process on small fixtures, with its /input and /output roots
pointed at temporary folders; the wrapper and the filter script run as real
processes with the parvel_util stand-in on their path.
"""
import csv
import importlib.util
import json
import math
import os
import py_compile
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

SOURCE_DIR = Path(os.environ.get("TAMRIC_SOURCE_DIR", Path(__file__).resolve().parents[2]))
TEMPLATES = SOURCE_DIR / "tamric" / "templates"
SHARED = TEMPLATES / "data_science" / "shared"
STUBS = Path(__file__).resolve().parent / "stubs"
PYTHON = sys.executable


# --- Texts --------------------------------------------------------------------


@pytest.mark.parametrize(
    "name, size, lines",
    [("main_script_wrapper.py", 274, 14), ("match_filter.py", 148, 2)],
)
def test_fixed_scripts_have_their_exact_size(name, size, lines):
    data = (SHARED / name).read_bytes()
    assert len(data) == size
    assert data.count(b"\n") == lines and data.endswith(b"\n")


def test_every_emitted_python_file_compiles(tmp_path):
    files = sorted(TEMPLATES.rglob("*.py"))
    assert SHARED / "match.py" in files
    for i, path in enumerate(files):
        py_compile.compile(str(path), cfile=str(tmp_path / f"{i}.pyc"), doraise=True)


def test_match_script_builds_no_code_from_user_text():
    text = (SHARED / "match.py").read_text()
    for call in (".query(", ".eval(", "eval(", "exec(", "compile("):
        assert call not in text


# --- match.py fixtures --------------------------------------------------------


@pytest.fixture
def enclave(tmp_path, monkeypatch):
    """match.py loaded fresh, with its roots in tmp_path and a fixed noise seed."""
    monkeypatch.syspath_prepend(str(STUBS))
    # A cache folder next to the template would be embedded with it.
    monkeypatch.setattr(sys, "dont_write_bytecode", True)
    spec = importlib.util.spec_from_file_location("match_under_test", SHARED / "match.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    (tmp_path / "input").mkdir()
    module.INPUT_DIR = str(tmp_path / "input")
    module.OUTPUT_DIR = str(tmp_path / "output")
    module.NOISE_SEED = 1234
    return Enclave(module, tmp_path / "input", tmp_path / "output")


class Enclave:
    def __init__(self, module, input_dir, output_dir):
        self.module = module
        self.input = input_dir
        self.output = output_dir

    def config(self, query, paths, **overrides):
        config = {"query": query, "round": 100, "epsilon": 1, "sensitivity": 10, "dependency_paths": paths}
        config.update(overrides)
        (self.input / "matching_node_config.json").write_text(json.dumps(config))

    def table(self, name, schema, rows):
        """A table directory: schema is [(column, type)], rows are lists of cell texts."""
        folder = self.input / name
        folder.mkdir()
        (folder / "types").write_text(json.dumps([{"name": n, "type": t} for n, t in schema]))
        (folder / "dataset.csv").write_text("".join(",".join(row) + "\n" for row in rows))

    def file(self, name, text):
        (self.input / name).write_text(text)

    def run(self):
        self.module.run()

    def fails(self, message):
        with pytest.raises(self.module.MatchNodeError) as caught:
            self.module.run()
        assert str(caught.value) == message
        assert isinstance(caught.value, sys.modules["parvel_util.error"].SafeError)

    def rows(self, name):
        with open(self.output / name, newline="") as f:
            return list(csv.reader(f))

    def types(self):
        return [(c["name"], c["type"]) for c in json.loads((self.output / "types").read_text())]


def eq(left, right):
    return {"==": [{"var": left}, {"var": right}]}


USERS = [("id", "integer"), ("email", "string"), ("phone", "string"), ("age", "integer")]
ORDERS = [("id", "integer"), ("email", "string"), ("phone", "string"), ("amount", "float")]


def users_and_orders(enclave, users, orders):
    enclave.table("Users", USERS, users)
    enclave.table("Orders", ORDERS, orders)


# --- Dry run ------------------------------------------------------------------


def test_dry_run_writes_only_the_schema(enclave):
    users_and_orders(enclave, [], [])
    enclave.file("notes.csv", "")
    enclave.config({"xor": []}, ["Users", "Orders"])  # the query is not read in a dry run
    enclave.run()
    assert sorted(os.listdir(enclave.output)) == ["dataset.csv", "types"]
    assert (enclave.output / "dataset.csv").read_bytes() == b""
    assert enclave.types() == [
        ("id_users", "integer"), ("email_users", "string"), ("phone_users", "string"), ("age", "integer"),
        ("id_orders", "integer"), ("email_orders", "string"), ("phone_orders", "string"), ("amount", "float"),
    ]


def test_dry_run_with_an_empty_file_has_only_the_other_columns(enclave):
    enclave.file("raw.csv", "")
    enclave.table("Users", USERS, [])
    enclave.config(eq("r.id", "u.id"), ["raw.csv", "Users"])
    enclave.run()
    assert [name for name, _ in enclave.types()] == ["id", "email", "phone", "age"]


# --- Joins and statistics -----------------------------------------------------


def test_equality_join_keeps_unmatched_nulls_out_and_writes_statistics(enclave):
    users_and_orders(
        enclave,
        users=[["1", "a@x", "", "30"], ["2", "b@x", "", ""], ["", "c@x", "", "40"], ["4", "d@x", "", "50"]],
        orders=[["2", "b@y", "", "2.5"], ["1", "a@y", "", "1.5"], ["", "c@y", "", "3.0"], ["9", "z@y", "", "9.0"]],
    )
    enclave.config(eq("users.id", "orders.id"), ["Users", "Orders"])
    enclave.run()

    data = enclave.rows("dataset.csv")
    # Matched on id only: the two null ids are never paired with each other.
    assert sorted(data) == [
        ["1", "a@x", "", "30", "1", "a@y", "", "1.5"],
        ["2", "b@x", "", "", "2", "b@y", "", "2.5"],
    ]
    assert enclave.types()[3] == ("age", "integer")
    assert enclave.rows("users_statistics.csv") == [
        ["", "Number of rows", "4"],
        ["id", "Number of unique keys", "3"],
        ["id", "Number of keys without NULLs", "3"],
        ["Compound Key 1 (id)", "Number of compound keys without NULLs", "3"],
    ]
    assert enclave.rows("orders_statistics.csv")[0] == ["", "Number of rows", "4"]
    stats = enclave.rows("results_statistics.csv")
    assert [row[:2] for row in stats] == [
        ["", "Approx. number of rows"],
        ["Group 1 (id=id)", "Approx. number of result rows matched by this condition"],
    ]


def test_or_join_runs_alternatives_on_the_rows_left_over(enclave):
    users_and_orders(
        enclave,
        users=[["1", "a@x", "111", "1"], ["2", "b@x", "222", "2"], ["3", "", "333", "3"], ["5", "e@x", "", "5"]],
        orders=[["10", "a@x", "222", "1"], ["20", "q@x", "111", "2"], ["30", "", "333", "3"], ["40", "", "", "4"]],
    )
    enclave.config({"or": [eq("u.email", "o.email"), eq("u.phone", "o.phone")]}, ["Users", "Orders"])
    enclave.run()
    pairs = [(row[0], row[4]) for row in enclave.rows("dataset.csv")]
    # Email first: 1-10 (whose phone 111 would also match 20). Then phone on the
    # rows left: 2's phone 222 belongs to order 10, already matched; 3-30.
    assert pairs == [("1", "10"), ("3", "30")]
    assert [row[0] for row in enclave.rows("users_statistics.csv")] == [
        "", "email", "email", "phone", "phone", "Compound Key 1 (email)", "Compound Key 2 (phone)",
    ]
    stats = enclave.rows("results_statistics.csv")
    assert [row[0] for row in stats] == ["", "Group 1 (email=email)", "Group 2 (phone=phone)"]


def test_and_join_needs_every_column_and_names_the_condition(enclave):
    users_and_orders(
        enclave,
        users=[["1", "a@x", "111", "1"], ["2", "a@x", "222", "2"], ["3", "c@x", "333", "3"]],
        orders=[["7", "a@x", "222", "1"], ["8", "c@x", "999", "2"]],
    )
    query = {"and": [eq("u.email", "o.email"), eq("u.phone", "o.phone")]}
    enclave.config(query, ["Users", "Orders"])
    enclave.run()
    assert [(row[0], row[4]) for row in enclave.rows("dataset.csv")] == [("2", "7")]
    assert enclave.rows("users_statistics.csv")[-1] == [
        "Compound Key 1 (email,phone)", "Number of compound keys without NULLs", "3",
    ]
    assert enclave.rows("results_statistics.csv")[1][0] == "Group 1 (email=email AND phone=phone)"


def test_csv_files_with_odd_column_names_are_matched_as_data(enclave):
    # Column names are looked up, never evaluated; only the text after the
    # first "." of a reference names the column.
    enclave.file("Left.csv", 'key.part,"x`) or (1==1",v\nk1,1,2\nk2,3,4\n')
    enclave.file("right.csv", "id,v\nk2,9\n")
    enclave.config(eq("left.key.part", "right.id"), ["Left.csv", "right.csv"])
    enclave.run()
    assert [name for name, _ in enclave.types()] == ["key.part", "x`) or (1==1", "v_left.csv", "id", "v_right.csv"]
    assert enclave.rows("dataset.csv") == [["k2", "3", "4", "k2", "9"]]
    assert os.path.exists(enclave.output / "left.csv_statistics.csv")


def test_integer_nulls_stay_null_and_large_integers_stay_exact(enclave):
    big = "9007199254740993"  # not representable as a float
    users_and_orders(
        enclave,
        users=[["1", "a", "", ""], ["2", "b", "", big]],
        orders=[["1", "a", "", ""], ["2", "b", "", "1.0"]],
    )
    enclave.file("raw.csv", "")
    enclave.config(eq("u.id", "o.id"), ["Users", "Orders"])
    enclave.run()
    ages = {row[0]: row[3] for row in enclave.rows("dataset.csv")}
    assert ages == {"1": "", "2": big}
    assert ("age", "integer") in enclave.types()


def test_integer_keys_match_float_keys_by_value(enclave):
    enclave.file("a.csv", "x,v\n1,p\n2,q\n3,r\n")
    enclave.file("b.csv", "y,z\n1.0,1\n2,3\n3.5,3.5\n")
    # One column of the first table compared with two of the second.
    enclave.config({"and": [eq("a.x", "b.y"), eq("a.x", "b.z")]}, ["a.csv", "b.csv"])
    enclave.run()
    assert enclave.rows("dataset.csv") == [["1", "p", "1.0", "1.0"]]
    assert enclave.types() == [("x", "integer"), ("v", "string"), ("y", "float"), ("z", "float")]


def test_no_match_writes_an_empty_table_with_its_schema(enclave):
    users_and_orders(enclave, users=[["1", "a", "", "1"]], orders=[["2", "b", "", "1"]])
    enclave.config(eq("u.id", "o.id"), ["Users", "Orders"])
    enclave.run()
    assert (enclave.output / "dataset.csv").read_text() == ""
    assert enclave.types()[0] == ("id_users", "integer")


# --- Noise --------------------------------------------------------------------


def test_published_counts_are_noisy_multiples_of_round_and_repeat_with_the_seed(enclave):
    rows = [[str(i), f"e{i}", "", "1"] for i in range(250)]
    users_and_orders(enclave, users=rows, orders=rows)
    enclave.config(eq("u.id", "o.id"), ["Users", "Orders"])
    enclave.run()
    first = enclave.rows("results_statistics.csv")
    values = [int(row[2]) for row in first]
    assert all(v % 100 == 0 for v in values)
    assert all(abs(v - 250) <= 150 for v in values)
    enclave.run()
    assert enclave.rows("results_statistics.csv") == first


def test_noise_is_two_sided_geometric_with_the_configured_privacy(enclave):
    module = enclave.module
    settings = module.Settings(query=None, dependency_paths=[], round_to=1, epsilon=1, sensitivity=10)
    rng = np.random.default_rng(99)
    noise = np.array([module.noisy_count(0, rng, settings) for _ in range(20000)])
    p = 1 - math.exp(-0.1)
    assert abs(noise.mean()) < 0.5
    assert abs(noise.var() / (2 * (1 - p) / p**2) - 1) < 0.05


# --- Refusals -----------------------------------------------------------------


@pytest.mark.parametrize("entry", ["/etc/passwd", "../secret", "Users/../../secret", "", ".", "a\0b"])
def test_paths_outside_the_input_folder_are_refused(enclave, entry):
    users_and_orders(enclave, [], [])
    enclave.config(eq("u.id", "o.id"), ["Users", entry])
    enclave.fails(f"Invalid dependency path {entry!r}: it must name an entry inside /input")


def test_uniqueness_is_checked_per_table_and_group(enclave):
    cases = [
        # (users rows, orders rows, query, message)
        ([["1", "a", "", "1"], ["1", "b", "", "2"]], [["1", "a", "", "1"]], eq("u.id", "o.id"),
         "Table Users, Group (id) included non-unique values."),
        ([["1", "", "", "1"], ["2", "", "", "2"]], [["1", "a", "", "1"]], eq("u.email", "o.email"),
         "Table Users, Group (email) has no unique values"),
        ([["1", "a", "p", "1"]], [["1", "a", "p", "1"], ["2", "a", "p", "1"]],
         {"or": [eq("u.id", "o.id"), {"and": [eq("u.email", "o.email"), eq("u.phone", "o.phone")]}]},
         "Table Orders, Group (email,phone) included non-unique values."),
    ]
    for users, orders, query, message in cases:
        for child in enclave.input.iterdir():
            if child.is_dir():
                for f in child.iterdir():
                    f.unlink()
                child.rmdir()
        users_and_orders(enclave, users, orders)
        enclave.config(query, ["Users", "Orders"])
        enclave.fails(message)


@pytest.mark.parametrize(
    "query, paths, message",
    [
        ({"xor": []}, ["Users", "Orders"], "Unsupported operation xor"),
        ({"or": [{"or": [eq("u.id", "o.id")]}]}, ["Users", "Orders"], "Unsupported operation or"),
        ({"==": [{"var": "u.id"}, {"col": "o.id"}]}, ["Users", "Orders"], "Unsupported operation col"),
        (eq("u.id", "o.missing"), ["Users", "Orders"], "Table Orders has no column missing"),
        (eq("u.id", "o.email"), ["Users", "Orders"],
         "Cannot match column id of table Users with column email of table Orders: one holds numbers, the other text"),
        (eq("u.id", "o.id"), ["Users"], "Match node requires exactly two data sets, got 1"),
        (eq("u.id", "o.id"), ["Users", "Orders", "Users"], "Match node requires exactly two data sets, got 3"),
        (eq("u.id", "o.id"), ["Users", "Absent"], "Dependency 'Absent' not found in /input"),
    ],
)
def test_bad_queries_and_inputs_are_safe_errors(enclave, query, paths, message):
    users_and_orders(enclave, [["1", "a", "", "1"]], [["1", "a", "", "1"]])
    enclave.config(query, paths)
    enclave.fails(message)


@pytest.mark.parametrize(
    "files, message",
    [
        ({"a.csv": "x,v\n1,2,3\n"}, "Failed to read the data of table a.csv"),
        ({"T/types": '[{"name": "x", "type": "integer"}]', "T/dataset.csv": "1\n2.5\n"},
         "Table T, Column x holds a value that is not an integer"),
        ({"T/types": '[{"name": "x", "type": "integer"}]', "T/dataset.csv": "99999999999999999999\n"},
         "Table T, Column x holds a value that is not an integer"),
        ({"T/types": '[{"name": "x", "type": "float"}]', "T/dataset.csv": "abc\n"},
         "Table T, Column x holds a value that is not a number"),
        ({"T/types": '[{"name": "x", "type": "integer"}]', "T/dataset.csv": "1,2\n"},
         "Table T has 2 columns but its schema has 1"),
        ({"T/types": '{"x": 1}', "T/dataset.csv": "1\n"}, "Failed to read the schema of table T"),
        ({"T/dataset.csv": "1\n"}, "Table T has no types schema file"),
    ],
)
def test_unreadable_tables_are_safe_errors(enclave, files, message):
    enclave.file("b.csv", "y\n1\n")
    for name, text in files.items():
        (enclave.input / name).parent.mkdir(exist_ok=True)
        enclave.file(name, text)
    first = next(iter(files)).split("/")[0]
    enclave.config(eq("a.x", "b.y"), [first, "b.csv"])
    enclave.fails(message)


@pytest.mark.parametrize(
    "files, message",
    [
        # Both statistics files would be users_statistics.csv.
        ({"Users": "id\n1\n", "users": "id\n1\n"}, "The two data sets have the same table name users"),
        # The shared column id of b.csv becomes id_b.csv, a name a.csv already has.
        ({"a.csv": "id,id_b.csv\n1,2\n", "b.csv": "id\n1\n"},
         "The matched table would have two columns named id_b.csv"),
    ],
)
def test_outputs_that_would_overwrite_each_other_are_refused(enclave, files, message):
    for name, text in files.items():
        enclave.file(name, text)
    enclave.config(eq("a.id", "b.id"), list(files))
    enclave.fails(message)


VALID_CONFIG = '"query": {"==": [{"var": "u.id"}, {"var": "o.id"}]}, "dependency_paths": ["Users", "Orders"]'


@pytest.mark.parametrize(
    "text, message",
    [
        ("{not json", "Failed to parse JSON config for Match node"),
        ("[" * 100000, "Failed to parse JSON config for Match node"),
        ("[]", "Match node config must be a JSON object"),
        ('{"dependency_paths": []}', 'Match node config has no "query"'),
        ('{"query": {}, "dependency_paths": "Users", "round": 100, "epsilon": 1, "sensitivity": 10}',
         'Match node config: "dependency_paths" must be a list of texts'),
        ("{" + VALID_CONFIG + ', "round": 0, "epsilon": 1, "sensitivity": 10}',
         'Match node config: "round" must be a positive integer'),
        ("{" + VALID_CONFIG + ', "round": 100, "epsilon": 1, "sensitivity": 10.0, "epsilon": -1}',
         'Match node config: "epsilon" must be a positive number'),
        ("{" + VALID_CONFIG + ', "round": 100, "epsilon": 1}', 'Match node config: "sensitivity" must be a positive number'),
        ("{" + VALID_CONFIG + ', "round": 100, "epsilon": NaN, "sensitivity": 10}',
         'Match node config: "epsilon" must be a positive number'),
        ("{" + VALID_CONFIG + ', "round": 100, "epsilon": 1, "sensitivity": ' + "9" * 400 + "}",
         'Match node config: "epsilon" / "sensitivity" is out of range'),
        ("{" + VALID_CONFIG + ', "round": 100, "epsilon": ' + "9" * 400 + ', "sensitivity": 1}',
         'Match node config: "epsilon" / "sensitivity" is out of range'),
        ("{" + VALID_CONFIG + ', "round": 100, "epsilon": 1e300, "sensitivity": 1e-300}', None),
    ],
)
def test_invalid_configs_are_safe_errors(enclave, text, message):
    users_and_orders(enclave, [["1", "a", "", "1"]], [["1", "a", "", "1"]])
    (enclave.input / "matching_node_config.json").write_text(text)
    if message is None:
        enclave.run()
    else:
        enclave.fails(message)


def test_run_as_a_program_reports_safe_errors_and_exits_1(tmp_path):
    # Outside the enclave there is no /input: the script must end with its
    # own message, not a traceback.
    env = dict(os.environ, PYTHONPATH=str(STUBS))
    done = subprocess.run(
        [PYTHON, str(SHARED / "match.py")], cwd=tmp_path, env=env, capture_output=True, text=True
    )
    if os.path.exists("/input/matching_node_config.json"):
        pytest.skip("this machine has an /input folder of its own")
    assert done.returncode == 1
    assert done.stderr == "MatchNodeError: Match node config not found\n"


# --- The filter script and the wrapper ----------------------------------------


def test_filter_script_copies_all_but_dataset_files(tmp_path):
    results = tmp_path / "match_results"
    (results / "sub").mkdir(parents=True)
    for name in ("dataset.csv", "types", "users_statistics.csv", "sub/dataset.csv", "sub/keep.txt"):
        (results / name).write_text(name)
    output = tmp_path / "output"
    output.mkdir()  # the enclave creates it before the script runs
    text = (SHARED / "match_filter.py").read_text()
    script = tmp_path / "match_filter.py"
    script.write_text(text.replace('"/input/match_results"', repr(str(results))).replace('"/output"', repr(str(output))))
    subprocess.run([PYTHON, str(script)], check=True)
    found = sorted(str(p.relative_to(output)) for p in output.rglob("*") if p.is_file())
    assert found == ["sub/keep.txt", "types", "users_statistics.csv"]


def run_wrapped(tmp_path, user_program):
    """Runs the wrapper over a user program, as the scripting container does."""
    inputs = tmp_path / "inputs"
    inputs.mkdir()
    (inputs / "script.py").write_bytes((SHARED / "main_script_wrapper.py").read_bytes())
    (inputs / "__main_script.py").write_text(user_program)
    # The wrapper adds /input to the module path; putting the folder on
    # PYTHONPATH finds the user's program there first.
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(STUBS), str(inputs)]))
    return subprocess.run(
        [PYTHON, str(inputs / "script.py")], cwd=tmp_path, env=env, capture_output=True, text=True
    )


def test_wrapper_runs_the_user_program(tmp_path):
    done = run_wrapped(tmp_path, "import sys\nprint('rows', 3)\n")
    assert (done.returncode, done.stdout, done.stderr) == (0, "rows 3\n", "")


def test_wrapper_shows_failures_under_the_public_file_name(tmp_path):
    done = run_wrapped(tmp_path, "def train():\n    raise RuntimeError('boom')\n\ntrain()\n")
    assert done.returncode == 1
    assert "RuntimeError: boom" in done.stderr
    assert "main_script.py" in done.stderr
    assert "__main_script.py" not in done.stderr


def test_wrapper_reports_safe_errors_by_their_text(tmp_path):
    program = "from parvel_util.error import SafeError\nraise SafeError('column x is missing')\n"
    done = run_wrapped(tmp_path, program)
    assert (done.returncode, done.stderr) == (1, "SafeError: column x is missing\n")
