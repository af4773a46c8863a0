# Runs only Python programs on fixtures (no call into the module).
"""The program and the schema module of Snowflake import nodes.

snowflake_import.py runs in-process against the snowflake.connector stand-in
of tests/python/stubs/, its fixed paths pointed at a test folder by rewriting
its module constants (it does its work on import, as the wrapper loads it).
"""
import ast
import json
import os
import py_compile
import subprocess
import sys
import types
from pathlib import Path

import pytest

from proto_api import classes, delimited

SOURCE_DIR = Path(os.environ.get("TAMRIC_SOURCE_DIR", Path(__file__).resolve().parents[2]))
V14 = SOURCE_DIR / "tamric" / "templates" / "data_science" / "v14"
SCRIPT = V14 / "snowflake_import.py"
SCHEMA_MODULE = V14 / "compute_sql_pb2.py"
STUBS = Path(__file__).resolve().parent / "stubs"

PASSWORD = "pa55-Secret'\\"
CREDENTIALS = {"username": "importer", "password": PASSWORD, "accountId": "acct-42"}
SETTINGS = {
    "credentialsDependency": "creds",
    "databaseName": "DB",
    "schemaName": "PUBLIC",
    "stageName": "S",
    "tableName": "T",
    "warehouseName": "WH",
}


# --- Texts --------------------------------------------------------------------


def test_requirements_are_the_pinned_connector_without_a_line_end():
    assert (V14 / "requirements.txt").read_bytes() == b"snowflake-connector-python==3.15.0"
    assert len((V14 / "requirements.txt").read_bytes()) == 34


@pytest.mark.parametrize("path", [SCRIPT, SCHEMA_MODULE], ids=lambda p: p.name)
def test_texts_compile(path, tmp_path):
    py_compile.compile(str(path), cfile=str(tmp_path / "out.pyc"), doraise=True)


def test_script_runs_on_import_without_a_main_guard():
    assert "if __name__" not in SCRIPT.read_text()


# --- compute_sql_pb2 ----------------------------------------------------------

# The schema: message -> [(number, name, label, type or message)].
SCHEMA = {
    "SqlWorkerConfiguration": [
        (1, "validation", "optional", ".compute_sql.ValidationConfiguration"),
        (2, "computation", "optional", ".compute_sql.ComputationConfiguration"),
    ],
    "ValidationConfiguration": [(1, "tableSchema", "optional", ".compute_sql.TableSchema")],
    "TableSchema": [(1, "namedColumns", "repeated", ".compute_sql.NamedColumn")],
    "NamedColumn": [(1, "name", "optional", "string"), (2, "columnType", "optional", ".compute_sql.ColumnType")],
    "ColumnType": [(1, "primitiveType", "optional", ".compute_sql.PrimitiveType"), (2, "nullable", "optional", "bool")],
    "TableDependencyMapping": [(1, "table", "optional", "string"), (2, "dependency", "optional", "string")],
    "ComputationConfiguration": [
        (1, "sqlStatement", "optional", "string"),
        (2, "privacySettings", "optional", ".compute_sql.PrivacySettings"),
        (3, "constraints", "repeated", ".compute_sql.Constraint"),
        (4, "tableDependencyMappings", "repeated", ".compute_sql.TableDependencyMapping"),
    ],
    "PrivacySettings": [(1, "minAggregationGroupSize", "optional", "int64")],
    "Constraint": [(1, "description", "optional", "string")],
}

# Imports the module from its folder after the default pool got a file of
# the same name, then prints what the module defines.
IMPORT_PROGRAM = r"""
import json, sys
from google.protobuf import descriptor_pb2, descriptor_pool
clash = descriptor_pb2.FileDescriptorProto(name="compute_sql.proto", package="compute_sql", syntax="proto3")
clash.message_type.add(name="TableSchema")
descriptor_pool.Default().Add(clash)
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
import compute_sql_pb2 as proto
from google.protobuf import descriptor_pb2 as d
out = {"file": [proto.DESCRIPTOR.name, proto.DESCRIPTOR.package, proto.DESCRIPTOR.syntax],
       "enum": [(v.name, v.number) for v in proto.PrimitiveType.DESCRIPTOR.values], "messages": {}}
labels = {1: "optional", 3: "repeated"}
for name, message in proto.DESCRIPTOR.message_types_by_name.items():
    assert getattr(proto, name).DESCRIPTOR is message
    fields = []
    for field in message.fields:
        kind = field.message_type or field.enum_type
        type_name = "." + kind.full_name if kind else d.FieldDescriptorProto.Type.Name(field.type)[5:].lower()
        fields.append((field.number, field.name, labels[field.label], type_name))
    out["messages"][name] = fields
out["presence"] = proto.NamedColumn.DESCRIPTOR.fields_by_name["name"].has_presence
out["default_pool_untouched"] = [m.name for m in descriptor_pool.Default().FindFileByName("compute_sql.proto").message_types_by_name.values()]
print(json.dumps(out))
"""


@pytest.mark.parametrize("implementation", ["cpp", "python"])
def test_schema_module_uses_a_pool_of_its_own(implementation, tmp_path):
    env = dict(os.environ, PROTOCOL_BUFFERS_PYTHON_IMPLEMENTATION=implementation)
    run = subprocess.run(
        [sys.executable, "-c", IMPORT_PROGRAM, str(V14)], env=env, capture_output=True, text=True, check=False
    )
    assert run.returncode == 0, run.stderr
    out = json.loads(run.stdout)
    assert out["file"] == ["compute_sql.proto", "compute_sql", "proto3"]
    assert out["enum"] == [["INT64", 0], ["STRING", 1], ["FLOAT64", 2]]
    assert out["messages"] == {name: [list(f) for f in fields] for name, fields in SCHEMA.items()}
    assert out["presence"] is True
    # The pure-Python runtime records every built class in the default symbol
    # database as well (its builder does so for any pool); the other runtimes
    # leave the default pool alone.
    if implementation == "cpp":
        assert out["default_pool_untouched"] == ["TableSchema"]


# --- The import script ----------------------------------------------------------


@pytest.fixture
def snowflake(monkeypatch):
    monkeypatch.syspath_prepend(str(STUBS))
    monkeypatch.setattr(sys, "dont_write_bytecode", True)
    # Every run imports the schema module from its own code folder.
    monkeypatch.delitem(sys.modules, "compute_sql_pb2", raising=False)
    import snowflake.connector

    service = snowflake.connector.SERVICE
    service.reset()
    return service


class Container:
    """The container's folders under a test folder, and one run of the script."""

    def __init__(self, root):
        self.root = root
        self.input = root / "input"
        self.code = self.input / "code"
        self.output = root / "output"
        self.scratch = root / "scratch"
        self.code.mkdir(parents=True)
        (self.code / "compute_sql_pb2.py").write_bytes(SCHEMA_MODULE.read_bytes())
        self.module = None
        self.settings(**SETTINGS)
        self.credentials(**CREDENTIALS)

    def settings(self, **values):
        (self.code / "snowflake-config").write_text(json.dumps(values))

    def credentials(self, name="creds", **values):
        (self.input / name).write_text(json.dumps(values))

    def hooks(self, chunk_size):
        return {
            "INPUT_DIR": str(self.input),
            "CODE_DIR": str(self.code),
            "CONFIG_FILE": str(self.code / "snowflake-config"),
            "OUTPUT_FILE_PATH": str(self.output / "dataset.csv"),
            "TYPES_FILE_PATH": str(self.output / "types"),
            "SCRATCH_DIR": str(self.scratch),
            "CHUNK_SIZE_BYTES": chunk_size,
        }

    def run(self, chunk_size=16 * 1024 * 1024):
        hooks = self.hooks(chunk_size)
        tree = ast.parse(SCRIPT.read_text(), str(SCRIPT))
        replaced = set()
        for node in tree.body:
            if isinstance(node, ast.Assign) and len(node.targets) == 1:
                name = getattr(node.targets[0], "id", None)
                if name in hooks:
                    node.value = ast.copy_location(ast.Constant(hooks[name]), node.value)
                    replaced.add(name)
        assert replaced == set(hooks), "a test hook is no longer a module constant"
        self.module = types.ModuleType("__main_script")
        self.module.__file__ = str(SCRIPT)
        exec(compile(tree, str(SCRIPT), "exec"), self.module.__dict__)

    def fails(self, message=None, **kwargs):
        with pytest.raises(Exception) as caught:
            self.run(**kwargs)
        assert type(caught.value).__name__ == "SnowflakeImportError"
        assert isinstance(caught.value, sys.modules["parvel_util.error"].SafeError)
        # No other error travels with it: a chained one could show a credential.
        error = caught.value
        assert error.__cause__ is None and (error.__context__ is None or error.__suppress_context__)
        if message is not None:
            assert str(caught.value) == message
        return str(caught.value)

    def outputs(self):
        return {p.name: p.read_bytes() for p in self.output.iterdir()} if self.output.exists() else {}


@pytest.fixture
def container(tmp_path, snowflake):
    return Container(tmp_path)


def stage(service, *files):
    service.staged_files = [(f"s/{name}", data) for name, data in files]


def sql_schema(columns):
    """The tree's encoding of a table schema, with the classes of api/."""
    schema = classes()["SqlTableSchema"]()
    for name, primitive, nullable in columns:
        column = schema.columns.add(name=name)
        column.column_type.primitive_type = primitive
        column.column_type.nullable = nullable
    return delimited(schema)


INTEGER, STRING, FLOAT = 0, 1, 2

DESCRIPTION = [
    ("ID", "NUMBER(38,0)", "COLUMN", "N", None),
    ("NAME", "VARCHAR(16777216)", "COLUMN", "Y", None),
    ("PRICE", "NUMBER(10,2)", "COLUMN", "Y", None),
    ("", "FLOAT", "COLUMN", "N", None),
]


def test_import_writes_the_staged_files_and_the_table_schema(container, snowflake):
    stage(snowflake, ("data_0_0_0.csv", b"1,a,2.5\n"), ("sub/data_0_1_0.csv", b"2,b,3.5\n"))
    snowflake.description = DESCRIPTION
    container.run()

    assert snowflake.connections == [
        {"user": "importer", "password": PASSWORD, "account": "acct-42",
         "warehouse": "WH", "database": "DB", "schema": "PUBLIC"}
    ]
    target = "'file://" + str(container.scratch) + "/'"
    assert snowflake.statements == [
        "LIST @S",
        f"GET '@S/data_0_0_0.csv' {target}",
        f"GET '@S/sub/data_0_1_0.csv' {target}",
        "DESCRIBE TABLE T",
    ]
    assert snowflake.closed == ["cursor", "connection"]
    outputs = container.outputs()
    assert sorted(outputs) == ["dataset.csv", "types"]
    assert outputs["dataset.csv"] == b"1,a,2.5\n2,b,3.5\n"
    # The empty name is present: the name has presence.
    assert outputs["types"] == sql_schema(
        [("ID", INTEGER, False), ("NAME", STRING, True), ("PRICE", FLOAT, True), ("", FLOAT, False)]
    )
    assert list(container.scratch.iterdir()) == []


def test_small_pieces_copy_every_byte_and_scratch_holds_one_file_at_a_time(container, snowflake, monkeypatch):
    files = [(f"f{i}", bytes(range(i * 7, i * 7 + 10 + i))) for i in range(4)]
    stage(snowflake, *files)
    seen = []
    real_execute = sys.modules["snowflake.connector"].Cursor.execute

    def execute(cursor, statement):
        seen.append(sorted(os.listdir(container.scratch)) if container.scratch.exists() else [])
        return real_execute(cursor, statement)

    monkeypatch.setattr(sys.modules["snowflake.connector"].Cursor, "execute", execute)
    reads = []
    real_open = open

    def spying_open(path, mode="r", *args, **kwargs):
        if str(path).startswith(str(container.scratch)) and mode == "rb":
            return Reading(real_open(path, mode, *args, **kwargs), reads)
        return real_open(path, mode, *args, **kwargs)

    monkeypatch.setattr("builtins.open", spying_open)
    container.run(chunk_size=3)
    assert container.outputs()["dataset.csv"] == b"".join(data for _, data in files)
    assert reads and set(reads) == {3}
    assert all(entries == [] for entries in seen)


class Reading:
    """A file whose reads are recorded."""

    def __init__(self, f, reads):
        self._f, self._reads = f, reads

    def read(self, n=-1):
        self._reads.append(n)
        return self._f.read(n)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self._f.close()


def test_an_empty_stage_gives_an_empty_dataset_and_the_types(container, snowflake):
    snowflake.description = [("A", "TEXT", "COLUMN", "N")]
    container.run()
    assert container.outputs() == {"dataset.csv": b"", "types": sql_schema([("A", STRING, False)])}
    assert snowflake.statements == ["LIST @S", "DESCRIBE TABLE T"]


TYPES = [
    ("VARCHAR(16777216)", STRING), ("NUMBER(38,0)", INTEGER), ("NUMBER(10,2)", FLOAT),
    ("NUMBER(38,10)", FLOAT), ("FLOAT", FLOAT), ("number(5,0)", INTEGER), ("text", STRING),
    ("BIGINT", INTEGER), ("DOUBLE PRECISION", FLOAT), ("DECIMAL(10,2)", FLOAT), ("REAL", FLOAT),
    # The first rule that holds decides: INT anywhere, unless a text word is there too.
    ("POINT", INTEGER), ("CHARINT", STRING), ("INTERVAL", INTEGER),
]
UNMAPPED = ["BOOLEAN", "DATE", "TIMESTAMP_NTZ(9)", "NUMBER(38, 0)", "NUMBER", "NUMBER(a,1)", "VARIANT"]


def test_types_map_by_the_first_rule_that_holds(container, snowflake):
    snowflake.description = [(f"c{i}", text, "COLUMN", "N") for i, (text, _) in enumerate(TYPES)]
    container.run()
    assert container.outputs()["types"] == sql_schema(
        [(f"c{i}", primitive, False) for i, (_, primitive) in enumerate(TYPES)]
    )


@pytest.mark.parametrize("text", UNMAPPED)
def test_an_unmapped_type_stops_the_import_and_closes(container, snowflake, text):
    snowflake.description = [("OK", "INT", "COLUMN", "N"), ("X", text, "COLUMN", "Y")]
    container.fails(f"Failed to determine Parvel data type for Snowflake type {text}")
    assert snowflake.closed == ["cursor", "connection"]
    assert "types" not in container.outputs()


def test_only_y_makes_a_column_nullable(container, snowflake):
    snowflake.description = [(v or "none", "INT", "COLUMN", v) for v in ("Y", "N", "y", "", "YES", None)]
    container.run()
    assert container.outputs()["types"] == sql_schema(
        [("Y", INTEGER, True)] + [(n, INTEGER, False) for n in ("N", "y", "none", "YES", "none")]
    )


# --- Failures -------------------------------------------------------------------


def assert_no_credentials(container, text):
    for value in (PASSWORD, "pa55-Secret"):
        assert value not in text
        for data in container.outputs().values():
            assert value.encode() not in data


@pytest.mark.parametrize(
    "values",
    [
        dict(CREDENTIALS, role="admin"),
        {"username": "importer", "password": PASSWORD},
        dict(CREDENTIALS, password=7),
    ],
    ids=["extra member", "missing member", "not a text"],
)
def test_a_credentials_file_of_another_shape_stops_before_connecting(container, snowflake, values):
    container.credentials(**values)
    text = container.fails(
        f"The Snowflake credentials in {container.input / 'creds'} must be a JSON object of exactly "
        "the text members accountId, password, username"
    )
    assert snowflake.connections == [] and snowflake.closed == []
    assert_no_credentials(container, text)


def test_credentials_that_are_not_json_are_not_repeated(container, snowflake):
    (container.input / "creds").write_text('{"password": "' + PASSWORD + '", oops}')
    text = container.fails(f"The Snowflake credentials in {container.input / 'creds'} are not valid JSON")
    assert_no_credentials(container, text)


@pytest.mark.parametrize("change", [{"extra": "x"}, {"tableName": None}, {"tableName": 5}])
def test_settings_of_another_shape_stop_the_import(container, snowflake, change):
    values = dict(SETTINGS, **change)
    values = {k: v for k, v in values.items() if v is not None}
    container.settings(**values)
    container.fails()
    assert snowflake.connections == []


@pytest.mark.parametrize("name", ["", ".", "..", "../creds", "code/snowflake-config", "/etc/passwd", "a\0b"])
def test_credentials_must_be_one_entry_directly_under_input(container, snowflake, name):
    container.settings(**dict(SETTINGS, credentialsDependency=name))
    container.fails(f"Invalid credentials dependency {name!r}: it must name a file directly in /input")
    assert snowflake.connections == []


def test_a_missing_credentials_file_is_named(container, snowflake):
    container.settings(**dict(SETTINGS, credentialsDependency="other"))
    container.fails(f"File {container.input / 'other'} does not exist")


def test_a_download_that_leaves_no_file_stops_and_keeps_what_was_written(container, snowflake):
    stage(snowflake, ("a.csv", b"first\n"), ("b.csv", b"second\n"), ("c.csv", b"third\n"))
    snowflake.not_downloaded = {"s/b.csv"}
    container.fails(f"File {container.scratch / 'b.csv'} does not exist")
    assert container.outputs() == {"dataset.csv": b"first\n"}
    assert snowflake.closed == ["cursor", "connection"]
    assert len(snowflake.statements) == 3  # no third download, no description


@pytest.mark.parametrize("step", ["LIST", "GET", "DESCRIBE", "cursor"])
def test_a_connector_failure_closes_and_hides_the_credentials(container, snowflake, step):
    stage(snowflake, ("a.csv", b"x\n"))
    snowflake.description = [("A", "INT", "COLUMN", "N")]
    snowflake.fail_on = step
    text = container.fails()
    assert text.startswith("Snowflake import failed: ProgrammingError: ")
    assert "***" in text
    assert "importer" not in text
    assert_no_credentials(container, text)
    assert snowflake.closed == (["connection"] if step == "cursor" else ["cursor", "connection"])


def test_a_failing_connection_hides_the_credentials(container, snowflake):
    snowflake.fail_on = "connect"
    text = container.fails()
    assert_no_credentials(container, text)
    assert snowflake.closed == []


# --- Hostile names --------------------------------------------------------------


@pytest.mark.parametrize(
    "name, command",
    [
        ("S", "S"),
        ("DB.PUBLIC.S_$1", "DB.PUBLIC.S_$1"),
        ("_x", "_x"),
        ("1S", '"1S"'),
        ("a..b", '"a..b"'),
        ("s; DROP TABLE T; --", '"s; DROP TABLE T; --"'),
        ('x" ; DROP TABLE T; --', '"x"" ; DROP TABLE T; --"'),
        ("my stage", '"my stage"'),
        ("éte", '"éte"'),
        ("", '""'),
    ],
)
def test_stage_and_table_names_go_in_as_identifiers(container, snowflake, name, command):
    container.settings(**dict(SETTINGS, stageName=name, tableName=name))
    stage(snowflake, ("a.csv", b"x\n"))
    container.run()
    target = "'file://" + str(container.scratch) + "/'"
    assert snowflake.statements == [
        f"LIST @{command}",
        f"GET '@{command.replace(chr(39), chr(92) + chr(39))}/a.csv' {target}",
        f"DESCRIBE TABLE {command}",
    ]


def test_listed_file_names_enter_get_as_escaped_literals(container, snowflake):
    hostile = "it's \\ a' 'file:///etc/' ; --.csv"
    stage(snowflake, (hostile, b"data\n"))
    container.run()
    target = "'file://" + str(container.scratch) + "/'"
    escaped = hostile.replace("\\", "\\\\").replace("'", "\\'")
    assert snowflake.statements[1] == f"GET '@S/{escaped}' {target}"
    assert container.outputs()["dataset.csv"] == b"data\n"


@pytest.mark.parametrize("listed", ["s/dir/", "s/..", "s/.", "s/a\0"])
def test_a_listed_name_without_a_usable_local_name_stops(container, snowflake, listed):
    snowflake.staged_files = [(listed, b"x")]
    container.fails(f"Staged file {listed!r} has no usable file name")
    assert snowflake.closed == ["cursor", "connection"]
    assert snowflake.statements == ["LIST @S"]
