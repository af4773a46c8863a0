"""Stand-in for the validation package that the validation environment installs.

`run` records its keyword arguments, the tuning variables and the logger level
in the file named by STUB_PV_VALIDATION_LOG, then writes the data set (a copy
of the input), the types and a report. STUB_PV_VALIDATION_OUTCOME sets the
report's outcome (default "PASSED"); STUB_PV_VALIDATION_RAISE makes it raise.
"""
import json
import logging
import os
import shutil

logger = logging.getLogger("pv_validation")


def run(*, input_path, config_path, types_path, output_path, report_path, force_spark,
        drop_invalid_rows, temp_dir):
    record = {
        "input_path": input_path,
        "config_path": config_path,
        "types_path": types_path,
        "output_path": output_path,
        "report_path": report_path,
        "force_spark": force_spark,
        "drop_invalid_rows": drop_invalid_rows,
        "temp_dir": temp_dir,
        "temp_dir_exists": os.path.isdir(temp_dir),
        "logger_level": logger.level,
        "VALIDATION_N_CONCURRENT_THREADS": os.environ.get("VALIDATION_N_CONCURRENT_THREADS"),
        "VALIDATION_DATA_CHANNEL_SIZE": os.environ.get("VALIDATION_DATA_CHANNEL_SIZE"),
    }
    with open(os.environ["STUB_PV_VALIDATION_LOG"], "w") as f:
        json.dump(record, f)
    if os.environ.get("STUB_PV_VALIDATION_RAISE"):
        raise RuntimeError("validation package failure")
    shutil.copyfile(input_path, output_path)
    with open(types_path, "w") as f:
        f.write("[]")
    outcome = os.environ.get("STUB_PV_VALIDATION_OUTCOME", "PASSED")
    with open(report_path, "w") as f:
        json.dump({"version": "v0", "report": {"outcome": outcome}}, f)
