"""The media support package as the rooms carry it: a reproducible gzip tar
archive of the source tree that the node scripts unpack and import, and the
calls of the node scripts against the package's functions."""
import inspect
import io
import subprocess
import tarfile

import pytest
from ab_media_room import PACKAGE_PARENT, STUBS, pack, room_archive
from ab_media_script_table import prologue

import pv_media_dcr as pv

PYTHON = "/usr/bin/python3"
HANG_GUARD_SECONDS = 600


def test_archive_is_reproducible_and_rooted_in_the_package():
    first, second = pack(PACKAGE_PARENT), pack(PACKAGE_PARENT)
    assert first == second
    with tarfile.open(fileobj=io.BytesIO(first), mode="r:gz") as tar:
        names = tar.getnames()
    assert all(n == "pv_media_dcr" or n.startswith("pv_media_dcr/") for n in names)
    assert "pv_media_dcr/__init__.py" in names


def test_embedded_archive_holds_every_package_source():
    with tarfile.open(fileobj=io.BytesIO(room_archive()), mode="r:gz") as tar:
        members = {m.name: tar.extractfile(m).read() for m in tar.getmembers() if m.isfile()}
    sources = {f"pv_media_dcr/{p.relative_to(PACKAGE_PARENT / 'pv_media_dcr')}": p.read_bytes()
               for p in (PACKAGE_PARENT / "pv_media_dcr").rglob("*.py")}
    assert members == sources


PROLOGUE = prologue(1)


def run_script(tmp_path, body):
    (tmp_path / "input").mkdir(exist_ok=True)
    (tmp_path / "input" / "pv_media_dcr.tar.gz").write_bytes(room_archive())
    text = (PROLOGUE + body).replace("/tmp/pv-media-dcr", str(tmp_path / "pv-media-dcr")).replace(
        "/input/", str(tmp_path / "input") + "/")
    script = tmp_path / "run.py"
    script.write_text(text)
    env = {"PATH": "/usr/bin:/bin", "PYTHONPATH": str(STUBS), "PYTHONDONTWRITEBYTECODE": "1",
           "PV_MEDIA_DCR_TABLE_FORMAT": "csv"}
    return subprocess.run([PYTHON, str(script)], capture_output=True, text=True, env=env,
                          timeout=HANG_GUARD_SECONDS)


def test_package_imports_after_the_scripts_unpack_it(tmp_path):
    result = run_script(tmp_path, f"""
assert pv.__file__.startswith({str(tmp_path / "pv-media-dcr")!r}), pv.__file__
names = [
    "spark_session", "load_config", "load_requested_audience", "ingest_matching", "ingest_segments",
    "ingest_demographics", "ingest_embeddings", "ingest_audiences", "compute_relevant_users", "overlap_basic",
    "overlap_statistics", "get_data_attributes", "prepare_training_data", "score_users",
    "score_users_for_model_evaluation", "compute_data_insights", "estimate_audience_size",
    "get_lookalike_audience_statistics", "create_audience_user_list", "get_activated_audience",
    "retrieve_model_quality_report", "round_audience_size", "ROUND_FLOATS_TO", "AUDIENCES_JSON_SUPPORTED_VERSION",
    "MediaDcrError", "ModelType", "ModelEvaluationConfig", "ModelEvaluationRocCurve",
]
missing = [n for n in names if not hasattr(pv, n)]
assert not missing, missing
print(pv.rounding.AUDIENCE_ROUNDING, pv.rounding.SEGMENT_ROUNDING, pv.ModelType.XGB.name,
      pv.ModelType.LOGIT.name, pv.ModelType.KNN.name)
""")
    assert result.returncode == 0, result.stderr
    assert result.stdout == "100 10 XGB LOGIT KNN\n"


def test_safe_errors_reach_the_users_through_the_wrapper(tmp_path):
    result = run_script(tmp_path, """
if __name__ == "__main__":
    with catch_safe_error():
        raise pv.MediaDcrError.from_safe(
            "Target audience is rule-based, but rule-based audiences are not allowed in this DCR"
        )
""")
    assert result.returncode == 1
    assert result.stderr == ("MediaDcrError: Target audience is rule-based, but rule-based audiences are not "
                             "allowed in this DCR\n")


# Every package call of the room's node scripts, with the keywords they pass.
SCRIPT_CALLS = [
    ("spark_session", {"input_files"}),
    ("load_config", 1),
    ("load_requested_audience", 1),
    ("ingest_matching", {"output_dir", "csv_path", "ss", "temp_dir"}),
    ("ingest_segments", {"output_dir", "csv_path", "ss", "temp_dir"}),
    ("ingest_demographics", {"output_dir", "csv_path", "ss", "temp_dir"}),
    ("ingest_embeddings", {"output_dir", "csv_path", "ss", "temp_dir"}),
    ("ingest_audiences", {"output_dir", "path", "ss", "temp_dir"}),
    ("compute_relevant_users", {"temp_dir", "output_dir", "matching_path", "segments_path", "embeddings_path", "ss"}),
    ("overlap_basic", {"audiences_path", "matching_path", "output_dir", "temp_dir", "add_noise", "ss"}),
    ("overlap_statistics", {"output_dir", "overlap_dir", "hide_absolute_values_from_insights"}),
    ("get_data_attributes", {"ss", "demographics_path", "segments_path", "output_dir"}),
    ("prepare_training_data", {"temp_dir", "output_dir", "ss", "relevant_users_path", "segments_file",
                               "matching_file", "embeddings_file", "demographics_file", "overlap_dir"}),
    ("score_users", {"output_dir", "ss", "seed_audience_path", "training_data_dir_path", "model_evaluation_config",
                     "model_types", "store_scored_users"}),
    ("compute_data_insights", {"output_dir", "ss", "overlap_path", "matching_path", "segments_path",
                               "relevant_users_path", "demographics_path", "round_floats_to",
                               "audience_rounding_factor", "segment_rounding_factor", "add_noise",
                               "drop_na_segments", "store_results_as_csv", "hide_absolute_values_from_insights"}),
    ("round_audience_size", 1),
    ("estimate_audience_size", {"requested_audience", "audience_user_list_metadata_path", "audiences_json_path",
                                "output_dir", "require_is_published", "hide_absolute_values"}),
    ("get_lookalike_audience_statistics", {"scored_users_dir", "output_dir"}),
    ("create_audience_user_list", {"requested_audience", "overlap_path", "demographics_path", "segments_path",
                                   "relevant_users_path", "output_dir", "temp_dir", "ss"}),
    ("create_audience_user_list", {"requested_audience", "overlap_path", "demographics_path", "segments_path",
                                   "relevant_users_path", "scored_users_dir", "output_dir", "temp_dir", "ss"}),
    ("score_users_for_model_evaluation", {"output_dir", "ss", "overlap_dir", "training_data_dir_path",
                                          "model_evaluation_config", "model_types"}),
    ("retrieve_model_quality_report", {"output_dir", "eval_dir"}),
    ("get_activated_audience", {"requested_audience", "audience_user_list_path", "audiences_json_path", "temp_dir",
                                "output_dir", "require_is_published", "ss"}),
    ("ModelEvaluationConfig", {"post_scope_merge"}),
    ("ModelEvaluationRocCurve", set()),
]


@pytest.mark.parametrize("name,arguments", SCRIPT_CALLS, ids=[c[0] for c in SCRIPT_CALLS])
def test_the_scripts_calls_fit_the_functions(name, arguments):
    signature = inspect.signature(getattr(pv, name))
    if isinstance(arguments, int):
        signature.bind(*range(arguments))
    else:
        signature.bind(**{a: None for a in arguments})
