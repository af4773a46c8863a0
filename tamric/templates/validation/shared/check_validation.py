import json
import sys

REPORT_PATH = "/input/validation/validation-report.json"

with open(REPORT_PATH, "r") as report_file:
    document = json.load(report_file)

report = document.get("report") if isinstance(document, dict) else None
if isinstance(report, dict) and "outcome" in report:
    if report["outcome"] == "PASSED":
        sys.exit(0)
    print("Validation failed", file=sys.stderr)
    sys.exit(1)

print("Cannot parse outcome of validation report", file=sys.stderr)
sys.exit(1)
