"""The Python nodes of v2 and v3 AB media rooms: script bodies, headers, files and mounts.

v2 and v3 rooms add the same 25 Python nodes with the same scripts. A script
is assembled as for v0/v1 rooms (`ab_media_script_table.prologue` with the
node's import header, then its body), and most bodies are v0's own: only
the nodes that now read the validated tables (mounted from the
"<table>_validation" nodes under the old "ingest_<table>" paths, as
"dataset.parquet"), and the scoring nodes, have bodies of their own under
ab_media/v2/. The graph's C++ table must name the same texts.

NODES maps each node name to:
    body     -- the body template, a path under tamric/templates
    header   -- the import header of the prologue (1 to 6), None for no prologue
    element  -- the static element that carries the script
    script   -- the file name under /input the script is mounted as
    mounts   -- (file name under /input, node) in mount order, after the script
                and before the two environment mounts that every Python node gets

The two lookalike downloads also mount "compute_overlap" last when the room
enables remarketing or rule-based audiences (LAL_DOWNLOAD_EXTRA_MOUNT).

v4 to v6 rooms run the same scripts. v7 rooms have the same nodes, headers and
mounts; fourteen of their scripts open the package's session without naming
files, with bodies under ab_media/v7/ (V7_BODIES), and the others are v2's.
`assemble(node, "v7")` gives a v7 script; `V7_SCRIPTS` is the table of a v7
room for the script runner.
"""
from ab_media_script_table import LAL_DOWNLOAD_EXTRA_MOUNT, SOURCE_DIR, prologue

TEMPLATES_ROOT = SOURCE_DIR / "tamric" / "templates"
V0, V2, V7 = "ab_media/v0/", "ab_media/v2/", "ab_media/v7/"

PACKAGE = ("pv_media_dcr.tar.gz", "pv_media_dcr")
CONFIG = ("config.json", "config.json")
# Every Python node also gets two environment mounts after these.
ENVIRONMENT_MOUNT_COUNT = 2


def _own(*names):
    return [(name, name) for name in names]


def _validated(table):
    """A validated table, mounted where the v0 scripts found its ingested form."""
    return (f"ingest_{table}", f"{table}_validation")


def _node(body, header, mounts, script="run.py", element_suffix="_script.py"):
    return {"body": body, "header": header, "script": script, "element_suffix": element_suffix,
            "mounts": list(mounts)}


_ESTIMATE = _own("create_audience_user_list", "audiences.json", "generate_audience.json") + [PACKAGE, CONFIG]
_ESTIMATE_LAL = _own("create_audience_user_list_lal", "audiences.json", "lal_audience.json") + [PACKAGE, CONFIG]
_DOWNLOAD = _own("generate_audience.json", "audiences.json", "create_audience_user_list") + [PACKAGE, CONFIG]
_DOWNLOAD_LAL = _own("audiences.json", "lal_audience.json", "create_audience_user_list_lal") + [PACKAGE, CONFIG]

_TABLE = {
    # The nodes of every room.
    "ingest_embeddings": _node(V0 + "ingest_embeddings.py", 3, _own("embeddings") + [PACKAGE, CONFIG],
                               script="ingest.py", element_suffix="_script"),
    "compute_relevant_users": _node(V2 + "compute_relevant_users.py", 2, _own("ingest_embeddings") + [
        _validated("segments"), _validated("matching"), PACKAGE]),
    "compute_overlap": _node(V2 + "compute_overlap.py", 1, [_validated("matching"), _validated("audiences"), PACKAGE]),
    "compute_overlap_statistics": _node(V0 + "compute_overlap_statistics.py", 1,
                                        _own("compute_overlap") + [PACKAGE, CONFIG]),
    "get_data_attributes": _node(V2 + "get_data_attributes.py", 3,
                                 [_validated("demographics"), _validated("segments"), PACKAGE, CONFIG]),
    # Estimates, statistics, insights, user lists and their triggers.
    "estimate_audience_size_for_advertiser": _node(V0 + "estimate_audience_size_for_advertiser.py", 1, _ESTIMATE),
    "estimate_audience_size_for_advertiser_lal": _node(V0 + "estimate_audience_size_for_advertiser_lal.py", 1,
                                                       _ESTIMATE_LAL),
    "estimate_audience_size_for_publisher": _node(V0 + "estimate_audience_size_for_publisher.py", 1, _ESTIMATE),
    "estimate_audience_size_for_publisher_lal": _node(V0 + "estimate_audience_size_for_publisher_lal.py", 1,
                                                      _ESTIMATE_LAL),
    "get_lookalike_audience_statistics_id": _node(V0 + "get_lookalike_audience_statistics_id.py", 1,
                                                  _own("score_users", "generate_audience.json") + [PACKAGE, CONFIG]),
    "compute_insights": _node(V2 + "compute_insights.py", 4, _own("compute_relevant_users", "compute_overlap") + [
        _validated("matching"), _validated("demographics"), _validated("segments"), PACKAGE, CONFIG]),
    "create_audience_user_list": _node(V2 + "create_audience_user_list.py", 3, _own("compute_overlap") + [
        _validated("matching"), _validated("demographics"), _validated("segments")] + _own("ingest_embeddings") + [
        PACKAGE] + _own("generate_audience.json", "compute_relevant_users") + [CONFIG]),
    "create_audience_user_list_lal": _node(V2 + "create_audience_user_list_lal.py", 3, _own("score_users") + [
        _validated("demographics"), _validated("segments")] + _own(
        "lal_audience.json", "compute_relevant_users", "compute_overlap") + [PACKAGE, CONFIG]),
    # The trigger writes nothing: the user list leaves the room only through the downloads' checks.
    "run_create_audience_user_list": _node(V0 + "run_create_audience_user_list.py", None,
                                           _own("create_audience_user_list")),
    "run_create_audience_user_list_lal": _node(V0 + "run_create_audience_user_list.py", None,
                                               _own("create_audience_user_list_lal")),
    # Scoring, model quality, downloads and the audience lists.
    "prepare_user_data": _node(V2 + "prepare_user_data.py", 2, [
        _validated("demographics"), _validated("segments")] + _own("ingest_embeddings", "compute_relevant_users") + [
        _validated("matching")] + _own("compute_overlap") + [PACKAGE, CONFIG]),
    "score_users": _node(V2 + "score_users.py", 2,
                         _own("create_audience_user_list", "prepare_user_data") + [PACKAGE, CONFIG]),
    "score_users_for_model_evaluation": _node(V2 + "score_users_for_model_evaluation.py", 2,
                                              _own("compute_overlap", "prepare_user_data") + [PACKAGE]),
    "retrieve_model_quality_report": _node(V0 + "retrieve_model_quality_report.py", 1,
                                           _own("score_users_for_model_evaluation") + [PACKAGE]),
    "get_audience_user_list_for_publisher": _node(V0 + "get_audience_user_list_for_publisher.py", 1, _DOWNLOAD),
    "get_audience_user_list_for_advertiser": _node(V0 + "get_audience_user_list_for_advertiser.py", 1, _DOWNLOAD),
    "get_audience_user_list_for_publisher_lal": _node(V0 + "get_audience_user_list_for_publisher_lal.py", 1,
                                                      _DOWNLOAD_LAL),
    "get_audience_user_list_for_advertiser_lal": _node(V0 + "get_audience_user_list_for_advertiser_lal.py", 1,
                                                       _DOWNLOAD_LAL),
    "get_audiences_for_advertiser": _node(V0 + "get_audiences_for_advertiser.py", 5,
                                          _own("audiences.json", "compute_overlap") + [CONFIG, PACKAGE]),
    "get_audiences_for_publisher": _node(V0 + "get_audiences_for_publisher.py", 6,
                                         _own("audiences.json") + [CONFIG, PACKAGE], script="view.py"),
}

NODES = {name: dict({k: v for k, v in spec.items() if k != "element_suffix"}, element=name + spec["element_suffix"])
         for name, spec in _TABLE.items()}

LAL_DOWNLOADS = ("get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_advertiser_lal")


def mounts(node, features=()):
    """The node's own mounts, the script first, as a room with these feature flags wires them
    (without the two environment mounts)."""
    spec = NODES[node]
    result = [(spec["script"], spec["element"])] + spec["mounts"]
    if node in LAL_DOWNLOADS and ("ENABLE_REMARKETING" in features or "ENABLE_RULE_BASED_AUDIENCES" in features):
        result.append(LAL_DOWNLOAD_EXTRA_MOUNT)
    return result


V7_BODIES = {node: V7 + node + ".py" for node in (
    "ingest_embeddings", "compute_relevant_users", "compute_overlap", "get_data_attributes", "compute_insights",
    "create_audience_user_list", "create_audience_user_list_lal", "prepare_user_data", "score_users",
    "score_users_for_model_evaluation", "get_audience_user_list_for_publisher",
    "get_audience_user_list_for_advertiser", "get_audience_user_list_for_publisher_lal",
    "get_audience_user_list_for_advertiser_lal")}


def body(node, version="v2"):
    """The body template of a node's script in rooms of `version` ("v2" for v2 to v6, or "v7")."""
    return V7_BODIES[node] if version == "v7" and node in V7_BODIES else NODES[node]["body"]


def template(path):
    """A template by its path under tamric/templates."""
    return (TEMPLATES_ROOT / path).read_bytes().decode("utf-8")


def assemble(node, version="v2"):
    """The whole script of a node in rooms of `version`."""
    spec = NODES[node]
    head = "" if spec["header"] is None else prologue(spec["header"])
    return head + template(body(node, version))


class _Scripts:
    """The script table of one version's rooms, as the script runner takes it."""

    def __init__(self, version):
        self.version = version
        self.NODES = NODES

    def assemble(self, node):
        return assemble(node, self.version)

    @staticmethod
    def mounts(node, features=()):
        return mounts(node, features)


V7_SCRIPTS = _Scripts("v7")
