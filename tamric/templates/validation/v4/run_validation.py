"""Validation of a published table.

Numbers the lines of the input, validates the data (without the numbers)
through a chunked, parallel pipeline around the external validation program,
searches duplicate keys, and writes the validated data set as CSV or Parquet.

The same text serves several versions of the validation sub-graph; the version
stamped below selects the behaviour of that version.
"""
import argparse
import json
import os
import shutil
import subprocess
import time
from dataclasses import dataclass

SCRIPT_VERSION = "⟦version⟧"


@dataclass(frozen=True)
class Traits:
    # Options --force-spark / --spark-threshold-bytes exist; small inputs are
    # searched and written with pandas; an empty input or a failed report
    # ends the script early.
    pandas_below_threshold: bool
    # Spark sessions get computed settings instead of the input file list,
    # the data read by Spark is not cached, and Spark's Parquet output goes
    # through a scratch directory first.
    sized_spark_settings: bool
    # The pandas Parquet path without key tuples reads every column as text
    # instead of letting the reader infer types.
    text_columns_without_keys: bool


TRAITS_BY_VERSION = {
    "v4": Traits(False, False, False),
    "v5": Traits(True, False, False),
    "v6": Traits(True, True, False),
    "v7": Traits(True, True, True),
}


def traits():
    return TRAITS_BY_VERSION[SCRIPT_VERSION]


NUM_ERRORS_RECORD_BY_KEY_TUPLE = 10
ROW_NUM_COLUMN = "row_nr"
DEFAULT_USE_SPARK_FILE_SIZE_THRESHOLD_BYTES = 5 * 10 ** 9

MIB = 1024 * 1024
GIB = 1024 * MIB
CHUNK_SIZE = 64 * MIB
EXTRA_HEAP_BYTES = 2 * 512 * MIB
MIN_TARGET_PARTITION_BYTES = 32 * MIB
TASKS_PER_CPU = 3
PARTITION_MEMORY_SHARE = 0.5
EMPTY_INPUT_PARTITIONS = 200
DEFAULT_CONTAINER_MEMORY = 4 * GIB
CGROUP_MEMORY_FILES = (
    "/sys/fs/cgroup/memory.max",
    "/sys/fs/cgroup/memory/memory.limit_in_bytes",
)

# Cap on recorded errors of each kind in a merged report; totals keep counting.
MAX_RECORDED_ERRORS = 499
MERGE_EVERY_CHUNKS = 64

# Working places. Every path the script uses is derived from these at run time.
SCRATCH_DIR = "/scratch"
WORK_DIR = "/tmp"

# pandas' Arrow-backed string type: key columns compare as text, and missing
# cells stay missing rather than becoming the text "nan".
TEXT_DTYPE = "string[pyarrow]"

# The validation program prints a backtrace when it fails.
os.environ["RUST_BACKTRACE"] = "1"


def numbered_copy_path():
    return os.path.join(SCRATCH_DIR, "dataset.csv")


def spark_parquet_temp_path():
    return os.path.join(SCRATCH_DIR, "temp-dataset-out.parquet")


# ---------------------------------------------------------------------------
# The chunked pipeline. Each shell script finds its working directory as the
# directory it was started from, so the Python side alone decides where that is.

RUN_SH = r"""#!/bin/bash
set -euo pipefail

BIN="$1"
CONFIG="$2"
INPUT="$3"
REPORT="$4"
TYPES="$5"
CHUNK_SIZE="$6"
WORKER_PY="$7"
WORK_DIR="$(dirname "$0")"

MEMORY_RESERVED=$((64 * 1024 * 1024))
WORKER_MEMORY=$((128 * 1024 * 1024))
MAX_PARALLELISM=12

if [ "$(stat -c %s "$INPUT")" -lt "$CHUNK_SIZE" ]; then
    # The validation program never sees the line numbers.
    PLAIN="$INPUT.temp"
    trap 'rm -f "$PLAIN"' EXIT
    cut -d, -f2- "$INPUT" > "$PLAIN"
    "$BIN" "$CONFIG" "$PLAIN" "$REPORT" "$TYPES"
    exit 0
fi

if [ -f /sys/fs/cgroup/memory.max ]; then
    MEMORY="$(cat /sys/fs/cgroup/memory.max)"
elif [ -f /sys/fs/cgroup/memory/memory.limit_in_bytes ]; then
    MEMORY="$(cat /sys/fs/cgroup/memory/memory.limit_in_bytes)"
else
    echo "Cannot determine available memory"
    exit 1
fi
MEMORY="$(echo "$MEMORY" | tr -d '[:space:]')"
if ! [[ "$MEMORY" =~ ^[0-9]+$ ]]; then
    # No limit ("max"): what the machine has available.
    MEMORY="$(awk '/^MemAvailable:/ { printf "%.0f", $2 * 1024 }' /proc/meminfo)"
fi

BY_CPU=$(( $(nproc) - 1 ))
if [[ "$MEMORY" =~ ^[0-9]+$ ]] && [ ${#MEMORY} -le 18 ]; then
    BY_MEMORY=$(( (MEMORY - MEMORY_RESERVED) / (WORKER_MEMORY + CHUNK_SIZE) ))
else
    BY_MEMORY=$MAX_PARALLELISM
fi
PARALLELISM=$BY_MEMORY
if [ "$BY_CPU" -lt "$PARALLELISM" ]; then PARALLELISM=$BY_CPU; fi
if [ "$PARALLELISM" -gt "$MAX_PARALLELISM" ]; then PARALLELISM=$MAX_PARALLELISM; fi
# One processor or little memory still needs one worker to make progress.
if [ "$PARALLELISM" -lt 1 ]; then PARALLELISM=1; fi
echo "Parallelism is $PARALLELISM"

rm -f "$WORK_DIR/task" "$WORK_DIR/result" "$WORK_DIR/chunk_count" \
    "$WORK_DIR/merge_low_watermark" "$WORK_DIR/merge_row_offset" \
    "$WORK_DIR/merge_current" "$WORK_DIR/merge_types"
mkfifo "$WORK_DIR/task" "$WORK_DIR/result"
exec 3<>"$WORK_DIR/task"
exec 4<>"$WORK_DIR/result"

for ((i = 0; i < PARALLELISM; i++)); do
    echo "$BIN $CONFIG" >&3
done

bash "$WORK_DIR/merge.sh" "$REPORT" "$TYPES" "$WORKER_PY" &
MERGE_PID=$!

if ! split -C "$CHUNK_SIZE" --filter="bash '$WORK_DIR/filter.sh'" "$INPUT"; then
    # A chunk that could not even be started sends no result: tell the merge.
    echo "error" >&4
    wait "$MERGE_PID" || true
    exit 1
fi

CHUNK_COUNT="$(cat "$WORK_DIR/chunk_count")"
echo "chunk_count $CHUNK_COUNT" >&4
wait "$MERGE_PID"
"""

FILTER_SH = r"""#!/bin/bash
set -euo pipefail

WORK_DIR="$(dirname "$0")"

# Blocks while every worker is busy.
read -r TASK <&3
if [ "$TASK" = "error" ]; then
    exit 1
fi
read -r BIN CONFIG <<< "$TASK"

if [ -f "$WORK_DIR/chunk_count" ]; then
    I=$(( $(cat "$WORK_DIR/chunk_count") + 1 ))
else
    I=1
fi
printf '%s' "$I" > "$WORK_DIR/chunk_count"

CHUNK="$WORK_DIR/input_$I.csv"
OUTPUT="$WORK_DIR/output_$I.json"
TYPES="$WORK_DIR/types_$I"
ROW_COUNT="$WORK_DIR/row_count_$I"

# The validation program never sees the line numbers.
cut -d, -f2- > "$CHUNK"

# The row count is renamed into place last: the merge takes its presence as
# the sign that the program has finished writing the chunk's report.
(
    trap 'rm -f "$CHUNK"' EXIT
    if "$BIN" "$CONFIG" "$CHUNK" "$OUTPUT" "$TYPES" \
        && wc -l < "$CHUNK" > "$ROW_COUNT.part" \
        && mv "$ROW_COUNT.part" "$ROW_COUNT" \
        && echo "result $OUTPUT $TYPES $ROW_COUNT" >&4 \
        && echo "$BIN $CONFIG" >&3; then
        :
    else
        echo "error" >&3
        echo "error" >&4
    fi
) < /dev/null &
"""

MERGE_SH = r"""#!/bin/bash
set -euo pipefail

REPORT="$1"
TYPES_FINAL="$2"
WORKER_PY="$3"
WORK_DIR="$(dirname "$0")"
WORKER_DIR="$(dirname "$WORKER_PY")"
WORKER_MODULE="$(basename "$WORKER_PY" .py)"

merge() {
    (cd "$WORKER_DIR" && python3 -c "from $WORKER_MODULE import merge_result; merge_result($1, '$WORK_DIR')")
}

DONE=0
CHUNK_COUNT=""
while [ -z "$CHUNK_COUNT" ] || [ "$DONE" -lt "$CHUNK_COUNT" ]; do
    read -r KIND REST <&4
    case "$KIND" in
        chunk_count)
            CHUNK_COUNT="$REST"
            ;;
        error)
            echo "Error during validation"
            exit 1
            ;;
        result)
            DONE=$((DONE + 1))
            if [ $((DONE % 64)) -eq 0 ]; then
                echo "Merge high=$DONE"
                merge "$DONE"
            fi
            ;;
    esac
done

merge "$DONE"
mv "$WORK_DIR/merge_current" "$REPORT"
if [ -f "$WORK_DIR/merge_types" ]; then
    mv "$WORK_DIR/merge_types" "$TYPES_FINAL"
fi
"""


def initial_merged_report():
    return {
        "version": "v0",
        "report": {
            "columns": [],
            "schema": {"recordedErrors": [], "numErrorsTotal": 0},
            "table": {"recordedErrors": [], "numErrorsTotal": 0},
            "outcome": "PASSED",
            "numInvalidRowsTotal": 0,
        },
    }


def merge_report(merged, chunk, row_offset):
    """Merges one chunk's report into the merged report (in place)."""
    target = merged["report"]
    source = chunk["report"]

    recorded = sum(len(column["recordedErrors"]) for column in target["columns"])
    for column in source["columns"]:
        entry = next((c for c in target["columns"] if c["column"] == column["column"]), None)
        if entry is None:
            entry = {"column": column["column"], "recordedErrors": [], "numErrorsTotal": 0}
            target["columns"].append(entry)
        entry["numErrorsTotal"] += column["numErrorsTotal"]
        taken = column["recordedErrors"][: max(0, MAX_RECORDED_ERRORS - recorded)]
        for error in taken:
            error["location"]["row"] += row_offset
        entry["recordedErrors"].extend(taken)
        recorded += len(taken)

    schema = target["schema"]
    room = max(0, MAX_RECORDED_ERRORS - len(schema["recordedErrors"]))
    taken = source["schema"]["recordedErrors"][:room]
    for error in taken:
        error["row"] += row_offset
    schema["recordedErrors"].extend(taken)
    schema["numErrorsTotal"] += source["schema"]["numErrorsTotal"]

    table = target["table"]
    room = max(0, MAX_RECORDED_ERRORS - len(table["recordedErrors"]))
    table["recordedErrors"].extend(source["table"]["recordedErrors"][:room])
    table["numErrorsTotal"] += source["table"]["numErrorsTotal"]

    passed = target["outcome"] == "PASSED" and source["outcome"] == "PASSED"
    target["outcome"] = "PASSED" if passed else "FAILED"
    target["numInvalidRowsTotal"] += source["numInvalidRowsTotal"]
    return merged


def _read_int(path):
    if not os.path.exists(path):
        return 0
    with open(path) as f:
        return int(f.read().strip())


def _write_text(path, text):
    with open(path, "w") as f:
        f.write(text)


def merge_result(high, work_dir=None):
    """Merges the chunk reports that finished, in chunk order, up to `high`.

    Chunks finish out of order: merging stops at the first missing one, and the
    progress kept in files lets the next call resume there.
    """
    work_dir = work_dir or WORK_DIR
    low_path = os.path.join(work_dir, "merge_low_watermark")
    offset_path = os.path.join(work_dir, "merge_row_offset")
    current_path = os.path.join(work_dir, "merge_current")
    types_path = os.path.join(work_dir, "merge_types")

    low = _read_int(low_path)
    row_offset = _read_int(offset_path)
    if os.path.exists(current_path):
        with open(current_path) as f:
            merged = json.load(f)
    else:
        merged = initial_merged_report()

    new_low = high
    for k in range(low + 1, high + 1):
        output = os.path.join(work_dir, f"output_{k}.json")
        row_count_path = os.path.join(work_dir, f"row_count_{k}")
        # A partial merge runs while later chunks are still being validated:
        # a report without its row count may still be half written.
        if not os.path.exists(output) or not os.path.exists(row_count_path):
            new_low = k - 1
            break
        with open(output) as f:
            chunk = json.load(f)
        os.remove(output)
        rows = _read_int(row_count_path)
        os.remove(row_count_path)
        merge_report(merged, chunk, row_offset)
        chunk_types = os.path.join(work_dir, f"types_{k}")
        if os.path.exists(chunk_types):
            shutil.copyfile(chunk_types, types_path)
            os.remove(chunk_types)
        row_offset += rows

    _write_text(low_path, str(new_low))
    _write_text(offset_path, str(row_offset))
    _write_text(current_path, json.dumps(merged, separators=(",", ":")))


def write_pipeline_scripts():
    for name, text in (("run.sh", RUN_SH), ("filter.sh", FILTER_SH), ("merge.sh", MERGE_SH)):
        _write_text(os.path.join(WORK_DIR, name), text)


def run_pipeline(args, worker_py):
    command = [
        "bash", os.path.join(WORK_DIR, "run.sh"),
        args.bin, args.config, numbered_copy_path(), args.report, args.types,
        str(CHUNK_SIZE), worker_py,
    ]
    start = time.time()
    status = subprocess.run(command).returncode
    log(f"Validation pipeline took {minutes_since(start)} min")
    if status != 0:
        raise Exception("Validation command error")


# ---------------------------------------------------------------------------
# Line numbers

def add_line_numbers(input_path):
    start = time.time()
    with open(numbered_copy_path(), "wb") as out:
        status = subprocess.run(["nl", "-v0", "-w1", "-s,", input_path], stdout=out).returncode
    log(f"Initial copy took {minutes_since(start)} min")
    if status != 0:
        raise Exception("Failed to add line numbers")


def write_csv_without_line_numbers(output_path):
    # An empty input line was numbered as two blanks; it stays so here.
    with open(output_path, "wb") as out:
        status = subprocess.run(["cut", "-d,", "-f2-", numbered_copy_path()], stdout=out).returncode
    if status != 0:
        raise Exception("Failed to remove line numbers")


def remove_numbered_copy():
    if os.path.exists(numbered_copy_path()):
        os.remove(numbered_copy_path())


# ---------------------------------------------------------------------------
# Configuration, schema and report

def load_config(path):
    with open(path) as f:
        return json.load(f)["config"]


def unique_key_tuples(config):
    table = config.get("table") or {}
    if "uniqueness" not in table:
        return []
    return list(table["uniqueness"]["uniqueKeys"] or [])


def column_schema(config):
    """(name, kind, nullable) per configured column; kind is "int", "float" or "text"."""
    columns = []
    for i, column in enumerate(config["columns"]):
        name = column.get("name") or f"c{i}"
        format_type = column.get("formatType")
        kind = {"INTEGER": "int", "FLOAT": "float"}.get(format_type, "text")
        nullable = column.get("allowNull")
        columns.append((name, kind, True if nullable is None else bool(nullable)))
    return columns


def update_report_uniqueness(report_path, total, errors):
    with open(report_path) as f:
        report = json.load(f)
    report["report"]["uniqueness"] = {"recordedErrors": errors, "numErrorsTotal": total}
    if total > 0:
        report["report"]["outcome"] = "FAILED"
    with open(report_path, "w") as f:
        json.dump(report, f, indent=2)


def report_outcome(report_path):
    with open(report_path) as f:
        return json.load(f)["report"]["outcome"]


def duplicate_error(row, columns):
    return {"code": "DUPLICATE_KEY", "location": {"row": int(row), "columns": list(columns)}}


# ---------------------------------------------------------------------------
# pandas

def read_numbered_copy_pandas(all_text, column_count):
    import pandas as pd

    # Only an empty cell is missing: texts such as "NA" or "null" are data.
    kwargs = {"header": None, "keep_default_na": False, "na_values": [""]}
    if all_text:
        kwargs["dtype"] = TEXT_DTYPE
    try:
        data = pd.read_csv(numbered_copy_path(), **kwargs)
    except pd.errors.EmptyDataError:
        # Only empty lines (numbered as blanks, which the reader skips): no
        # rows, as Spark reads the same copy.
        return pd.DataFrame({i: pd.Series([], dtype=TEXT_DTYPE) for i in range(column_count)})
    data = data.drop(columns=[0])
    data.columns = range(len(data.columns))
    return data


def find_duplicates_pandas(data, key_tuples):
    start = time.time()
    total = 0
    errors = []
    for key in key_tuples:
        columns = key["columns"]
        if columns:
            marked = data.duplicated(subset=list(columns), keep=False).to_numpy()
            positions = marked.nonzero()[0]
        else:
            # No key columns: every row has the same (empty) key, as in
            # Spark's window without partition columns.
            positions = range(len(data)) if len(data) > 1 else range(0)
        total += len(positions)
        for row in positions[:NUM_ERRORS_RECORD_BY_KEY_TUPLE]:
            errors.append(duplicate_error(row, columns))
    log(f"Finding duplicates took {minutes_since(start)} min")
    return total, errors


# ---------------------------------------------------------------------------
# Parquet through pyarrow (one file)

def arrow_schema(columns):
    import pyarrow as pa

    types = {"int": pa.int32(), "float": pa.float32(), "text": pa.string()}
    return pa.schema([pa.field(name, types[kind], nullable) for name, kind, nullable in columns])


def write_parquet_pandas(data, columns, output_path):
    import pyarrow as pa
    import pyarrow.parquet as pq

    schema = arrow_schema(columns)
    data.columns = schema.names
    table = pa.Table.from_pandas(data, preserve_index=False).cast(schema)
    pq.write_table(table, output_path)


def write_empty_parquet_pandas(columns, output_path):
    import pyarrow.parquet as pq

    pq.write_table(arrow_schema(columns).empty_table(), output_path)


def parquet_uncompressed_size(path):
    if os.path.isdir(path):
        return sum(parquet_uncompressed_size(os.path.join(path, e)) for e in os.listdir(path))
    if os.path.isfile(path) and path.endswith(".parquet"):
        import pyarrow.parquet as pq

        metadata = pq.ParquetFile(path).metadata
        return sum(
            metadata.row_group(g).column(c).total_uncompressed_size
            for g in range(metadata.num_row_groups)
            for c in range(metadata.num_columns)
        )
    return 0


# ---------------------------------------------------------------------------
# Spark settings

def available_memory():
    import psutil

    return psutil.virtual_memory().available


def container_memory(limit_files=None, machine_available=available_memory):
    for path in CGROUP_MEMORY_FILES if limit_files is None else limit_files:
        if os.path.exists(path):
            with open(path) as f:
                text = f.read().strip()
            if text == "max":
                return machine_available()
            return int(text)
    log("Unable to determine available memory from cgroup, assuming 4G")
    return DEFAULT_CONTAINER_MEMORY


def data_size(path):
    if path.endswith(".parquet"):
        return parquet_uncompressed_size(path)
    if os.path.isfile(path):
        return os.path.getsize(path)
    if os.path.isdir(path):
        total = 0
        for root, _, files in os.walk(path):
            total += sum(os.path.getsize(os.path.join(root, name)) for name in files)
        return total
    raise Exception(f"The path {path} is neither a file nor a directory.")


def partition_count(file_size, spark_memory, cpus):
    if file_size == 0:
        return EMPTY_INPUT_PARTITIONS
    tasks = TASKS_PER_CPU * cpus
    max_target = int(PARTITION_MEMORY_SHARE * spark_memory / tasks) // MIB * MIB
    max_target = max(max_target, MIN_TARGET_PARTITION_BYTES)
    target = max_target
    while file_size // target < tasks:
        if target / 2 < MIN_TARGET_PARTITION_BYTES:
            break
        target //= 2
    log(f"File size: {file_size}")
    log(f"Max target partition size: {max_target}")
    log(f"Target partition size: {target}")
    return -(-file_size // target)


def spark_settings(paths, memory=None, cpus=None):
    """The Spark settings for data at `paths`, as pairs of texts."""
    memory = container_memory() if memory is None else memory
    cpus = os.cpu_count() if cpus is None else cpus
    spark_memory = memory - EXTRA_HEAP_BYTES
    spark_memory_4096 = spark_memory // 4096 * 4096
    partitions = partition_count(max(data_size(p) for p in paths), spark_memory, cpus)
    settings = [
        ("spark.sql.shuffle.partitions", str(partitions)),
        ("spark.default.parallelism", str(partitions)),
        ("spark.driver.cores", str(cpus)),
        ("spark.driver.memory", str(spark_memory_4096)),
    ]
    log("Spark settings:")
    for key, value in settings:
        log(f"('{key}', '{value}')")
    return settings


# ---------------------------------------------------------------------------
# Spark. pyspark is imported only inside a session.

def open_spark(settings, with_input_files=True):
    from parvel_util.spark import spark_session

    if traits().sized_spark_settings:
        return spark_session(SCRATCH_DIR, name="Validation", config=settings)
    if with_input_files:
        return spark_session(SCRATCH_DIR, name="Validation", input_files=[numbered_copy_path()])
    return spark_session(SCRATCH_DIR, name="Validation")


def spark_schema(columns, with_row_number):
    from pyspark.sql.types import FloatType, IntegerType, StringType, StructField, StructType

    types = {"int": IntegerType, "float": FloatType, "text": StringType}
    fields = [StructField(name, types[kind](), nullable) for name, kind, nullable in columns]
    if with_row_number:
        fields.insert(0, StructField(ROW_NUM_COLUMN, IntegerType(), True))
    return StructType(fields)


def spark_read_numbered_copy(spark, columns):
    return (
        spark.read.option("header", "false")
        .schema(spark_schema(columns, with_row_number=True))
        .csv(numbered_copy_path())
    )


def find_duplicates_spark(data, key_tuples):
    from pyspark.sql import Window
    from pyspark.sql.functions import count

    start = time.time()
    data_columns = [c for c in data.columns if c != ROW_NUM_COLUMN]
    total = 0
    errors = []
    for key in key_tuples:
        key_columns = [data_columns[i] for i in key["columns"]]
        group_size = count("*").over(Window.partitionBy(*key_columns))
        counted = data.withColumn("__validation_key_count", group_size)
        duplicated = counted.filter(counted["__validation_key_count"] > 1).cache()
        total += duplicated.count()
        rows = (
            duplicated.select(ROW_NUM_COLUMN)
            .orderBy(ROW_NUM_COLUMN)
            .limit(NUM_ERRORS_RECORD_BY_KEY_TUPLE)
            .collect()
        )
        errors.extend(duplicate_error(row[ROW_NUM_COLUMN], key["columns"]) for row in rows)
        duplicated.unpersist()
    if traits().pandas_below_threshold:
        log(f"Finding duplicates took {minutes_since(start)} min")
    return total, errors


def spark_write_parquet(data, output_path):
    if traits().sized_spark_settings:
        temp = spark_parquet_temp_path()
        data.write.parquet(temp)
        shutil.copytree(temp, output_path)
    else:
        data.write.parquet(output_path)


def spark_keys_and_write(args, columns, key_tuples, write_parquet, settings):
    """Duplicate search with Spark, then the data set."""
    cache = not traits().sized_spark_settings
    with open_spark(settings) as spark:
        start = time.time()
        data = spark_read_numbered_copy(spark, columns)
        if cache:
            data = data.cache()
            log(f"Persisting DF took {minutes_since(start)} min")
        start = time.time()
        total, errors = find_duplicates_spark(data, key_tuples)
        if not traits().pandas_below_threshold:
            log(f"Finding duplicates took {minutes_since(start)} min")
        update_report_uniqueness(args.report, total, errors)
        start = time.time()
        if write_parquet:
            spark_write_parquet(data.drop(ROW_NUM_COLUMN), args.output)
        else:
            write_csv_without_line_numbers(args.output)
        log(f"Writing out file took {minutes_since(start)} min")
        if cache:
            data.unpersist()


def spark_write_without_keys(args, columns, settings):
    with open_spark(settings) as spark:
        data = spark_read_numbered_copy(spark, columns)
        spark_write_parquet(data.drop(ROW_NUM_COLUMN), args.output)


def spark_write_empty(args, columns, settings):
    with open_spark(settings, with_input_files=False) as spark:
        data = spark.createDataFrame([], spark_schema(columns, with_row_number=False))
        spark_write_parquet(data, args.output)


# ---------------------------------------------------------------------------
# Main programs

def log(text):
    print(text, flush=True)


def minutes_since(start):
    # Minutes as a plain decimal fraction, never in exponent form.
    return format((time.time() - start) / 60, "f")


def parse_args(argv):
    parser = argparse.ArgumentParser(prog="Validation", description="Validation of input data")
    parser.add_argument("-i", "--input", help="Path to the data to be validated")
    parser.add_argument("-c", "--config", help="Path to the validation config in JSON format")
    parser.add_argument("-b", "--bin", help="Path to the validation program")
    parser.add_argument("-o", "--output", help="Path to where the validated results should be stored")
    parser.add_argument("-r", "--report", help="Path to where the final report should be stored")
    parser.add_argument("-t", "--types", help="Path to where the types info file should be stored")
    if traits().pandas_below_threshold:
        parser.add_argument(
            "--force-spark",
            dest="force_spark",
            action="store_true",
            default=False,
            help="Whether to force the validation to use spark (e.g. for testing)",
        )
        parser.add_argument(
            "--spark-threshold-bytes",
            dest="spark_threshold_bytes",
            type=int,
            default=DEFAULT_USE_SPARK_FILE_SIZE_THRESHOLD_BYTES,
            help="Input files bigger than the given threshold are processed using pyspark.",
        )
    return parser.parse_args(argv)


def input_is_non_empty(path):
    return os.path.exists(path) and os.path.getsize(path) > 0


def run_v4(args, worker_py):
    try:
        add_line_numbers(args.input)
        run_pipeline(args, worker_py)
        non_empty = input_is_non_empty(args.input)
        write_parquet = args.output.endswith(".parquet")
        config = load_config(args.config)
        key_tuples = unique_key_tuples(config)
        columns = column_schema(config)

        if non_empty and key_tuples:
            spark_keys_and_write(args, columns, key_tuples, write_parquet, None)
        elif non_empty:
            if write_parquet:
                spark_write_without_keys(args, columns, None)
            else:
                write_csv_without_line_numbers(args.output)
        else:
            if write_parquet:
                spark_write_empty(args, columns, None)
            else:
                write_csv_without_line_numbers(args.output)
    finally:
        remove_numbered_copy()


def run_v5_on(args, worker_py):
    if not os.path.exists(args.input):
        raise Exception("Input file does not exist")
    input_size = os.path.getsize(args.input)
    use_spark = args.force_spark or input_size > args.spark_threshold_bytes

    try:
        add_line_numbers(args.input)
        run_pipeline(args, worker_py)
        write_parquet = args.output.endswith(".parquet")
        config = load_config(args.config)
        key_tuples = unique_key_tuples(config)
        columns = column_schema(config)

        if input_size == 0:
            if write_parquet:
                write_empty_parquet_pandas(columns, args.output)
            else:
                write_csv_without_line_numbers(args.output)
            return

        if report_outcome(args.report) == "FAILED":
            return

        settings = None
        if traits().sized_spark_settings:
            log("Get optimal spark settings")
            settings = spark_settings([numbered_copy_path()])

        if key_tuples and use_spark:
            spark_keys_and_write(args, columns, key_tuples, write_parquet, settings)
        elif key_tuples:
            data = read_numbered_copy_pandas(all_text=True, column_count=len(columns))
            total, errors = find_duplicates_pandas(data, key_tuples)
            update_report_uniqueness(args.report, total, errors)
            start = time.time()
            if write_parquet:
                write_parquet_pandas(data, columns, args.output)
            else:
                write_csv_without_line_numbers(args.output)
            log(f"Writing out file took {minutes_since(start)} min")
        else:
            start = time.time()
            if write_parquet and use_spark:
                spark_write_without_keys(args, columns, settings)
            elif write_parquet:
                data = read_numbered_copy_pandas(
                    all_text=traits().text_columns_without_keys, column_count=len(columns)
                )
                write_parquet_pandas(data, columns, args.output)
            else:
                write_csv_without_line_numbers(args.output)
            log(f"Writing out file took {minutes_since(start)} min")
    finally:
        remove_numbered_copy()


def main(argv=None):
    args = parse_args(argv)
    # The merge runs in separate processes that import this file as a module.
    worker_py = os.path.abspath(__file__)
    write_pipeline_scripts()
    if traits().pandas_below_threshold:
        run_v5_on(args, worker_py)
    else:
        run_v4(args, worker_py)


if __name__ == "__main__":
    main()
