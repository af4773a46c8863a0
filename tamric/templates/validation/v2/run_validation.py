import argparse
import json
import os
import shutil
import subprocess
import sys

# The validation program prints a backtrace when it fails; every program
# started from here inherits the switch.
os.environ["RUST_BACKTRACE"] = "1"

NUM_ERRORS_RECORD_BY_KEY_TUPLE = 10
CHUNK_SIZE = "67108864"
MAX_RECORDED_ERRORS = 499

RUN_SH_PATH = "/tmp/run.sh"
FILTER_SH_PATH = "/tmp/filter.sh"
MERGE_SH_PATH = "/tmp/merge.sh"

MERGE_LOW_WATERMARK_PATH = "/tmp/merge_low_watermark"
MERGE_ROW_OFFSET_PATH = "/tmp/merge_row_offset"
MERGE_CURRENT_PATH = "/tmp/merge_current"
MERGE_TYPES_PATH = "/tmp/merge_types"

# Validates the input in one call when it is small, else in chunks that run
# in parallel; the merge process collects the chunk reports.
RUN_SH = r"""set -euo pipefail

BIN="$1"
CONFIG="$2"
INPUT="$3"
REPORT="$4"
TYPES="$5"
CHUNK_SIZE="$6"
WORKER_PY="$7"

MAX_PARALLELISM=12
WORKER_MEMORY=$((128 * 1024 * 1024))
RESERVED_MEMORY=$((64 * 1024 * 1024))

INPUT_SIZE=0
if [ -f "$INPUT" ]; then
  INPUT_SIZE=$(stat -c %s "$INPUT")
fi
if [ "$INPUT_SIZE" -lt "$CHUNK_SIZE" ]; then
  "$BIN" "$CONFIG" "$INPUT" "$REPORT" "$TYPES"
  exit $?
fi

machine_memory() {
  local key value unit
  while read -r key value unit; do
    if [ "$key" = "MemAvailable:" ]; then
      echo $((value * 1024))
      return
    fi
  done < /proc/meminfo
  echo 0
}

if [ -f /sys/fs/cgroup/memory.max ]; then
  MEMORY=$(< /sys/fs/cgroup/memory.max)
elif [ -f /sys/fs/cgroup/memory/memory.limit_in_bytes ]; then
  MEMORY=$(< /sys/fs/cgroup/memory/memory.limit_in_bytes)
else
  echo "Cannot determine available memory"
  exit 1
fi
MEMORY="${MEMORY//[[:space:]]/}"
# "max" (and a limit beyond 64-bit arithmetic) means the container has no
# limit of its own: the machine's memory bounds the workers.
if [ "$MEMORY" = "max" ] || [[ "$MEMORY" =~ ^[0-9]{19,}$ ]]; then
  MEMORY=$(machine_memory)
elif [[ "$MEMORY" =~ ^[0-9]+$ ]]; then
  MEMORY=$((10#$MEMORY))
else
  MEMORY=0
fi

BY_MEMORY=$(( (MEMORY - RESERVED_MEMORY) / (WORKER_MEMORY + CHUNK_SIZE) ))
BY_PROCESSORS=$(( $(nproc) - 1 ))
PARALLELISM=$(( BY_MEMORY < BY_PROCESSORS ? BY_MEMORY : BY_PROCESSORS ))
if [ "$PARALLELISM" -gt "$MAX_PARALLELISM" ]; then
  PARALLELISM=$MAX_PARALLELISM
fi
# Without a single task token the first chunk would wait forever.
if [ "$PARALLELISM" -lt 1 ]; then
  PARALLELISM=1
fi
echo "Parallelism is $PARALLELISM"

rm -f /tmp/task /tmp/result /tmp/chunk_count /tmp/merge_low_watermark \
  /tmp/merge_row_offset /tmp/merge_current /tmp/merge_types
mkfifo /tmp/task /tmp/result
exec 3<>/tmp/task 4<>/tmp/result

for ((i = 0; i < PARALLELISM; i++)); do
  echo "$BIN $CONFIG" >&3
done

bash /tmp/merge.sh "$REPORT" "$TYPES" "$WORKER_PY" &
MERGE_PID=$!
# The merge waits on the result queue; never leave it behind on a failure.
trap 'kill "$MERGE_PID" 2> /dev/null || :' EXIT

# A failed chunk stops the cutting. The merge may be busy merging then, so it
# is not killed: one more "error" (in case the cutting failed by itself) ends
# it once it reads the queue again, and its "Error during validation" is not
# lost. A merge that has ended already reads nothing more.
if ! split -C "$CHUNK_SIZE" --filter="bash /tmp/filter.sh" "$INPUT"; then
  if kill -0 "$MERGE_PID" 2> /dev/null; then
    echo "error" >&4
  fi
  wait "$MERGE_PID" || :
  trap - EXIT
  exit 1
fi

CHUNK_COUNT=$(< /tmp/chunk_count)
echo "chunk_count $CHUNK_COUNT" >&4
STATUS=0
wait "$MERGE_PID" || STATUS=$?
trap - EXIT
exit "$STATUS"
"""

# Runs once per chunk (standard input) and returns as soon as the chunk's
# validation has started, so that the next chunk can be cut.
FILTER_SH = r"""set -euo pipefail

read -r -u 3 TASK
if [ "$TASK" = "error" ]; then
  exit 1
fi
read -r BIN CONFIG _ <<< "$TASK"

I=1
if [ -f /tmp/chunk_count ]; then
  I=$(( $(< /tmp/chunk_count) + 1 ))
fi
printf '%s' "$I" > /tmp/chunk_count

cat > "/tmp/input_$I.csv"

# The row count is renamed into place last: the merge takes its presence as
# the sign that the chunk's report is complete.
validate_chunk() {
  "$BIN" "$CONFIG" "/tmp/input_$I.csv" "/tmp/output_$I.json" "/tmp/types_$I" &&
    wc -l < "/tmp/input_$I.csv" > "/tmp/row_count_$I.part" &&
    mv "/tmp/row_count_$I.part" "/tmp/row_count_$I" &&
    echo "result /tmp/output_$I.json /tmp/types_$I /tmp/row_count_$I" >&4 &&
    echo "$BIN $CONFIG" >&3
}

(
  trap 'rm -f "/tmp/input_$I.csv"' EXIT
  if ! validate_chunk; then
    echo "error" >&3
    echo "error" >&4
  fi
) &
"""

# Collects the chunk results and merges them in chunk order, every 64 chunks
# and once at the end.
MERGE_SH = r"""set -euo pipefail

REPORT="$1"
TYPES_FINAL="$2"
WORKER_PY="$3"

WORKER_DIR=$(dirname "$WORKER_PY")
WORKER_NAME=$(basename "$WORKER_PY")
WORKER_NAME="${WORKER_NAME%.*}"

merge() {
  (cd "$WORKER_DIR" && python3 -c "from $WORKER_NAME import merge_result; merge_result($1)")
}

# Once the merge has failed, nobody reads the result queue: stop the cutting
# through the task queue, before the chunk jobs fill the queue and block.
trap '[ "$?" -eq 0 ] || echo "error" >&3' EXIT

DONE=0
CHUNK_COUNT=""
while [ "$DONE" != "$CHUNK_COUNT" ]; do
  read -r -u 4 KIND VALUE _
  case "$KIND" in
    chunk_count)
      CHUNK_COUNT="$VALUE"
      ;;
    result)
      DONE=$((DONE + 1))
      if (( DONE % 64 == 0 )); then
        echo "Merge high=$DONE"
        merge "$DONE"
      fi
      ;;
    *)
      echo "Error during validation"
      exit 1
      ;;
  esac
done

merge "$DONE"
# Every chunk has reported; a chunk report that is still missing (the program
# ended well without writing it) would leave its rows out of a report that
# may say PASSED.
if [ "$(< /tmp/merge_low_watermark)" != "$DONE" ]; then
  echo "Error during validation"
  exit 1
fi
mv /tmp/merge_current "$REPORT"
if [ -f /tmp/merge_types ]; then
  mv /tmp/merge_types "$TYPES_FINAL"
fi
"""


def initial_report():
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
    target = merged["report"]
    source = chunk["report"]

    recorded = sum(len(column["recordedErrors"]) for column in target["columns"])
    for column in source["columns"]:
        entry = None
        for candidate in target["columns"]:
            if candidate["column"] == column["column"]:
                entry = candidate
                break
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
    taken = source["schema"]["recordedErrors"][
        : max(0, MAX_RECORDED_ERRORS - len(schema["recordedErrors"]))
    ]
    for error in taken:
        error["row"] += row_offset
    schema["recordedErrors"].extend(taken)
    schema["numErrorsTotal"] += source["schema"]["numErrorsTotal"]

    table = target["table"]
    taken = source["table"]["recordedErrors"][
        : max(0, MAX_RECORDED_ERRORS - len(table["recordedErrors"]))
    ]
    table["recordedErrors"].extend(taken)
    table["numErrorsTotal"] += source["table"]["numErrorsTotal"]

    if target["outcome"] != "PASSED" or source["outcome"] != "PASSED":
        target["outcome"] = "FAILED"
    target["numInvalidRowsTotal"] += source["numInvalidRowsTotal"]


def _read_int(path, default):
    if not os.path.exists(path):
        return default
    with open(path, "r") as f:
        return int(f.read().strip())


def _write_text(path, text):
    with open(path, "w") as f:
        f.write(text)


def merge_result(high):
    low = _read_int(MERGE_LOW_WATERMARK_PATH, 0)
    row_offset = _read_int(MERGE_ROW_OFFSET_PATH, 0)
    if os.path.exists(MERGE_CURRENT_PATH):
        with open(MERGE_CURRENT_PATH, "r") as f:
            merged = json.load(f)
    else:
        merged = initial_report()

    # Chunks finish in any order; merge in chunk order up to the first one
    # that is not complete yet.
    new_low = high
    for k in range(low + 1, high + 1):
        output_path = f"/tmp/output_{k}.json"
        row_count_path = f"/tmp/row_count_{k}"
        if not os.path.exists(output_path) or not os.path.exists(row_count_path):
            new_low = k - 1
            break
        with open(output_path, "r") as f:
            chunk = json.load(f)
        os.remove(output_path)
        row_count = _read_int(row_count_path, 0)
        os.remove(row_count_path)
        merge_report(merged, chunk, row_offset)
        types_path = f"/tmp/types_{k}"
        if os.path.exists(types_path):
            shutil.copyfile(types_path, MERGE_TYPES_PATH)
            os.remove(types_path)
        row_offset += row_count

    _write_text(MERGE_LOW_WATERMARK_PATH, str(new_low))
    _write_text(MERGE_ROW_OFFSET_PATH, str(row_offset))
    _write_text(MERGE_CURRENT_PATH, json.dumps(merged, separators=(",", ":")))


def find_duplicates(input_path, unique_keys):
    import pandas as pd

    # Every cell is compared as the text it is written as.
    data = pd.read_csv(input_path, header=None, dtype=str, keep_default_na=False)
    total = 0
    errors = []
    for key in unique_keys:
        columns = key["columns"]
        if columns:
            marked = data.duplicated(subset=columns, keep="first")
            rows = [int(row) for row in data.index[marked]]
        else:
            # Every row repeats the empty key of the first one.
            rows = [int(row) for row in data.index[1:]]
        total += len(rows)
        for row in rows[:NUM_ERRORS_RECORD_BY_KEY_TUPLE]:
            errors.append({"code": "DUPLICATE_KEY", "location": {"row": row, "columns": columns}})
    return total, errors


def main():
    parser = argparse.ArgumentParser(prog="Validation", description="Validation of input data")
    parser.add_argument("-i", "--input", help="Path to the data to be validated")
    parser.add_argument("-c", "--config", help="Path to the validation config in JSON format")
    parser.add_argument("-b", "--bin", help="Path to the validation program")
    parser.add_argument(
        "-o", "--output", help="Path to where the validated results should be stored"
    )
    parser.add_argument("-r", "--report", help="Path to where the final report should be stored")
    parser.add_argument(
        "-t", "--types", help="Path to where the types info file should be stored"
    )
    args = parser.parse_args()
    worker_py = os.path.abspath(sys.argv[0])

    for path, text in ((RUN_SH_PATH, RUN_SH), (FILTER_SH_PATH, FILTER_SH), (MERGE_SH_PATH, MERGE_SH)):
        _write_text(path, text)

    command = [
        "bash",
        RUN_SH_PATH,
        args.bin,
        args.config,
        args.input,
        args.report,
        args.types,
        CHUNK_SIZE,
        worker_py,
    ]
    if subprocess.run(command).returncode != 0:
        raise Exception("Validation command error")

    with open(args.config, "r") as f:
        config = json.load(f)["config"]
    table = config.get("table") or {}
    unique_keys = table["uniqueness"]["uniqueKeys"] if "uniqueness" in table else []
    if os.path.exists(args.input) and os.path.getsize(args.input) > 0 and len(unique_keys) > 0:
        total, errors = find_duplicates(args.input, unique_keys)
        with open(args.report, "r") as f:
            report = json.load(f)
        report["report"]["uniqueness"] = {"recordedErrors": errors, "numErrorsTotal": total}
        if total > 0:
            report["report"]["outcome"] = "FAILED"
        with open(args.report, "w") as f:
            json.dump(report, f, indent=2)

    shutil.copyfile(args.input, args.output)


if __name__ == "__main__":
    main()
