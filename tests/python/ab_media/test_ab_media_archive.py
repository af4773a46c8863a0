# Runs only Python programs on fixtures (no call into the module).
"""The media support package as the rooms carry it: a reproducible gzip tar
archive of the source tree that the node scripts unpack and import, and the
calls of the node scripts against the package's functions."""
import hashlib
import importlib
import inspect
import io
import subprocess
import tarfile

import numpy as np
import pandas as pd
import pytest
from ab_media_room import PACKAGE_PARENT, SOURCE_DIR, STUBS, pack, room_archive
from ab_media_script_table import prologue
from support_archives import archive_bytes, imported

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
V2_PACKAGE = SOURCE_DIR / "tamric" / "support" / "ab_media" / "v2" / "pv_media_dcr"


def run_script(tmp_path, body, archive=None):
    (tmp_path / "input").mkdir(exist_ok=True)
    (tmp_path / "input" / "pv_media_dcr.tar.gz").write_bytes(archive or room_archive())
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


# --- the package of v2 and v3 rooms ---------------------------------------------

V2_VARIANTS = ("config", "models", "tables")


def archive_members(data):
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:gz") as tar:
        return {m.name: tar.extractfile(m).read() for m in tar.getmembers() if m.isfile()}


def test_v2_archive_is_the_v0_package_with_its_variants():
    v0, v2 = archive_members(room_archive()), archive_members(archive_bytes("ab_media_v2"))
    variants = {f"pv_media_dcr/{name}.py" for name in V2_VARIANTS}
    # Each variant keeps the v0 module it extends beside it; every other module is v0's, byte for byte.
    assert set(v2) == set(v0) | {f"pv_media_dcr/{name}_base.py" for name in V2_VARIANTS}
    assert {n: b for n, b in v2.items() if n in v0 and n not in variants} == \
        {n: b for n, b in v0.items() if n not in variants}
    for name in V2_VARIANTS:
        assert v2[f"pv_media_dcr/{name}_base.py"] == v0[f"pv_media_dcr/{name}.py"]
        assert v2[f"pv_media_dcr/{name}.py"] == (V2_PACKAGE / f"{name}.py").read_bytes()


def test_v2_package_imports_after_the_scripts_unpack_it(tmp_path):
    result = run_script(tmp_path, """
import pv_media_dcr.models, pv_media_dcr.tables
assert pv.__file__.startswith(sys.path[-1]), pv.__file__
assert pv.tables.read_table is pv_media_dcr.tables.read_table and hasattr(pv.tables, "check_validated")
print(" ".join(m.name for m in pv.ModelType), pv.models.fit_model.__module__)
""", archive=archive_bytes("ab_media_v2"))
    assert result.returncode == 0, result.stderr
    assert result.stdout == "XGB LOGIT KNN HOWSO pv_media_dcr.models\n"


@pytest.fixture()
def v2_package(tmp_path):
    with imported("ab_media_v2", tmp_path / "unpacked") as package:
        yield package


# --- the package of v7 rooms, which data labs v11 and v12 carry too --------------

# The package that data labs v11 and v12 carried before the AB media modules
# joined it: its modules but for `__init__` (and `spark`, now the AB media
# session, which takes no argument as well) are those of data_lab_v6.
DATA_LAB_MODULES = ("fixes", "utils", "data_lab/__init__", "data_lab/config", "data_lab/statistics",
                    "data_lab/tables")
# Archives that other rooms carry, whose bytes the combined package leaves alone.
KEPT_ARCHIVES = {
    "ab_media_v0": "6531fa9a588eeb67c9990ecd0cf47aa5e145ae7268ed065a4ebce76b593aeb90",
    "ab_media_v2": "68322e798d97dfbce28646d9a14e816b49b5f1c959527cb63e71052662ea50f2",
    "data_lab_v13": "6c199c4c52a8d2d978f254a5e6080d9717ee49c87ad1d646b213bc5cbf76cafa",
    "data_lab_v15": "b332e0016036ad975f8c514b4d509dc105e7a368bb5c552f76e5ac37a235cace",
}


def test_combined_archive_is_the_v2_package_and_the_data_lab_modules():
    combined = archive_members(archive_bytes("data_lab_v11"))
    v2, data_lab = archive_members(archive_bytes("ab_media_v2")), archive_members(archive_bytes("data_lab_v6"))
    data_lab_members = {f"pv_media_dcr/{name}.py" for name in DATA_LAB_MODULES}
    init = "pv_media_dcr/__init__.py"
    assert set(combined) == set(v2) | data_lab_members
    assert all(name.startswith("pv_media_dcr/") for name in combined)
    assert {n: b for n, b in combined.items() if n in v2 and n != init} == {n: b for n, b in v2.items() if n != init}
    assert {n: combined[n] for n in data_lab_members} == {n: data_lab[n] for n in data_lab_members}


@pytest.mark.parametrize("name,digest", sorted(KEPT_ARCHIVES.items()))
def test_archives_of_other_rooms_keep_their_bytes(name, digest):
    assert hashlib.sha256(archive_bytes(name)).hexdigest() == digest


def test_combined_package_imports_after_the_scripts_unpack_it(tmp_path):
    result = run_script(tmp_path, """
assert pv.__file__.startswith(sys.path[-1]), pv.__file__
missing = [n for n in pv.__all__ if not hasattr(pv, n)]
assert not missing, missing
# The data lab statistics script's session and the AB media nodes' sessions.
with pv.spark_session() as ss:
    assert ss.input_files == []
with pv.spark_session(input_files=["/input/a"], spark_config={"x": 1}) as ss:
    assert ss.input_files == ["/input/a"]
print(pv.data_lab.compute_report.__module__, pv.utils.__name__, " ".join(m.name for m in pv.ModelType))
""", archive=archive_bytes("data_lab_v11"))
    assert result.returncode == 0, result.stderr
    assert result.stdout == "pv_media_dcr.data_lab.statistics pv_media_dcr.utils XGB LOGIT KNN HOWSO\n"


@pytest.fixture(params=["ab_media_v2", "data_lab_v11"])
def package_of_v2_or_v7(request, tmp_path):
    with imported(request.param, tmp_path / "unpacked") as package:
        yield package


def test_the_v2_and_v7_scripts_calls_fit_their_functions(package_of_v2_or_v7):
    # v7 scripts call the v2 functions with the v2 keywords.
    for name, arguments in SCRIPT_CALLS:
        signature = inspect.signature(getattr(package_of_v2_or_v7, name))
        if isinstance(arguments, int):
            signature.bind(*range(arguments))
        else:
            signature.bind(**{a: None for a in arguments})


def test_howso_stand_in_weighs_near_users_more(v2_package):
    models = importlib.import_module("pv_media_dcr.models")
    ModelType = v2_package.ModelType
    X = np.array([[0.0], [1.0], [1.1], [1.2], [5.0]])
    y = np.array([1.0, 0.0, 0.0, 0.0, 0.0])
    query = np.array([[0.05], [1.05], [4.0]])
    howso = models.fit_model(ModelType.HOWSO, X, y).predict(query)
    knn = models.fit_model(ModelType.KNN, X, y).predict(query)
    # Every training user is a neighbour here: the plain share is 1/5 for every query,
    # while the weighted share follows the nearest users.
    assert knn.tolist() == [0.2, 0.2, 0.2]
    assert howso[0] > 0.8 and howso[1] < 0.1 and 0.0 < howso[2] < 0.2
    assert models.fit_model("HOWSO", X, y).predict(query).tolist() == howso.tolist()
    # An exact twin of a training user scores that user's label.
    assert models.fit_model(ModelType.HOWSO, X, y).predict(X[:2]) == pytest.approx([1.0, 0.0], abs=1e-5)


def test_model_evaluation_compares_the_four_models(v2_package, tmp_path):
    tables = importlib.import_module("pv_media_dcr.tables")
    rng = np.random.default_rng(3)
    users = [f"u{i:02d}" for i in range(40)]
    features = rng.normal(size=(40, 2))
    training = pd.DataFrame({"user_id": users, "f0": features[:, 0], "f1": features[:, 1]})
    tables.write_table(training, str(tmp_path / "training" / "training_data.parquet"))
    overlap = pd.DataFrame({"user_id": [u for u, x in zip(users, features[:, 0]) if x > 0], "audience_type": "a"})
    tables.write_table(overlap, str(tmp_path / "overlap" / "overlap.parquet"))
    (tmp_path / "out").mkdir()
    types = list(v2_package.ModelType)
    config = v2_package.ModelEvaluationConfig(post_scope_merge=[v2_package.ModelEvaluationRocCurve()])
    v2_package.score_users_for_model_evaluation(
        output_dir=str(tmp_path / "out"), ss=None, overlap_dir=str(tmp_path / "overlap"),
        training_data_dir_path=str(tmp_path / "training"), model_evaluation_config=config, model_types=types)
    report = v2_package.retrieve_model_quality_report(output_dir=str(tmp_path / "out"),
                                                      eval_dir=str(tmp_path / "out"))["audiences"][0]
    assert [m["model_type"] for m in report["models"]] == ["XGB", "LOGIT", "KNN", "HOWSO"]
    assert report["best_model"] in {"XGB", "LOGIT", "KNN", "HOWSO"}


def validated(folder, text, report=None, parts=None):
    folder.mkdir(parents=True)
    if parts is None:
        (folder / "dataset.parquet").write_text(text)
    else:
        (folder / "dataset.parquet").mkdir()
        for name, part in parts.items():
            (folder / "dataset.parquet" / name).write_text(part)
    if report is not None:
        (folder / "validation-report.json").write_text(report)
    return str(folder / "dataset.parquet")


SEGMENTS = "user_id,segment\np1,news\np2,sport\np3,\n"


def test_validated_tables_are_one_file_or_a_folder_of_parts(v2_package, tmp_path):
    tables = importlib.import_module("pv_media_dcr.tables")
    schema = {"user_id": "string", "segment": "string"}
    whole = tables.read_table(validated(tmp_path / "file", SEGMENTS), schema)
    parts = tables.read_table(validated(tmp_path / "parts", "", parts={
        "part-00001.parquet": "segment,user_id\nsport,p2\n,p3\n", "part-00000.parquet": "user_id,segment\np1,news\n",
        "_SUCCESS": "", ".part-00000.parquet.crc": "x"}), schema)
    assert whole.to_dict("list") == parts.to_dict("list") == {"user_id": ["p1", "p2", "p3"],
                                                              "segment": ["news", "sport", None]}
    assert tables.read_columns(str(tmp_path / "parts" / "dataset.parquet")) == ["user_id", "segment"]
    empty = tables.read_table(validated(tmp_path / "empty", "", parts={"_SUCCESS": ""}), schema)
    assert list(empty.columns) == ["user_id", "segment"] and empty.empty


PASSED_REPORT = '{"version": "v0", "report": {"outcome": "PASSED", "columns": []}}'


@pytest.mark.parametrize("report,refused", [
    (None, False),
    (PASSED_REPORT, False),
    ('{"report": {"outcome": "FAILED"}}', True),
    ('{"report": {"outcome": "passed"}}', True),
    ('{"report": {}}', True),
    ('{"outcome": "PASSED"}', True),
    ('["PASSED"]', True),
    ("", True),
])
def test_tables_beside_a_validation_report_need_it_passed(v2_package, tmp_path, report, refused):
    tables = importlib.import_module("pv_media_dcr.tables")
    path = validated(tmp_path / "ingest_segments", SEGMENTS, report)
    if not refused:
        assert len(tables.read_table(path, {"user_id": "string"})) == 3
        return
    with pytest.raises(v2_package.MediaDcrError) as error:
        tables.read_table(path, {"user_id": "string"})
    assert str(error.value) == "The data set mounted as 'ingest_segments' did not pass its validation"


def test_absent_data_sets_are_left_out(v2_package, tmp_path):
    absent = str(tmp_path / "ingest_segments" / "dataset.parquet")
    demographics = validated(tmp_path / "ingest_demographics", "user_id,age,gender\np1,,f\np2,18-24,m\n",
                             PASSED_REPORT)
    (tmp_path / "out").mkdir()
    result = v2_package.get_data_attributes(ss=v2_package.spark.Session([]), demographics_path=demographics,
                                            segments_path=absent, output_dir=str(tmp_path / "out"))
    assert result == {"attributes": [{"attribute": "age", "values": ["18-24"]},
                                     {"attribute": "gender", "values": ["f", "m"]}]}
    assert v2_package.get_data_attributes(ss=None, demographics_path=absent, segments_path=absent,
                                          output_dir=str(tmp_path / "out")) == {"attributes": []}
