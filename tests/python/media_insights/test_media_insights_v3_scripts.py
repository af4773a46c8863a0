"""The node scripts of v3 media insights rooms: every script compiles, and the
two audience views, which use no package, run on small JSON fixtures."""
import json
import os
import py_compile
from pathlib import Path

import pytest

from node_room import NodeRoom, own

SOURCE_DIR = Path(os.environ.get("TAMRIC_SOURCE_DIR", Path(__file__).resolve().parents[3]))
SCRIPTS = SOURCE_DIR / "tamric" / "templates" / "media_insights" / "v3"
CONFIG = ("lm_dcr_config.json", "lm_dcr_config.json")

NODES = {
    "get_audiences_for_advertiser": ("get_audiences_for_advertiser.py", "run.py",
                                     [own("activated_audiences.json"), own("compute_available_audiences"), CONFIG]),
    "get_audiences_for_publisher": ("get_audiences_for_publisher.py", "view.py",
                                    [own("activated_audiences.json"), CONFIG]),
}


def test_every_script_compiles(tmp_path):
    scripts = sorted(SCRIPTS.glob("*.py"))
    assert len(scripts) == 19
    for script in scripts:
        py_compile.compile(str(script), cfile=str(tmp_path / (script.name + "c")), doraise=True)
        # SQLite files only: no Spark session, no parquet.
        text = script.read_text()
        assert "parquet" not in text and "spark" not in text, script.name


AVAILABLE = {"available_audiences": {
    "retarget": [{"audience_type": "credit_card"}, {"audience_type": "mortgage"}, {"audience_type": "auto"}],
    "exclusion_targeting": [{"audience_type": "mortgage"}, {"audience_type": "credit_card"}],
    "lookalike": [{"audience_type": "credit_card", "reach": 5}],
}}


def default(audience_type, activation_type):
    return {"audience_type": audience_type, "activation_type": activation_type, "is_published": False}


RETARGET_DEFAULTS = [default(t, "retarget") for t in ("credit_card", "mortgage", "auto")]
EXCLUSION_DEFAULTS = [default(t, "exclusion_targeting") for t in ("mortgage", "credit_card")]


def room_with(tmp_path, activation_text):
    room = NodeRoom(tmp_path, SCRIPTS, NODES)
    room.leaf("lm_dcr_config.json", "{}")
    available = room.output("compute_available_audiences")
    available.mkdir(parents=True)
    (available / "available_audiences.json").write_text(json.dumps(AVAILABLE))
    if activation_text is not None:
        room.leaf("activated_audiences.json", activation_text)
    return room


@pytest.mark.parametrize(
    "activation_text, expected",
    [
        # Nothing activated: the defaults in the order of the available audiences.
        (None, {"advertiser_manifest_hash": None, "activated_audiences": RETARGET_DEFAULTS + EXCLUSION_DEFAULTS}),
        ("", {"advertiser_manifest_hash": None, "activated_audiences": RETARGET_DEFAULTS + EXCLUSION_DEFAULTS}),
        ('{"advertiser_manifest_hash": "h", "activated_audiences": ['
         '{"audience_type": "credit_card", "activation_type": "lookalike", "reach": 5, "is_published": true},'
         '{"audience_type": "mortgage", "activation_type": "retarget", "is_published": false},'
         '{"audience_type": "credit_card", "activation_type": "exclusion_targeting", "is_published": true}]}',
         {"advertiser_manifest_hash": "h", "activated_audiences": [
             {"audience_type": "credit_card", "activation_type": "lookalike", "reach": 5, "is_published": True},
             {"audience_type": "mortgage", "activation_type": "retarget", "is_published": False},
             {"audience_type": "credit_card", "activation_type": "exclusion_targeting", "is_published": True},
             RETARGET_DEFAULTS[0], RETARGET_DEFAULTS[2], EXCLUSION_DEFAULTS[0]]}),
        # A type no longer available, and one named twice, remove nothing more
        # and no longer fail the node.
        ('{"activated_audiences": ['
         '{"audience_type": "gone", "activation_type": "retarget", "is_published": true},'
         '{"audience_type": "auto", "activation_type": "retarget", "is_published": true},'
         '{"audience_type": "auto", "activation_type": "retarget", "is_published": false},'
         '{"audience_type": "gone", "activation_type": "exclusion_targeting", "is_published": true}]}',
         {"advertiser_manifest_hash": None, "activated_audiences": [
             {"audience_type": "gone", "activation_type": "retarget", "is_published": True},
             {"audience_type": "auto", "activation_type": "retarget", "is_published": True},
             {"audience_type": "auto", "activation_type": "retarget", "is_published": False},
             {"audience_type": "gone", "activation_type": "exclusion_targeting", "is_published": True},
             RETARGET_DEFAULTS[0], RETARGET_DEFAULTS[1]] + EXCLUSION_DEFAULTS}),
    ],
)
def test_advertiser_view(tmp_path, activation_text, expected):
    room = room_with(tmp_path, activation_text)
    room.run("get_audiences_for_advertiser")
    text = (room.output("get_audiences_for_advertiser") / "activated_audiences.json").read_text()
    assert json.loads(text) == expected
    # json.dumps's default form, no final line break.
    assert text == json.dumps(expected)


def test_advertiser_view_needs_the_activation_type(tmp_path):
    room = room_with(tmp_path, '{"activated_audiences": [{"audience_type": "auto"}]}')
    assert room.run("get_audiences_for_advertiser", check=False).returncode != 0


def test_publisher_view_keeps_the_published_entries(tmp_path):
    room = room_with(tmp_path, None)
    room.run("get_audiences_for_publisher")
    assert room.json("get_audiences_for_publisher", "activated_audiences.json") == {
        "advertiser_manifest_hash": None, "activated_audiences": []}
    entries = [
        {"audience_type": "a", "activation_type": "exclusion_targeting", "is_published": True},
        {"audience_type": "b", "activation_type": "retarget", "is_published": False},
        {"audience_type": "c", "activation_type": "lookalike", "reach": 3},
        {"audience_type": "d", "activation_type": "lookalike", "reach": 3, "is_published": True},
    ]
    room = room_with(tmp_path / "again", json.dumps({"advertiser_manifest_hash": "h", "activated_audiences": entries}))
    room.run("get_audiences_for_publisher")
    assert room.json("get_audiences_for_publisher", "activated_audiences.json") == {
        "advertiser_manifest_hash": "h", "activated_audiences": [entries[0], entries[3]]}
