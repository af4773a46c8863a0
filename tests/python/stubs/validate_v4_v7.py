#!/usr/bin/env python3
"""Stand-in for the external validation program of the validation scripts.

Called as: validate CONFIG INPUT REPORT TYPES. Reads the "config"."columns" of
the configuration, checks every CSV line of INPUT for its column count, for
missing values in columns that do not allow them and for INTEGER / FLOAT
values that do not parse, and writes the report in the validation report
shape. Rows are counted from 0 over the lines of INPUT.

For failure tests: when VALIDATE_STUB_FAIL_ON is set and occurs in INPUT, the
program exits with status 3 without writing anything.
"""
import csv
import json
import os
import sys


def cell_error(code, row, column):
    return {"code": code, "location": {"row": row, "column": column}}


def check(value, column):
    if value == "":
        return None if column.get("allowNull", True) else "NULL_VALUE"
    kind = column.get("formatType")
    try:
        if kind == "INTEGER":
            int(value)
        elif kind == "FLOAT":
            float(value)
    except ValueError:
        return "INVALID_" + kind
    return None


def main():
    config_path, input_path, report_path, types_path = sys.argv[1:5]
    with open(config_path) as f:
        columns = json.load(f)["config"]["columns"]
    with open(input_path, newline="") as f:
        text = f.read()
    marker = os.environ.get("VALIDATE_STUB_FAIL_ON")
    if marker and marker in text:
        return 3

    column_errors = [[] for _ in columns]
    schema_errors = []
    invalid_rows = 0
    for row, cells in enumerate(csv.reader(text.splitlines())):
        if len(cells) != len(columns):
            schema_errors.append({"code": "WRONG_COLUMN_COUNT", "row": row})
            invalid_rows += 1
            continue
        bad = False
        for index, (value, column) in enumerate(zip(cells, columns)):
            code = check(value, column)
            if code:
                column_errors[index].append(cell_error(code, row, index))
                bad = True
        invalid_rows += bad

    report_columns = [
        {"column": i, "recordedErrors": errors, "numErrorsTotal": len(errors)}
        for i, errors in enumerate(column_errors)
        if errors
    ]
    failed = invalid_rows > 0
    report = {
        "version": "stand-in",
        "report": {
            "columns": report_columns,
            "schema": {"recordedErrors": schema_errors, "numErrorsTotal": len(schema_errors)},
            "table": {"recordedErrors": [], "numErrorsTotal": 0},
            "outcome": "FAILED" if failed else "PASSED",
            "numInvalidRowsTotal": invalid_rows,
        },
    }
    with open(report_path, "w") as f:
        json.dump(report, f)
    with open(types_path, "w") as f:
        json.dump({"types": [c.get("formatType", "STRING") for c in columns],
                   "backtrace": os.environ.get("RUST_BACKTRACE")}, f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
