"""The Python nodes of v0/v1 AB media rooms: script templates, prologue and mounts.

Every script is assembled as the compiler assembles it: the prologue
template "prologue.py.in" with its import header ("imports_N.py") and, for
every header but 6, the line of "safe_error_import.py", followed by the
node's body template. The trigger template is a whole script without a
prologue. v0 and v1 rooms carry the same texts.

NODES maps each node name to:
    body     -- the template file of the script body, under ab_media/v0/
    header   -- the import header of the prologue (1 to 6), None for no prologue
    element  -- the static element that carries the script
    script   -- the file name under /input the script is mounted as
    mounts   -- (file name under /input, node) in mount order, after the script
    depends  -- further dependencies that are not mounted

The two lookalike downloads also mount "compute_overlap" last when the room
enables remarketing or rule-based audiences (LAL_DOWNLOAD_EXTRA_MOUNT).
"""
import os
from pathlib import Path

SOURCE_DIR = Path(os.environ.get("TAMRIC_SOURCE_DIR", Path(__file__).resolve().parents[3]))
TEMPLATES = SOURCE_DIR / "tamric" / "templates" / "ab_media" / "v0"
PROLOGUE = "prologue.py.in"
SAFE_ERROR_IMPORT = "safe_error_import.py"
NO_SAFE_ERROR_HEADER = 6

PACKAGE = ("pv_media_dcr.tar.gz", "pv_media_dcr")
CONFIG = ("config.json", "config.json")
LAL_DOWNLOAD_EXTRA_MOUNT = ("compute_overlap", "compute_overlap")


def imports_file(header):
    return f"imports_{header}.py"


def _own(*names):
    return [(name, name) for name in names]


def _node(body, header, mounts, script="run.py", element_suffix="_script.py", depends=()):
    return {"body": body, "header": header, "script": script, "element_suffix": element_suffix,
            "mounts": list(mounts), "depends": list(depends)}


def _ingest(dataset, header, validated=False):
    source = f"{dataset}_validation" if validated else dataset
    depends = [f"{dataset}_validation_check"] if validated else []
    return _node(f"ingest_{dataset}.py", header, [(dataset, source), PACKAGE, CONFIG],
                 script="ingest.py", element_suffix="_script", depends=depends)


_ESTIMATE = _own("create_audience_user_list", "audiences.json", "generate_audience.json") + [PACKAGE, CONFIG]
_ESTIMATE_LAL = _own("create_audience_user_list_lal", "audiences.json", "lal_audience.json") + [PACKAGE, CONFIG]
_DOWNLOAD = _own("generate_audience.json", "audiences.json", "create_audience_user_list") + [PACKAGE, CONFIG]
_DOWNLOAD_LAL = _own("audiences.json", "lal_audience.json", "create_audience_user_list_lal") + [PACKAGE, CONFIG]

_TABLE = {
    # Data phase.
    "ingest_demographics": _ingest("demographics", 3),
    "ingest_segments": _ingest("segments", 3),
    "ingest_embeddings": _ingest("embeddings", 3),
    "ingest_audiences": _ingest("audiences", 1, validated=True),
    "ingest_matching": _node("ingest_matching.py", 1, _own("ingest_audiences", "matching") + [PACKAGE, CONFIG],
                             script="ingest.py", element_suffix="_script"),
    # Computation phase.
    "compute_relevant_users": _node("compute_relevant_users.py", 2,
                                    _own("ingest_embeddings", "ingest_segments", "ingest_matching") + [PACKAGE]),
    "compute_overlap": _node("compute_overlap.py", 1, _own("ingest_matching", "ingest_audiences") + [PACKAGE]),
    "compute_overlap_statistics": _node("compute_overlap_statistics.py", 1,
                                        _own("compute_overlap") + [PACKAGE, CONFIG]),
    "get_data_attributes": _node("get_data_attributes.py", 3,
                                 _own("ingest_demographics", "ingest_segments") + [PACKAGE, CONFIG]),
    "prepare_user_data": _node("prepare_user_data.py", 2, _own(
        "ingest_demographics", "ingest_segments", "ingest_embeddings", "compute_relevant_users", "ingest_matching",
        "compute_overlap") + [PACKAGE, CONFIG]),
    "score_users": _node("score_users.py", 2,
                         _own("create_audience_user_list", "prepare_user_data") + [PACKAGE, CONFIG]),
    "compute_insights": _node("compute_insights.py", 4, _own(
        "compute_relevant_users", "compute_overlap", "ingest_matching", "ingest_demographics",
        "ingest_segments") + [PACKAGE, CONFIG]),
    "get_audiences_for_advertiser": _node("get_audiences_for_advertiser.py", 5,
                                          _own("audiences.json", "compute_overlap") + [CONFIG, PACKAGE]),
    "get_audiences_for_publisher": _node("get_audiences_for_publisher.py", 6,
                                         _own("audiences.json") + [CONFIG, PACKAGE], script="view.py"),
    # Estimates and statistics.
    "estimate_audience_size_for_advertiser": _node("estimate_audience_size_for_advertiser.py", 1, _ESTIMATE),
    "estimate_audience_size_for_advertiser_lal": _node("estimate_audience_size_for_advertiser_lal.py", 1,
                                                       _ESTIMATE_LAL),
    "estimate_audience_size_for_publisher": _node("estimate_audience_size_for_publisher.py", 1, _ESTIMATE),
    "estimate_audience_size_for_publisher_lal": _node("estimate_audience_size_for_publisher_lal.py", 1,
                                                      _ESTIMATE_LAL),
    "get_lookalike_audience_statistics_id": _node("get_lookalike_audience_statistics_id.py", 1,
                                                  _own("score_users", "generate_audience.json") + [PACKAGE, CONFIG]),
    # Audience lists, triggers, downloads, model evaluation.
    "create_audience_user_list": _node("create_audience_user_list.py", 3, _own(
        "compute_overlap", "ingest_matching", "ingest_demographics", "ingest_segments", "ingest_embeddings")
        + [PACKAGE] + _own("generate_audience.json", "compute_relevant_users") + [CONFIG]),
    "create_audience_user_list_lal": _node("create_audience_user_list_lal.py", 3, _own(
        "score_users", "ingest_demographics", "ingest_segments", "lal_audience.json", "compute_relevant_users",
        "compute_overlap") + [PACKAGE, CONFIG]),
    "run_create_audience_user_list": _node("run_create_audience_user_list.py", None,
                                           _own("create_audience_user_list")),
    "run_create_audience_user_list_lal": _node("run_create_audience_user_list.py", None,
                                               _own("create_audience_user_list_lal")),
    "score_users_for_model_evaluation": _node("score_users_for_model_evaluation.py", 2,
                                              _own("compute_overlap", "prepare_user_data") + [PACKAGE]),
    "retrieve_model_quality_report": _node("retrieve_model_quality_report.py", 1,
                                           _own("score_users_for_model_evaluation") + [PACKAGE]),
    "get_audience_user_list_for_publisher": _node("get_audience_user_list_for_publisher.py", 1, _DOWNLOAD),
    "get_audience_user_list_for_advertiser": _node("get_audience_user_list_for_advertiser.py", 1, _DOWNLOAD),
    "get_audience_user_list_for_publisher_lal": _node("get_audience_user_list_for_publisher_lal.py", 1,
                                                      _DOWNLOAD_LAL),
    "get_audience_user_list_for_advertiser_lal": _node("get_audience_user_list_for_advertiser_lal.py", 1,
                                                       _DOWNLOAD_LAL),
}

NODES = {name: dict({k: v for k, v in spec.items() if k != "element_suffix"}, element=name + spec["element_suffix"])
         for name, spec in _TABLE.items()}

LAL_DOWNLOADS = ("get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_advertiser_lal")


def mounts(node, features=()):
    """All mounts of a node, the script first, as a room with these feature flags wires them."""
    spec = NODES[node]
    result = [(spec["script"], spec["element"])] + spec["mounts"]
    if node in LAL_DOWNLOADS and ("ENABLE_REMARKETING" in features or "ENABLE_RULE_BASED_AUDIENCES" in features):
        result.append(LAL_DOWNLOAD_EXTRA_MOUNT)
    return result


# --- assembling a script as the compiler does -------------------------------------

OPEN, CLOSE = "\u27e6", "\u27e7"


def template(name):
    return (TEMPLATES / name).read_bytes().decode("utf-8")


def render(text, values):
    """The compiler's substitution: every placeholder gets a value, every value a placeholder."""
    used = set()
    out, pos = [], 0
    while (start := text.find(OPEN, pos)) >= 0:
        end = text.index(CLOSE, start)
        name = text[start + 1:end]
        out.append(text[pos:start])
        out.append(values[name])
        used.add(name)
        pos = end + 1
    out.append(text[pos:])
    if used != set(values):
        raise ValueError(f"values without a placeholder: {sorted(set(values) - used)}")
    return "".join(out)


def prologue(header):
    """The package prologue with import header 1 to 6."""
    safe_error = "" if header == NO_SAFE_ERROR_HEADER else template(SAFE_ERROR_IMPORT)
    return render(template(PROLOGUE), {"imports": template(imports_file(header)), "safe_error_import": safe_error})


def assemble(node):
    """The whole script of a node."""
    spec = NODES[node]
    head = "" if spec["header"] is None else prologue(spec["header"])
    return head + template(spec["body"])
