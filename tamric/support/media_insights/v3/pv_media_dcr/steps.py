"""The node steps over a storage module: read the input tables as frames, run
the computation, store the results.

`storage` is a module with the interface of `store` (SQLite) or of its
Parquet counterpart; the versions' keyword functions (`sqlite_steps`, ...)
choose it and the file paths that their scripts name. A table of name N
written beside other files lives in the file N + storage.EXTENSION.
"""
import csv
import json
import os
import shutil


from . import activations, computations, config, scoring
from .computations import EXCLUSION_TARGETING, RETARGET
from .error import MediaDcrError

AUDIENCES_REPORT = "report.json"
OVERLAP_JSON = "overlap.json"
INSIGHTS_JSON = "insights.json"
INSIGHTS_CSV = "insights.csv"
AVAILABLE_AUDIENCES = "available_audiences.json"
QUALITY_REPORT = "model_quality_report.json"
# Beside the scored users' tables: what was scored, and how.
SCORING_JSON = "scoring.json"

TRAINING_DATA = "training_data"
SEEDS = "seeds"
USERS = "users"
SCORES = "scores"
TYPES = "audience_types"
EVALUATION = "evaluation"


def table_path(storage, directory, name):
    return os.path.join(directory, name + storage.EXTENSION)


def _exists(path):
    return path is not None and os.path.exists(path)


def _optional(storage, path, table, schema, extra_kind=None):
    """The table, or None when no path is given or nothing is there (an absent data set)."""
    return storage.read(path, table, schema, extra_kind) if _exists(path) else None


def _write_json(output_dir, name, value):
    os.makedirs(output_dir, exist_ok=True)
    with open(os.path.join(output_dir, name), "w", encoding="utf-8") as f:
        json.dump(value, f)


# --- ingest -------------------------------------------------------------------


def ingest_audiences(storage, output_dir, frame):
    unique, report = computations.clean_audiences(frame)
    storage.write(table_path(storage, output_dir, "audiences"), "audiences", unique)
    _write_json(output_dir, AUDIENCES_REPORT, report)
    return report


def ingest_matching(storage, output_dir, frame):
    storage.write(table_path(storage, output_dir, "matching"), "matching", computations.clean_matching(frame))


def ingest_segments(storage, output_dir, frame):
    storage.write(table_path(storage, output_dir, "segments"), "segments", computations.clean_segments(frame))


def ingest_demographics(storage, output_dir, frame):
    storage.write(table_path(storage, output_dir, "demographics"), "demographics",
                  computations.clean_demographics(frame))


def ingest_embeddings(storage, output_dir, frame):
    storage.write(table_path(storage, output_dir, "embeddings"), "embeddings", computations.clean_embeddings(frame))


# --- analysis -----------------------------------------------------------------


def _embeddings(storage, path):
    return _optional(storage, path, "embeddings", computations.EMBEDDINGS, "float")


def compute_relevant_users(storage, path, segments_path, embeddings_path):
    """Writes the relevant users (table relevant_users) to path."""
    segments = _optional(storage, segments_path, "segments", computations.SEGMENTS)
    storage.write(path, "relevant_users", computations.relevant_users(segments, _embeddings(storage, embeddings_path)))


def overlap_basic(storage, path, audiences_path, matching_path, output_dir, min_overlap_size_in_statistics,
                  add_noise, hide_absolute_values_from_insights):
    """Writes the overlap rows (table overlap) to path and the published statistics to overlap.json."""
    audiences = storage.read(audiences_path, "audiences", computations.AUDIENCES)
    matching = storage.read(matching_path, "matching", computations.MATCHING)
    rows, sizes = computations.overlap(audiences, matching, min_overlap_size_in_statistics)
    storage.write(path, "overlap", rows)
    _write_json(output_dir, OVERLAP_JSON, computations.overlap_statistics(
        sizes, min_overlap_size_in_statistics, add_noise, hide_absolute_values_from_insights))


def compute_data_insights(storage, output_dir, overlap_path, audiences_path, segments_path, relevant_users_path,
                          demographics_path, round_floats_to, min_postmatch_postround_segment_size,
                          min_overlap_size_in_statistics, add_noise, drop_na_segments, store_results_as_csv,
                          hide_absolute_values_from_insights):
    """Writes insights.json (or, with store_results_as_csv, insights.csv: a header, then the rows)."""
    result = computations.data_insights(
        storage.read(overlap_path, "overlap", computations.OVERLAP),
        storage.read(audiences_path, "audiences", computations.AUDIENCES),
        storage.read(segments_path, "segments", computations.SEGMENTS),
        storage.read(relevant_users_path, "relevant_users", computations.RELEVANT_USERS),
        _optional(storage, demographics_path, "demographics", computations.DEMOGRAPHICS),
        round_floats_to, min_postmatch_postround_segment_size, min_overlap_size_in_statistics, add_noise,
        drop_na_segments, hide_absolute_values_from_insights)
    if not store_results_as_csv:
        _write_json(output_dir, INSIGHTS_JSON, result)
        return
    columns = [c for c in computations.INSIGHT_COLUMNS
               if c != "overlap_count" or not hide_absolute_values_from_insights]
    os.makedirs(output_dir, exist_ok=True)
    with open(os.path.join(output_dir, INSIGHTS_CSV), "w", encoding="utf-8", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=columns, lineterminator="\n")
        writer.writeheader()
        writer.writerows(result["insights"])


def prepare_training_data(storage, output_dir, relevant_users_path, segments_path, embeddings_path,
                          demographics_path, overlap_path):
    """Writes the training data into output_dir: the tables training_data (features), seeds and users.

    A data set whose path is None or whose file is not there adds nothing.
    """
    relevant = storage.read(relevant_users_path, "relevant_users", computations.RELEVANT_USERS)
    features, seeds = computations.training_data(
        relevant,
        _optional(storage, segments_path, "segments", computations.SEGMENTS),
        _embeddings(storage, embeddings_path),
        _optional(storage, demographics_path, "demographics", computations.DEMOGRAPHICS),
        storage.read(overlap_path, "overlap", computations.OVERLAP))
    storage.write(table_path(storage, output_dir, TRAINING_DATA), TRAINING_DATA, features)
    storage.write(table_path(storage, output_dir, SEEDS), SEEDS, seeds)
    storage.write(table_path(storage, output_dir, USERS), USERS, relevant)


def score_users(storage, output_dir, training_data_dir_path, model_evaluation_config, model_types,
                store_scored_users, distinct_seed_users):
    """Scores the users (see `scoring.score`) and writes the tables audience_types, scores and
    evaluation and scoring.json ({"model_evaluation", "model_types", "store_scored_users"})."""
    evaluation = config.as_model_evaluation(model_evaluation_config)
    model_types = [scoring.as_model_type(m) for m in model_types]
    if not model_types:
        raise MediaDcrError.from_safe("No model type to score the users with")

    def training(name, schema):
        return storage.read(table_path(storage, training_data_dir_path, name), name, schema)

    types, scores, evaluations = scoring.score(
        training(USERS, computations.RELEVANT_USERS), training(TRAINING_DATA, computations.FEATURES),
        training(SEEDS, computations.SEEDS), model_types, evaluation, store_scored_users, distinct_seed_users)
    storage.write(table_path(storage, output_dir, TYPES), TYPES, types)
    if store_scored_users:
        storage.write(table_path(storage, output_dir, SCORES), SCORES, scores)
    storage.write(table_path(storage, output_dir, EVALUATION), EVALUATION, evaluations)
    _write_json(output_dir, SCORING_JSON, {
        "model_evaluation": evaluation.to_json() if evaluation else None,
        "model_types": [m.value for m in model_types], "store_scored_users": bool(store_scored_users)})


def _scoring(scored_users_dir):
    path = os.path.join(scored_users_dir, SCORING_JSON)
    if not os.path.isfile(path):
        raise MediaDcrError.from_safe("The scored users are not available")
    with open(path, "r", encoding="utf-8") as f:
        return json.load(f)


def _scored_types(storage, scored_users_dir):
    types = storage.read(table_path(storage, scored_users_dir, TYPES), TYPES, scoring.TYPES)
    return types[types["scored"]]


def retrieve_model_quality_report(storage, output_dir, scored_users_dir):
    """Writes model_quality_report.json (see `scoring.quality_report`)."""
    run = _scoring(scored_users_dir)
    evaluation = config.as_model_evaluation(run["model_evaluation"])
    if evaluation is None or evaluation.is_empty():
        raise MediaDcrError.from_safe("Model evaluation is not configured for this data room")
    types = storage.read(table_path(storage, scored_users_dir, TYPES), TYPES, scoring.TYPES)
    evaluations = storage.read(table_path(storage, scored_users_dir, EVALUATION), EVALUATION, scoring.EVALUATION)
    _write_json(output_dir, QUALITY_REPORT, scoring.quality_report(types, evaluations, evaluation,
                                                                   run["model_types"]))


def _scores(storage, scored_users_dir):
    run = _scoring(scored_users_dir)
    if not run["store_scored_users"]:
        raise MediaDcrError.from_safe("The scored users are not available")
    scores = storage.read(table_path(storage, scored_users_dir, SCORES), SCORES, scoring.SCORES)
    # The lookalike lists follow the first model type scored.
    return scores[scores["model_type"] == run["model_types"][0]]


def create_activated_audiences(storage, output_dir, scored_users_dir, activated_audiences_path):
    """Writes the user list of every activated lookalike audience.

    For each distinct (audience_type, reach) pair activated for lookalike, in
    the order of the activation file, the best-scored candidates go to
    users_NNN.csv (one user id per line, NNN counting from 001), listed in
    activated_audience_users.json: {"activated_audiences": [{"audience_type",
    "reach", "users_file"}]}. Types that were not scored get no list.
    """
    entries = activations.read_activated_audiences(activated_audiences_path)
    types = _scored_types(storage, scored_users_dir)
    candidates = dict(zip(types["audience_type"], types["num_candidates"]))
    scores = _scores(storage, scored_users_dir)
    os.makedirs(output_dir, exist_ok=True)
    written = []
    for number, (audience_type, reach) in enumerate(activations.lookalike_entries(entries, candidates), start=1):
        size = scoring.audience_size(reach, int(candidates[audience_type]))
        mine = scores[(scores["audience_type"] == audience_type) & (scores["rank"] <= size)].sort_values("rank")
        name = f"users_{number:03d}.csv"
        write_lines(os.path.join(output_dir, name), mine["user_id"])
        written.append({"audience_type": audience_type, "reach": reach, "users_file": name})
    _write_json(output_dir, activations.ACTIVATED_AUDIENCE_USERS, {"activated_audiences": written})


def compute_available_audiences(storage, scored_users_dir, overlap_path, matching_path, enable_lookalike,
                                enable_retargeting, enable_exclusion_targeting, output_dir):
    """Writes available_audiences.json (see `computations.available_audiences`)."""
    overlap = storage.read(overlap_path, "overlap", computations.OVERLAP) if overlap_path is not None else None
    matching = storage.read(matching_path, "matching", computations.MATCHING) if matching_path is not None else None
    scored = None
    if enable_lookalike and scored_users_dir is not None:
        scored = list(_scored_types(storage, scored_users_dir)["audience_type"])
    _write_json(output_dir, AVAILABLE_AUDIENCES, computations.available_audiences(
        overlap, matching, scored, enable_lookalike, enable_retargeting, enable_exclusion_targeting))


def get_activated_audience(storage, requested_audience, activated_audiences_path, lookalike_audiences_dir,
                           lookalike_audiences_config_path, overlap_path, matching_path, output_csv_path,
                           output_dir, require_is_published):
    """Writes the user ids of the requested audience to output_csv_path, one per line.

    The activation file must list the audience (a lookalike one with the same
    reach), published when require_is_published; anything else fails.
    Retargeting serves the overlap's users, exclusion targeting the
    publisher's users outside it (both only for types whose overlap reached
    the minimum), lookalike the list that create_activated_audiences wrote.
    """
    request = requested_audience
    if not isinstance(request, activations.RequestedAudience):
        raise MediaDcrError.from_safe("The requested audience must be a RequestedAudience")
    if not activations.listed(request, activated_audiences_path, require_is_published):
        if require_is_published:
            raise MediaDcrError.from_safe("The requested audience has not been published by the advertiser")
        raise MediaDcrError.from_safe("The requested audience is not among the advertiser's audiences")
    os.makedirs(output_dir, exist_ok=True)
    if request.activation_type in (RETARGET, EXCLUSION_TARGETING):
        if not _exists(overlap_path) or (request.activation_type == EXCLUSION_TARGETING and not _exists(matching_path)):
            what = "Retargeting" if request.activation_type == RETARGET else "Exclusion targeting"
            raise MediaDcrError.from_safe(f"{what} is not enabled in this data room")
        overlap = storage.read(overlap_path, "overlap", computations.OVERLAP)
        if request.activation_type == RETARGET:
            users = computations.retarget_users(overlap, request.audience_type)
        else:
            matching = storage.read(matching_path, "matching", computations.MATCHING)
            users = computations.exclusion_users(overlap, matching, request.audience_type)
        if not users:
            raise MediaDcrError.from_safe("The requested audience is not available")
        write_lines(output_csv_path, users)
        return
    if lookalike_audiences_config_path is None or not os.path.isfile(lookalike_audiences_config_path):
        raise MediaDcrError.from_safe("Lookalike audiences are not enabled in this data room")
    with open(lookalike_audiences_config_path, "r", encoding="utf-8") as f:
        lists = json.load(f).get("activated_audiences", [])
    for entry in lists:
        if entry.get("audience_type") == request.audience_type and activations.same_reach(
                entry.get("reach"), request.reach):
            name = entry.get("users_file")
            # The list names a file of its own directory, never another path.
            if not isinstance(name, str) or not activations.USERS_FILE.fullmatch(name):
                raise MediaDcrError.from_safe("The lookalike audience list is damaged")
            shutil.copyfile(os.path.join(lookalike_audiences_dir, name), output_csv_path)
            return
    raise MediaDcrError.from_safe("The requested audience is not available")


def write_lines(path, values):
    """Writes one value per line, as a one-column CSV file (quoted only when needed)."""
    with open(path, "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, lineterminator="\n")
        for value in values:
            writer.writerow([value])
