"""The scripts of compiled v2, v3 and v7 AB media rooms, run end to end (v7
with the package it carries, the data lab v11 archive).

A room is compiled through the module and read back with python3-protobuf;
every Python node then runs its script, as the room carries it, in element
order. Each node's /input is built from its mounts as the room wires them:
static content as a file ("config.json", the package archive), the leaves
and parameters from fixture files and request payloads, the validation
nodes as fixtures (a passing "validation-report.json" beside the validated
table), other nodes as their last output. The environment activation is
left out: it needs the enclave's package store and the created environment.
"""
import json

import pytest
from ab_media_script_runner import ScriptRoom
from test_ab_media_v2_scripts import (LAL_SHOES, SHOES, STORED_AUDIENCES, request, users, validated_datasets,
                                      write_validated)

import _tamric_py as m
import proto_api
from memory_growth import under_sanitizer
from proto_api import parse_delimited, strip_length

# The time goes into the emitted scripts; the compiles they start from are
# checked under the sanitizer by test_ab_media_compile.
pytestmark = pytest.mark.skipif(under_sanitizer(), reason="runs emitted scripts only")

SPEC = {"id": "driver", "attestationProtoBase64": "AA==", "workerProtocol": 1}
PYTHON_SPEC = {"id": "python", "attestationProtoBase64": "AA==", "workerProtocol": 2}
ENVIRONMENT_MOUNTS = ("custom_environment", "env_activation.sh")
FEATURE_SETS = {
    "all": ["ENABLE_LOOKALIKE_AUDIENCES", "ENABLE_REMARKETING", "ENABLE_RULE_BASED_AUDIENCES", "ENABLE_INSIGHTS",
            "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD", "ENABLE_MODEL_PERFORMANCE_EVALUATION"],
    "remarketing": ["ENABLE_REMARKETING", "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD"],
}


def room_text(version, features):
    compute = {"id": "room-1", "name": "Room", "mainPublisherEmail": "pub@x", "mainAdvertiserEmail": "adv@x",
               "publisherEmails": ["pub@x"], "advertiserEmails": ["adv@x"], "observerEmails": [],
               "agencyEmails": [], "matchingIdFormat": "STRING", "authenticationRootCertificatePem": "pem",
               "modelEvaluation": {"preScopeMerge": ["ROC_CURVE"], "postScopeMerge": ["ROC_CURVE", "JACCARD"]},
               "driverEnclaveSpecification": SPEC, "pythonEnclaveSpecification": PYTHON_SPEC}
    return json.dumps({"v0": {"features": features, "consumes": {"optional": [], "required": None},
                              "compute": {version: compute}}})


class CompiledTable:
    """The script table of a compiled room: each Python node's script and mounts as the room holds them."""

    def __init__(self, version, features):
        modules = proto_api.modules()
        data_room, worker = modules["data_room.data_room_pb2"], modules["worker.worker_pb2"]
        room = parse_delimited(data_room.DataRoom, m.compile_ab_media_dcr_serialized(room_text(version, features)))
        branches = [(e.id, e.compute_node.branch) for e in room.initial_configuration.elements
                    if e.WhichOneof("element") == "compute_node" and e.compute_node.WhichOneof("node") == "branch"]
        self.static = {}
        self.python = {}
        for node, branch in branches:
            if branch.attestation_specification_id.endswith("-driver"):
                config = worker.StaticContentConfiguration.FromString(strip_length(branch.config))
                self.static[node] = config.content.content
                continue
            task = worker.ContainerWorkerConfiguration.FromString(strip_length(branch.config)).task
            mounts = [(p.path, p.dependency) for p in task.mount_points]
            # The room's own Python nodes mount their script element first.
            if mounts and mounts[0][1] in (node + "_script.py", node + "_script"):
                assert list(task.command[:2]) == ["bash", "/input/env_activation.sh"]
                assert [p for p, _ in mounts[-2:]] == list(ENVIRONMENT_MOUNTS)
                assert task.command[2] == "/input/" + mounts[0][0]
                self.python[node] = mounts[:-2]
        self.elements = [node for node, _ in branches if node in self.python]
        # Element order, each node once the nodes it mounts have run (as the
        # enclave schedules them).
        self.order, waiting = [], list(self.elements)
        while waiting:
            ready = next(n for n in waiting if all(d not in self.python or d in self.order
                                                    for _, d in self.python[n]))
            self.order.append(ready)
            waiting.remove(ready)

    def assemble(self, node):
        return self.static[self.python[node][0][1]].decode()

    def mounts(self, node, features=()):
        return self.python[node]


class CompiledRoom(ScriptRoom):
    def __init__(self, root, table):
        super().__init__(root, table, table.static["pv_media_dcr"])
        self.leaf("config.json", table.static["config.json"].decode())
        self.sources["embeddings"] = validated_datasets(self.leaves)
        for name in ("matching", "segments", "demographics", "audiences"):
            self.sources[f"{name}_validation"] = self.leaves / f"{name}_validation"
        self.leaf("audiences.json", json.dumps(STORED_AUDIENCES))
        self.leaf("generate_audience.json", request("overlap-shoes", SHOES))
        self.leaf("lal_audience.json", request("lal-shoes", SHOES, LAL_SHOES))


@pytest.fixture(scope="module", params=[("v2", "all"), ("v3", "all"), ("v3", "remarketing"), ("v7", "all")])
def room(request, tmp_path_factory):
    """Every Python node of a compiled room run once in element order."""
    version, features = request.param
    table = CompiledTable(version, FEATURE_SETS[features])
    room = CompiledRoom(tmp_path_factory.mktemp(f"{version}_{features}"), table)
    for node in table.order:
        room.run(node)
    room.features = features
    return room


def test_every_node_of_the_room_runs_in_element_order(room):
    order = room.table.elements
    assert order[:5] == ["ingest_embeddings", "compute_relevant_users", "compute_overlap",
                         "compute_overlap_statistics", "get_data_attributes"]
    overlap = room.json("compute_overlap_statistics", "overlap_statistics.json")["audiences"]
    assert [a["audience_type"] for a in overlap] == ["boats", "cars", "shoes"]
    for node in ("get_audience_user_list_for_publisher", "get_audience_user_list_for_advertiser"):
        assert (room.output(node) / "audience_users.csv").read_text().split() == users(*range(20))
    assert room.json("estimate_audience_size_for_advertiser", "audience_size.json")["audience_id"] == "overlap-shoes"
    assert list(room.output("run_create_audience_user_list").iterdir()) == []
    attributes = {a["attribute"]: a["values"] for a in room.json("get_data_attributes", "data_attributes.json")
                  ["attributes"]}
    assert attributes == {"segment": ["news", "sport", "travel"], "age": ["18-24", "25-34"], "gender": ["f", "m"]}
    published = room.json("get_audiences_for_publisher", "audiences.json")["audiences"]
    assert [a["id"] for a in published] == ["overlap-shoes", "lal-shoes"]
    if room.features == "all":
        assert room.json("compute_insights", "insights.metadata.json")["absolute_values_hidden"] is False
        for node in ("get_audience_user_list_for_publisher_lal", "get_audience_user_list_for_advertiser_lal"):
            assert room.json(node, "activated_audience.json") == {"audience_id": "lal-shoes", "num_users": 25}
        assert room.json("estimate_audience_size_for_publisher_lal", "audience_size.json")["audience_id"] == "lal-shoes"
        assert list(room.output("run_create_audience_user_list_lal").iterdir()) == []
        statistics = room.json("get_lookalike_audience_statistics_id", "lookalike_audience_statistics.json")
        assert (statistics["seed_audience_id"], statistics["model_type"]) == ("overlap-shoes", "XGB")
        report = room.json("retrieve_model_quality_report", "model_quality_report.json")["audiences"]
        for audience in report:
            assert [m["model_type"] for m in audience["models"]] == ["XGB", "LOGIT", "KNN", "HOWSO"]
    else:
        assert "prepare_user_data" not in order and "compute_insights" not in order


def test_refusals_inside_the_compiled_room(room):
    # Insights need the segments.
    if room.features == "all":
        room.sources["segments_validation"] = room.root / "absent"
        room.fails("compute_insights", "Computation of data insights requires segments information")
        room.sources["segments_validation"] = room.leaves / "segments_validation"
    # The publisher's estimate and download need a published audience; the
    # advertiser's do not.
    shoes = dict(SHOES, mutable={"name": "shoes", "status": "ready"})
    room.leaf("audiences.json", json.dumps(dict(STORED_AUDIENCES, audiences=[shoes])))
    room.fails("estimate_audience_size_for_publisher", "Audience with id 'overlap-shoes' is not published")
    room.fails("get_audience_user_list_for_publisher", "Audience with id 'overlap-shoes' is not published")
    room.run("estimate_audience_size_for_advertiser")
    room.leaf("audiences.json", json.dumps(STORED_AUDIENCES))
    # A room without remarketing refuses to hand out an advertiser audience.
    config = json.loads(room.table.static["config.json"])
    room.leaf("config.json", json.dumps(dict(config, enableRemarketing=False)))
    room.fails("get_audience_user_list_for_advertiser",
               "Target audience is of type advertiser, but remarketing is not allowed in this DCR")
    room.leaf("config.json", room.table.static["config.json"].decode())
    # A table whose validation did not pass is refused.
    failed = room.leaves / "failed_matching"
    write_validated(failed, ["user_id", "matching_id"], ["p00,m00"],
                    report={"version": "v0", "report": {"outcome": "FAILED"}})
    room.sources["matching_validation"] = failed
    room.fails("compute_overlap", "The data set mounted as 'ingest_matching' did not pass its validation")
    room.sources["matching_validation"] = room.leaves / "matching_validation"
