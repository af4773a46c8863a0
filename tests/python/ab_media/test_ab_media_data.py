# Runs only Python programs on fixtures (no call into the module).
"""The media support package: table files, configuration, ingestion, overlap,
statistics, insights and data attributes."""
import json
import os

import pandas as pd
import pytest
from ab_media_room import N_USERS, user, write

import pv_media_dcr as pv
from parvel_util.error import SafeError
from pv_media_dcr import rounding, tables
from pv_media_dcr.helper import MATCHING_SCHEMA

USERS = {"user_id": "string"}


def read_json(path):
    with open(path) as f:
        return json.load(f)


def test_tables_need_an_engine_or_the_csv_switch(monkeypatch, tmp_path):
    monkeypatch.delenv(tables.TABLE_FORMAT_VARIABLE)
    if any(__import__("importlib").util.find_spec(m) for m in ("pyarrow", "fastparquet")):
        pytest.skip("a Parquet engine is installed here")
    with pytest.raises(tables.TableEngineMissing, match=tables.TABLE_FORMAT_VARIABLE):
        tables.write_table(pd.DataFrame({"user_id": ["a"]}), str(tmp_path / "t.parquet"))
    assert not (tmp_path / "t.parquet").exists()
    monkeypatch.setenv(tables.TABLE_FORMAT_VARIABLE, "json")
    with pytest.raises(ValueError, match="must be one of parquet, csv"):
        tables.read_table(str(tmp_path / "t.parquet"), USERS)


def test_tables_keep_ids_as_text_and_nulls_as_none(tmp_path):
    path = str(tmp_path / "t.parquet")
    tables.write_table(pd.DataFrame({"user_id": ["007", "1e3", None], "x": [1.5, None, 2.0]}), path)
    df = tables.read_table(path, {"user_id": "string", "x": "float"})
    assert list(df["user_id"]) == ["007", "1e3", None]
    assert df["x"].isna().tolist() == [False, True, False]


CONFIG_TEXT = ('{"modelEvaluation":null,"enableDebugMode":false,"enableRemarketing":true,"enableInsights":true,'
               '"enableLookalikeAudiences":false,"enableHideAbsoluteAudienceSizes":false,'
               '"enableRuleBasedAudiences":false}')


def test_load_config_reads_the_compiled_file(tmp_path):
    path = tmp_path / "config.json"
    path.write_text(CONFIG_TEXT)
    config = pv.load_config(str(path))
    assert (config.enable_remarketing, config.enable_insights, config.enable_rulebased,
            config.enable_hide_absolute_audience_sizes, config.model_evaluation) == (True, True, False, False, None)
    path.write_text(CONFIG_TEXT.replace('null', '{"preScopeMerge":["ROC_CURVE"],'
                                                '"postScopeMerge":["JACCARD","DISTANCE_TO_EMBEDDING"]}'))
    evaluation = pv.load_config(str(path)).model_evaluation
    assert [m.name for m in evaluation.pre_scope_merge] == ["ROC_CURVE"]
    assert [m.name for m in evaluation.post_scope_merge] == ["JACCARD", "DISTANCE_TO_EMBEDDING"]


@pytest.mark.parametrize("text", [
    CONFIG_TEXT.replace('"enableInsights":true,', ''),
    CONFIG_TEXT.replace('"enableInsights":true', '"enableInsights":"yes"'),
    CONFIG_TEXT.replace('null', '{"preScopeMerge":["AUC"],"postScopeMerge":[]}'),
    "[]",
])
def test_load_config_refuses_malformed_files(tmp_path, text):
    path = tmp_path / "config.json"
    path.write_text(text)
    with pytest.raises(ValueError):
        pv.load_config(str(path))


def test_safe_errors_are_the_utility_package_safe_errors():
    error = pv.MediaDcrError.from_safe("Computation of data insights requires segments information")
    assert isinstance(error, SafeError)
    assert str(error) == "Computation of data insights requires segments information"


def test_ingest_drops_empty_and_repeated_rows(room):
    matching = tables.read_table(room.path("ingest_matching", "matching.parquet"), MATCHING_SCHEMA)
    assert len(matching) == N_USERS + 4  # the repeated p00 row and the row without a user are gone
    demographics = tables.read_table(room.path("ingest_demographics", "demographics.parquet"),
                                     {"user_id": "string", "age": "string", "gender": "string"})
    assert demographics.set_index("user_id").loc["p05", "age"] is None
    embeddings = tables.read_table(room.path("ingest_embeddings", "embeddings.parquet"),
                                   {"user_id": "string", "scope": "string", "e0": "float", "e1": "float"})
    assert len(embeddings) == N_USERS and embeddings["e1"].isna().sum() == N_USERS // 2


def test_ingest_audiences_writes_the_report(room):
    assert read_json(room.path("ingest_audiences", "report.json")) == {
        "num_rows": 34, "num_dropped_rows": 1,
        "audience_types": [{"audience_type": "boats", "num_matching_ids": 1},
                           {"audience_type": "cars", "num_matching_ids": 10},
                           {"audience_type": "shoes", "num_matching_ids": 22}]}


@pytest.mark.parametrize("ingest,lines,message", [
    (pv.ingest_matching, ["p1,m1,extra"], "The matching data set must have 2 columns, found 3"),
    (pv.ingest_segments, ["p1"], "The segments data set must have 2 columns, found 1"),
    (pv.ingest_demographics, ["p1,18", "p2,18,f,x"], "The demographics data set has rows with differing numbers"),
    (pv.ingest_embeddings, ["p1"], "The embeddings data set must have 2 or more columns, found 1"),
    (pv.ingest_embeddings, ["p1,web,0.5,abc"], "The embeddings data set holds a value that is not a number"),
])
def test_ingest_refuses_malformed_data_sets(tmp_path, ingest, lines, message):
    write(tmp_path / "data", lines)
    with pv.spark_session(input_files=[str(tmp_path / "data")]) as ss:
        with pytest.raises(pv.MediaDcrError, match=message):
            ingest(output_dir=str(tmp_path / "out"), csv_path=str(tmp_path / "data"), ss=ss, temp_dir=str(tmp_path))


def test_relevant_users_are_matched_users_with_features(room):
    relevant = tables.read_table(room.path("compute_relevant_users", "relevant_users.parquet"), USERS)["user_id"]
    assert list(relevant) == [user(i) for i in range(N_USERS) if i % 2 == 0 or i % 3 == 0 or i < 20]


def test_relevant_users_without_feature_data_are_all_matched_users(room, tmp_path):
    with pv.spark_session() as ss:
        pv.compute_relevant_users(temp_dir=str(tmp_path), output_dir=str(tmp_path),
                                  matching_path=room.path("ingest_matching", "matching.parquet"),
                                  segments_path=None, embeddings_path=str(tmp_path / "absent.parquet"), ss=ss)
    assert len(tables.read_table(str(tmp_path / "relevant_users.parquet"), USERS)) == N_USERS + 4


def test_overlap_rows_are_exact_and_counts_noisy_but_fixed(room, tmp_path):
    overlap = tables.read_table(room.path("compute_overlap", "overlap.parquet"),
                                {"user_id": "string", "audience_type": "string"})
    assert sorted(overlap.loc[overlap["audience_type"] == "shoes", "user_id"]) == [user(i) for i in range(20)]
    assert sorted(overlap.loc[overlap["audience_type"] == "cars", "user_id"]) == [user(i) for i in range(30, 40)]
    noisy = read_json(room.path("compute_overlap", "overlap.metadata.json"))
    with pv.spark_session() as ss:
        pv.overlap_basic(audiences_path=room.path("ingest_audiences", "audiences.parquet"),
                         matching_path=room.path("ingest_matching", "matching.parquet"),
                         output_dir=str(tmp_path), temp_dir=str(tmp_path), add_noise=False, ss=ss)
    exact = read_json(str(tmp_path / "overlap.metadata.json"))
    assert exact == {"audiences": {"boats": {"advertiser_count": 1, "overlap_count": 0},
                                   "cars": {"advertiser_count": 10, "overlap_count": 10},
                                   "shoes": {"advertiser_count": 22, "overlap_count": 20}}, "noise": False}
    assert noisy["noise"] and noisy["audiences"].keys() == exact["audiences"].keys()
    assert all(v["overlap_count"] >= 0 for v in noisy["audiences"].values())
    # The same data always gets the same noise.
    assert [rounding.noisy_count(20, "overlap", "shoes") for _ in range(2)] == [noisy["audiences"]["shoes"]
                                                                               ["overlap_count"]] * 2


@pytest.mark.parametrize("count,factor,expected", [
    (0, 100, 0), (49, 100, 0), (50, 100, 100), (149, 100, 100), (1234, 10, 1230), (7, 1, 7),
])
def test_rounding_to_multiples(count, factor, expected):
    assert rounding.round_to_multiple(count, factor) == expected


def test_overlap_statistics_round_and_hide_sizes(tmp_path):
    overlap_dir = tmp_path / "compute_overlap"
    overlap_dir.mkdir()
    (overlap_dir / "overlap.metadata.json").write_text(json.dumps({"audiences": {
        "shoes": {"advertiser_count": 1000, "overlap_count": 251},
        "boats": {"advertiser_count": 0, "overlap_count": 0}}}))
    shown = pv.overlap_statistics(output_dir=str(tmp_path), overlap_dir=str(overlap_dir),
                                  hide_absolute_values_from_insights=False)
    assert shown == {"audiences": [
        {"audience_type": "boats", "advertiser_size": 0, "overlap_size": 0, "overlap_share": 0.0},
        {"audience_type": "shoes", "advertiser_size": 1000, "overlap_size": 300, "overlap_share": 0.251}]}
    assert read_json(str(tmp_path / "overlap_statistics.json")) == shown
    hidden = pv.overlap_statistics(output_dir=str(tmp_path), overlap_dir=str(overlap_dir),
                                   hide_absolute_values_from_insights=True)
    assert hidden["audiences"][1] == {"audience_type": "shoes", "overlap_share": 0.251}


def run_insights(room, output_dir, hide=False, drop_na=True, noise=False, as_csv=False, segments=True):
    with pv.spark_session() as ss:
        return pv.compute_data_insights(
            output_dir=output_dir, ss=ss,
            overlap_path=room.path("compute_overlap", "overlap.parquet"),
            matching_path=room.path("ingest_matching", "matching.parquet"),
            segments_path=room.path("ingest_segments", "segments.parquet") if segments else "/absent/segments",
            relevant_users_path=room.path("compute_relevant_users", "relevant_users.parquet"),
            demographics_path=room.path("ingest_demographics", "demographics.parquet"),
            round_floats_to=pv.ROUND_FLOATS_TO, audience_rounding_factor=1, segment_rounding_factor=1,
            add_noise=noise, drop_na_segments=drop_na, store_results_as_csv=as_csv,
            hide_absolute_values_from_insights=hide)


def test_insights_profile_each_audience_type(room, tmp_path):
    df = run_insights(room, str(tmp_path)).set_index(["audience_type", "aggregation", "value"])
    # 47 relevant users; the 20 shoes buyers are the 20 "travel" users; no cars buyer is.
    travel = df.loc[("shoes", "segment", "travel")]
    assert (travel["count_users_overlap"], travel["share_in_overlap"], travel["addressable_audience_size"],
            travel["share_in_addressable_audience"], travel["affinity_ratio"]) == (20, 1.0, 20, 0.426, 2.35)
    assert df.loc[("cars", "segment", "travel"), "affinity_ratio"] == 0.0
    assert set(df.index.get_level_values("aggregation")) == {"segment", "age", "gender"}
    assert "boats" not in df.index.get_level_values("audience_type")
    assert read_json(str(tmp_path / "insights.metadata.json"))["absolute_values_hidden"] is False
    stored = tables.read_table(str(tmp_path / "insights.parquet"), {"audience_type": "string", "value": "string"})
    assert len(stored) == len(df)


def test_insights_hide_counts_keep_na_and_write_csv(room, tmp_path):
    df = run_insights(room, str(tmp_path), hide=True, drop_na=False, noise=True, as_csv=True)
    assert "count_users_overlap" not in df.columns and "addressable_audience_size" not in df.columns
    ages = df[(df["audience_type"] == "shoes") & (df["aggregation"] == "age")]
    assert ages["value"].isna().sum() == 1  # p05 gave no age
    assert os.path.exists(tmp_path / "insights.csv") and not os.path.exists(tmp_path / "insights.parquet")
    (tmp_path / "again").mkdir()
    again = run_insights(room, str(tmp_path / "again"), hide=True, drop_na=False, noise=True, as_csv=True)
    pd.testing.assert_frame_equal(df, again)


def test_insights_need_segments(room, tmp_path):
    with pytest.raises(pv.MediaDcrError, match="^Computation of data insights requires segments information$"):
        run_insights(room, str(tmp_path), segments=False)


def test_data_attributes_list_what_filters_can_use(room, tmp_path):
    with pv.spark_session() as ss:
        result = pv.get_data_attributes(ss=ss, demographics_path=room.path("ingest_demographics",
                                                                           "demographics.parquet"),
                                        segments_path=room.path("ingest_segments", "segments.parquet"),
                                        output_dir=str(tmp_path))
        assert result == {"attributes": [{"attribute": "segment", "values": ["news", "sport", "travel"]},
                                         {"attribute": "age", "values": ["18-24", "25-34"]},
                                         {"attribute": "gender", "values": ["f", "m"]}]}
        assert read_json(str(tmp_path / "data_attributes.json")) == result
        none = pv.get_data_attributes(ss=ss, demographics_path="/absent/d", segments_path="/absent/s",
                                      output_dir=str(tmp_path))
    assert none == {"attributes": []}
