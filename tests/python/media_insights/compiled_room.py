"""A compiled media room whose Python nodes run on fixtures, wired as the room
wires them: each node's script, mount names and upstream nodes come from the
compiled room itself, and so do the static files it mounts (the package
archive "pv_media_dcr", "lm_dcr_config.json").

Only the leaves, the parameter files and the validated audiences are the
test's own (`leaf`, `table`, `validated_audiences`).
"""
import json

import _tamric_py
import proto_api
from node_room import NodeRoom


def compile_room(tag, request):
    """The compiled room (a DataRoom message) of a creation request of version tag."""
    text = _tamric_py.create_media_insights_dcr_serialized(json.dumps({tag: request}))
    classes = proto_api.classes()
    return proto_api.parse_delimited(classes["DataRoom"], _tamric_py.compile_media_insights_dcr_serialized(text))


class CompiledRoom(NodeRoom):
    def __init__(self, root, data_room, environment=None):
        classes = proto_api.classes()
        elements = [e for e in data_room.initial_configuration.elements
                    if e.WhichOneof("element") == "compute_node" and e.compute_node.WhichOneof("node") == "branch"]
        # The static files live in the driver enclave, as the configuration file does.
        driver = next(e for e in elements if e.id == "lm_dcr_config.json").compute_node.branch.attestation_specification_id
        self.contents, nodes = {}, {}
        for element in elements:
            branch = element.compute_node.branch
            if branch.attestation_specification_id == driver:
                self.contents[element.id] = proto_api.parse_delimited(
                    classes["StaticContentConfiguration"], branch.config).content.content
                continue
            task = proto_api.parse_delimited(classes["ContainerWorkerConfiguration"], branch.config).task
            if list(task.command)[:1] != ["python3"] or not task.mount_points:
                continue
            mounts = [(p.path, p.dependency) for p in task.mount_points]
            nodes[element.id] = (mounts[0][1], mounts[0][0], mounts[1:])
        super().__init__(root, None, nodes, environment)
        for name in ("pv_media_dcr", "lm_dcr_config.json"):
            path = root / "leaves" / ("static_" + name)
            path.write_bytes(self.contents[name])
            self.sources[name] = path

    def script_text(self, script):
        return self.contents[script].decode("utf-8")

    def config(self):
        return json.loads(self.contents["lm_dcr_config.json"])

    def set_config(self, config):
        """Runs later nodes with another configuration file (the room's stays in `contents`)."""
        self.sources["lm_dcr_config.json"].write_text(json.dumps(config, separators=(",", ":")))

    def validated_audiences(self, rows, name="dataset.csv"):
        """The output of "audiences_validation": the validated table, as CSV
        text without a header line (in place of Parquet under "dataset.parquet")."""
        folder = self.root / "leaves" / "audiences_validation"
        folder.mkdir(exist_ok=True)
        (folder / name).write_text("".join(",".join(row) + "\n" for row in rows))
        self.sources["audiences_validation"] = folder

    def forget(self, leaf):
        """Removes a leaf, as when it was never pushed."""
        path = self.sources.pop(leaf, None)
        if path is not None:
            path.unlink()
