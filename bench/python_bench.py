"""End-to-end timings of the data science functions of _tamric_py.

Compiles, commits to and verifies interactive v5 and v16 rooms of 1, 100,
1,000 and 10,000 nodes, built of table leaves with validation sub-graphs (in
v16 the tables share one validation environment) or of raw leaves with SQL
nodes, and times json.loads of the same input text in the same run, so the
ratios say how much a call costs beyond reading its JSON in Python. A
one-node commit is timed against each room's context: its cost should follow
the commit (and its output), not the room. The commit for the room's analyst
rewrites that user's grants on every SQL node, so its output grows with the
room; the commit for a new user does not.

Usage: PYTHONPATH=build/release/python python3 bench/python_bench.py
"""

import hashlib
import json
import time

import _tamric_py as tamric

ROOM_ID = "00112233"
SIZES = (1, 100, 1000, 10000)
# The members a version's configuration has beyond those of v4.
VERSION_FLAGS = {
    "v5": {"enableAllowEmptyFilesInValidation": False},
    "v16": {"enableAllowEmptyFilesInValidation": False, "enableAirlock": False, "enableForceSparkValidation": False},
}


def table_leaf(node_id):
    return {"id": node_id, "name": node_id.upper(), "kind": {"leaf": {"isRequired": True, "kind": {"table": {
        "columns": [
            {"name": "email", "dataFormat": {"isNullable": False, "dataType": "string"},
             "validation": {"name": "email", "formatType": "EMAIL", "allowNull": False}},
            {"name": "amount", "dataFormat": {"isNullable": True, "dataType": "float"},
             "validation": {"formatType": "FLOAT", "allowNull": True}},
        ],
        "validationNode": {"staticContentSpecificationId": "static", "pythonSpecificationId": "python",
                           "validation": {"allowEmpty": False}, "dropInvalidRows": False}}}}}}


def raw_leaf(node_id):
    return {"id": node_id, "name": node_id.upper(), "kind": {"leaf": {"isRequired": True, "kind": {"raw": {}}}}}


def sql_node(node_id, table):
    return {"id": node_id, "name": node_id.upper(), "kind": {"computation": {"kind": {"sql": {
        "specificationId": "sql", "statement": f"SELECT COUNT(*) FROM {table}",
        "privacyFilter": {"minimumRowsCount": 5},
        "dependencies": [{"tableName": table, "nodeId": table}]}}}}}


def room_text(node_count, leaf=table_leaf, version="v5"):
    """An interactive room of leaves, each but the last followed by a SQL node over it."""
    nodes, owned, analysed = [], [], []
    for i in range(node_count):
        if i % 2 == 0:
            nodes.append(leaf(f"t{i}"))
            owned.append({"dataOwner": {"nodeId": f"t{i}"}})
        else:
            nodes.append(sql_node(f"q{i}", f"t{i - 1}"))
            analysed.append({"analyst": {"nodeId": f"q{i}"}})
    configuration = {
        "id": "bench", "title": "Bench", "description": f"{node_count} nodes",
        "participants": [{"user": "owner@example.com", "permissions": owned},
                         {"user": "analyst@example.com", "permissions": analysed + [{"manager": {}}]}],
        "nodes": nodes, "enableDevelopment": True, "enclaveRootCertificatePem": "pem",
        "enclaveSpecifications": [
            {"id": "static", "attestationProtoBase64": "AA==", "workerProtocol": 1},
            {"id": "python", "attestationProtoBase64": "AA==", "workerProtocol": 2},
            {"id": "sql", "attestationProtoBase64": "AA==", "workerProtocol": 3}],
        "dcrSecretIdBase64": "c2VjcmV0", "enableServersideWasmValidation": True, "enableTestDatasets": False,
        "enablePostWorker": False, "enableSqliteWorker": False, "enableSafePythonWorkerStacktrace": True,
        **VERSION_FLAGS[version]}
    return json.dumps({version: {"interactive": {"initialConfiguration": configuration, "commits": [],
                                                 "enableAutomergeFeature": True}}})


def commit_text(analyst="analyst@example.com", version="v5"):
    """One SQL node for one analyst. The room's analyst already holds a grant
    on every other SQL node, and the commit rewrites that user's whole
    permission list, so its output grows with the room; a user new to the
    room gets a list of one node."""
    pin = hashlib.sha256(bytes.fromhex(ROOM_ID)).hexdigest()
    return json.dumps({version: {"id": "c1", "name": "extra", "enclaveDataRoomId": ROOM_ID, "historyPin": pin,
                                 "kind": {"addComputation": {"node": sql_node("extra", "t0"),
                                                             "analysts": [analyst],
                                                             "enclaveSpecifications": []}}}})


def batch_size(call):
    """Calls per timed batch: about 20 ms of work, at least one call."""
    call()
    start = time.perf_counter()
    call()
    return max(1, int(0.02 / max(time.perf_counter() - start, 1e-7)))


def best_times(call, baseline, budget=1.0):
    """The best time of one call of each, over alternating batches within about
    `budget` seconds, so that both see the same load of the machine."""
    number, base_number = batch_size(call), batch_size(baseline)
    best, base_best = float("inf"), float("inf")
    deadline = time.perf_counter() + budget
    while True:
        start = time.perf_counter()
        for _ in range(number):
            call()
        middle = time.perf_counter()
        for _ in range(base_number):
            baseline()
        end = time.perf_counter()
        best = min(best, (middle - start) / number)
        base_best = min(base_best, (end - middle) / base_number)
        if end > deadline:
            return best, base_best


def micros(seconds):
    return f"{seconds * 1e6:10.1f} us"


def main():
    print(f"{'nodes':>6} {'operation':<28} {'call':>13} {'json.loads':>13} {'ratio':>8}")
    for version, (leaf_name, leaf), size in ((version, kind, size) for version in VERSION_FLAGS
                                             for kind in (("table", table_leaf), ("raw", raw_leaf))
                                             for size in SIZES):
        commit = commit_text(version=version)
        new_user_commit = commit_text("newcomer@example.com", version)
        room = room_text(size, leaf, version)
        out = tamric.compile_data_science_data_room(room)
        context = out.commit_context
        committed = tamric.compile_data_science_commit(commit, context)
        rows = [
            ("compile room", lambda: tamric.compile_data_science_data_room(room), room),
            ("compile commit", lambda: tamric.compile_data_science_commit(commit, context), commit),
            ("compile commit (new user)", lambda: tamric.compile_data_science_commit(new_user_commit, context),
             new_user_commit),
            ("verify room", lambda: tamric.verify_data_room(out.data_room, out.commits, out.high_level),
             out.high_level),
            ("verify commit",
             lambda: tamric.verify_configuration_commit(committed.commit, committed.high_level, context),
             committed.high_level),
        ]
        for name, call, text in rows:
            operation, loads = best_times(call, lambda: json.loads(text))
            print(f"{size:>6} {name:<28} {micros(operation)} {micros(loads)} {operation / loads:8.2f}")
        print(f"{'':>6} ({version}, {leaf_name} leaves: room JSON {len(room)} bytes, "
              f"data room {len(out.data_room)} bytes)")


if __name__ == "__main__":
    main()
