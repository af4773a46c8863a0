"""Imports the files of a Snowflake stage and the schema of a Snowflake table.

Runs in the container of a Snowflake import node. The node's wrapper script
imports this file as its main script, so the import happens when the module
is loaded. It reads its settings from /input/code/snowflake-config and the
credentials from the file that settings' "credentialsDependency" names under
/input, then writes:
- /output/dataset.csv: the bytes of every staged file, in listing order;
- /output/types: the table's columns as a length-delimited TableSchema.

Names from the settings and from the stage listing reach Snowflake only as
identifiers or quoted literals, never as command text. The credentials are
passed to the connection and nowhere else: no output file, log line or error
text of this script holds them.
"""
import json
import os
import re
import sys

import snowflake.connector
from parvel_util.error import SafeError

# Fixed paths of the container. Tests point them at a temporary folder.
INPUT_DIR = "/input"
CODE_DIR = "/input/code"
CONFIG_FILE = "/input/code/snowflake-config"
OUTPUT_FILE_PATH = "/output/dataset.csv"
TYPES_FILE_PATH = "/output/types"
SCRATCH_DIR = "/scratch"

# Staged files are copied in pieces of this size, never read whole: it is the
# default size of a file that Snowflake writes into a stage.
CHUNK_SIZE_BYTES = 16 * 1024 * 1024

sys.path.append(CODE_DIR)
import compute_sql_pb2 as proto  # noqa: E402  (found through CODE_DIR)


class SnowflakeImportError(SafeError):
    """A failure of the import whose text is safe to show: it never holds a
    credential."""


# --- Settings and credentials -----------------------------------------------


class SnowflakeConfig:
    MEMBERS = ("credentialsDependency", "databaseName", "schemaName", "stageName", "tableName", "warehouseName")

    def __init__(self, values):
        self.credentials_dependency = values["credentialsDependency"]
        self.database_name = values["databaseName"]
        self.schema_name = values["schemaName"]
        self.stage_name = values["stageName"]
        self.table_name = values["tableName"]
        self.warehouse_name = values["warehouseName"]


class SnowflakeCredentials:
    MEMBERS = ("accountId", "password", "username")

    def __init__(self, values):
        self.username = values["username"]
        self.password = values["password"]
        self.account_id = values["accountId"]

    def secrets(self):
        return [value for value in (self.password, self.username, self.account_id) if value]


def read_record(path, what, members):
    """The members of a JSON object that holds exactly `members`, all texts.

    The error texts name the file and the expected members only: a file's
    content may be secret, so no part of it is ever repeated.
    """
    if not os.path.isfile(path):
        raise SnowflakeImportError(f"File {path} does not exist")
    try:
        with open(path, "r", encoding="utf-8") as f:
            values = json.load(f)
    except (ValueError, RecursionError):
        # ValueError covers malformed JSON and bytes that are not UTF-8.
        raise SnowflakeImportError(f"The {what} in {path} are not valid JSON") from None
    valid = (
        isinstance(values, dict)
        and sorted(values) == sorted(members)
        and all(isinstance(value, str) for value in values.values())
    )
    if not valid:
        raise SnowflakeImportError(
            f"The {what} in {path} must be a JSON object of exactly the text members " + ", ".join(members)
        )
    return values


def credentials_path(name):
    """The credentials file: one entry directly under /input, nothing else."""
    if name in ("", ".", "..") or "/" in name or "\0" in name:
        raise SnowflakeImportError(f"Invalid credentials dependency {name!r}: it must name a file directly in /input")
    return os.path.join(INPUT_DIR, name)


def read_config():
    return SnowflakeConfig(read_record(CONFIG_FILE, "Snowflake settings", SnowflakeConfig.MEMBERS))


def read_credentials(config):
    path = credentials_path(config.credentials_dependency)
    return SnowflakeCredentials(read_record(path, "Snowflake credentials", SnowflakeCredentials.MEMBERS))


# --- Commands ---------------------------------------------------------------

PLAIN_IDENTIFIER = re.compile(r"[A-Za-z_$][A-Za-z0-9_$]*(?:\.[A-Za-z_$][A-Za-z0-9_$]*)*")


def identifier(name):
    """A stage or table name as it goes into a command.

    A name of plain parts ("db.schema.table") goes in as it is, so that
    Snowflake resolves it as usual; any other becomes one quoted identifier,
    which cannot end early or add to the command.
    """
    if PLAIN_IDENTIFIER.fullmatch(name):
        return name
    return '"' + name.replace('"', '""') + '"'


def literal(text):
    """A quoted text literal of a command."""
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def stage_path(listed_name):
    """The path of a listed file inside its stage: the listing names a file
    as "<stage>/<path>"."""
    return listed_name.split("/", 1)[1] if "/" in listed_name else listed_name


def local_name(listed_name):
    """The file that a download of the listed file leaves in the scratch
    folder: the last component of its name."""
    name = listed_name.rsplit("/", 1)[-1]
    if name in ("", ".", "..") or "\0" in name:
        raise SnowflakeImportError(f"Staged file {listed_name!r} has no usable file name")
    return name


# --- Snowflake --------------------------------------------------------------


def connect_to_snowflake(config, credentials):
    connection = snowflake.connector.connect(
        user=credentials.username,
        password=credentials.password,
        account=credentials.account_id,
        warehouse=config.warehouse_name,
        database=config.database_name,
        schema=config.schema_name,
    )
    try:
        cursor = connection.cursor()
    except BaseException:
        connection.close()
        raise
    return connection, cursor


def list_staged_files(cursor, stage_name):
    cursor.execute(f"LIST @{identifier(stage_name)}")
    return [row[0] for row in cursor.fetchall()]


def download_files(cursor, stage_name, staged_files):
    """Concatenates the staged files into the output, one at a time: each is
    downloaded, copied in pieces and deleted before the next one comes."""
    os.makedirs(os.path.dirname(OUTPUT_FILE_PATH), exist_ok=True)
    os.makedirs(SCRATCH_DIR, exist_ok=True)
    target = literal("file://" + SCRATCH_DIR.rstrip("/") + "/")
    with open(OUTPUT_FILE_PATH, "wb") as output:
        for staged_file in staged_files:
            downloaded_file = os.path.join(SCRATCH_DIR, local_name(staged_file))
            source = literal(f"@{identifier(stage_name)}/{stage_path(staged_file)}")
            cursor.execute(f"GET {source} {target}")
            if not os.path.isfile(downloaded_file):
                raise SnowflakeImportError(f"File {downloaded_file} does not exist")
            with open(downloaded_file, "rb") as piece_source:
                while True:
                    piece = piece_source.read(CHUNK_SIZE_BYTES)
                    if not piece:
                        break
                    output.write(piece)
            os.remove(downloaded_file)


STRING_WORDS = ("VARCHAR", "CHAR", "CHARACTER", "STRING", "TEXT")
INTEGER_WORDS = ("INT", "INTEGER", "BIGINT", "SMALLINT", "TINYINT", "BYTEINT")
FLOAT_WORDS = ("DECIMAL", "NUMERIC", "FLOAT", "FLOAT4", "FLOAT8", "DOUBLE", "DOUBLE PRECISION", "REAL")
NUMBER_TYPE = re.compile(r"NUMBER\(([0-9]+),([0-9]+)\)")


def convert_snowflake_type_to_parvel(snowflake_data_type):
    """The column type of a Snowflake type text; the first rule that holds
    decides."""
    text = snowflake_data_type.upper()
    if any(word in text for word in STRING_WORDS):
        return proto.PrimitiveType.STRING
    if any(word in text for word in INTEGER_WORDS):
        return proto.PrimitiveType.INT64
    if any(word in text for word in FLOAT_WORDS):
        return proto.PrimitiveType.FLOAT64
    number = NUMBER_TYPE.fullmatch(text)
    if number and number.group(2) == "0":
        return proto.PrimitiveType.INT64
    if number and int(number.group(2)) > 0:
        return proto.PrimitiveType.FLOAT64
    raise SnowflakeImportError(f"Failed to determine Parvel data type for Snowflake type {snowflake_data_type}")


def convert_snowflake_schema_to_parvel(cursor, table_name):
    """The table's columns in the order of its description: name, type text,
    and nullable when the fourth column says "Y"."""
    cursor.execute(f"DESCRIBE TABLE {identifier(table_name)}")
    columns = []
    for row in cursor.fetchall():
        column_type = proto.ColumnType(
            primitiveType=convert_snowflake_type_to_parvel(row[1]),
            nullable=row[3] == "Y",
        )
        columns.append(proto.NamedColumn(name=row[0], columnType=column_type))
    return proto.TableSchema(namedColumns=columns)


def encode_length_delimited(message, path):
    """Writes the message after its length as a base-128 varint."""
    data = message.SerializeToString()
    length = len(data)
    prefix = bytearray()
    while True:
        low = length & 0x7F
        length >>= 7
        if length:
            prefix.append(low | 0x80)
        else:
            prefix.append(low)
            break
    with open(path, "wb") as f:
        f.write(bytes(prefix) + data)


def redacted(text, secrets):
    for secret in sorted(secrets, key=len, reverse=True):
        text = text.replace(secret, "***")
    return text


def download_from_snowflake(config, credentials):
    try:
        connection, cursor = connect_to_snowflake(config, credentials)
        try:
            staged_files = list_staged_files(cursor, config.stage_name)
            download_files(cursor, config.stage_name, staged_files)
            schema = convert_snowflake_schema_to_parvel(cursor, config.table_name)
            encode_length_delimited(schema, TYPES_FILE_PATH)
        finally:
            try:
                cursor.close()
            finally:
                connection.close()
    except SnowflakeImportError:
        raise
    except Exception as error:  # noqa: BLE001 - the connector's errors have no common base
        # The connector's texts may repeat what it was given; the chain is
        # dropped for the same reason.
        text = redacted(f"{type(error).__name__}: {error}", credentials.secrets())
        raise SnowflakeImportError(f"Snowflake import failed: {text}") from None


config = read_config()
credentials = read_credentials(config)
download_from_snowflake(config, credentials)
