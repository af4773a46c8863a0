"""The protobuf oracle: our message tables and encodings against the .proto
files under api/, compiled with protoc and read with python3-protobuf.

- the tables and the .proto files declare the same messages, fields, numbers,
  kinds, presence and oneofs;
- python3-protobuf parses our encodings of rich sample messages to the values
  that we encoded, field by field;
- python3-protobuf's encodings of the same values decode with our decoder to
  equal records, which re-encode to our bytes.
"""

import json
import math
import os
import struct
import subprocess

import pytest

import proto_api

SOURCE_DIR = os.environ.get(
    "TAMRIC_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_DIR = os.environ.get(
    "TAMRIC_BUILD_DIR", os.path.join(SOURCE_DIR, "build", "release"))
TOOL = os.path.join(BUILD_DIR, "tools", "proto_oracle")

from google.protobuf import descriptor as _descriptor  # noqa: E402

FD = _descriptor.FieldDescriptor
PROTO_TYPES = {
    FD.TYPE_STRING: "string", FD.TYPE_BYTES: "bytes", FD.TYPE_BOOL: "bool",
    FD.TYPE_UINT32: "uint32", FD.TYPE_UINT64: "uint64", FD.TYPE_INT32: "int32",
    FD.TYPE_INT64: "int64", FD.TYPE_SINT32: "sint32", FD.TYPE_SINT64: "sint64",
    FD.TYPE_FIXED32: "fixed32", FD.TYPE_FIXED64: "fixed64",
    FD.TYPE_SFIXED32: "sfixed32", FD.TYPE_SFIXED64: "sfixed64",
    FD.TYPE_FLOAT: "float", FD.TYPE_DOUBLE: "double", FD.TYPE_ENUM: "enum",
    FD.TYPE_MESSAGE: "message",
}


def run_tool(*args, stdin=None):
    result = subprocess.run([TOOL, *args], input=stdin, capture_output=True, check=True)
    return result.stdout.decode("utf-8")


@pytest.fixture(scope="module")
def classes():
    """Message name -> generated class, for every message of api/**/*.proto."""
    return proto_api.classes()


@pytest.fixture(scope="module")
def tables():
    return {m["name"]: m["fields"] for m in json.loads(run_tool("schema"))}


@pytest.fixture(scope="module")
def samples():
    return json.loads(run_tool("samples"))


def read_varint(data, pos=0):
    shift = result = 0
    while True:
        byte = data[pos]
        result |= (byte & 0x7F) << shift
        pos += 1
        if byte < 0x80:
            return result, pos
        shift += 7


def write_varint(value):
    out = bytearray()
    while value >= 0x80:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    out.append(value)
    return bytes(out)


def body_of(hex_text):
    data = bytes.fromhex(hex_text)
    size, pos = read_varint(data)
    assert pos + size == len(data)
    return data[pos:]


# --- tables against .proto files ---------------------------------------------

def describe_proto_field(fd):
    entry = {"name": fd.name, "number": fd.number}
    oneof = fd.containing_oneof
    if fd.message_type is not None and fd.message_type.GetOptions().map_entry:
        key = fd.message_type.fields_by_name["key"]
        value = fd.message_type.fields_by_name["value"]
        entry.update(label="map", key_type=PROTO_TYPES[key.type], value_type=PROTO_TYPES[value.type])
        if value.message_type is not None:
            entry["value_message"] = value.message_type.name
        return entry
    if oneof is not None and not (len(oneof.fields) == 1 and oneof.name == "_" + fd.name):
        entry.update(label="oneof", oneof=oneof.name)
    elif fd.label == FD.LABEL_REPEATED:
        entry["label"] = "repeated"
    elif fd.has_presence:
        entry["label"] = "optional"
    else:
        entry["label"] = "implicit"
    entry["type"] = PROTO_TYPES[fd.type]
    if fd.message_type is not None:
        entry["message"] = fd.message_type.name
    return entry


def test_tables_and_proto_files_declare_the_same_messages(classes, tables):
    assert sorted(tables) == sorted(classes)
    for name, fields in tables.items():
        ours = {f["number"]: {k: v for k, v in f.items() if k != "case_name"} for f in fields}
        theirs = {fd.number: describe_proto_field(fd) for fd in classes[name].DESCRIPTOR.fields}
        assert ours == theirs, name


def test_oneof_cases_have_case_names(tables):
    for name, fields in tables.items():
        for f in fields:
            if f["label"] == "oneof":
                assert f["case_name"] and f["case_name"][0].isupper(), (name, f)


# --- our encodings read by python3-protobuf ---------------------------------

def scalar_equal(fd, ours, theirs):
    if fd.type == FD.TYPE_BYTES:
        return theirs == bytes.fromhex(ours)
    if fd.type in (FD.TYPE_FLOAT, FD.TYPE_DOUBLE):
        if ours == "nan":
            return math.isnan(theirs)
        if fd.type == FD.TYPE_FLOAT:
            return struct.pack("<f", float(ours)) == struct.pack("<f", theirs)
        return float(ours) == theirs
    return ours == theirs


def compare_message(py, value, where):
    desc = py.DESCRIPTOR
    assert sorted(value) == sorted(
        [o.name for o in desc.oneofs if not o.name.startswith("_")]
        + [f.name for f in desc.fields if f.containing_oneof is None or f.containing_oneof.name.startswith("_")]
    ), where
    for key, ours in value.items():
        if key in desc.oneofs_by_name:
            which = py.WhichOneof(key)
            if ours is None:
                assert which is None, (where, key)
            else:
                assert which == ours["case"], (where, key)
                compare_field(py, desc.fields_by_name[which], ours["value"], where + "." + which, set_case=True)
        else:
            compare_field(py, desc.fields_by_name[key], ours, where + "." + key)


def compare_value(fd, ours, theirs, where):
    if fd.type == FD.TYPE_MESSAGE:
        compare_message(theirs, ours, where)
    else:
        assert scalar_equal(fd, ours, theirs), (where, ours, theirs)


def compare_field(py, fd, ours, where, set_case=False):
    theirs = getattr(py, fd.name)
    if fd.message_type is not None and fd.message_type.GetOptions().map_entry:
        value_fd = fd.message_type.fields_by_name["value"]
        key_fd = fd.message_type.fields_by_name["key"]
        assert len(theirs) == len(ours), where
        for key, value in ours:
            key = bytes.fromhex(key) if key_fd.type == FD.TYPE_BYTES else key
            assert key in theirs, (where, key)
            compare_value(value_fd, value, theirs[key], where + "[" + repr(key) + "]")
    elif fd.label == FD.LABEL_REPEATED:
        assert len(theirs) == len(ours), where
        for i, (a, b) in enumerate(zip(ours, theirs)):
            compare_value(fd, a, b, "%s[%d]" % (where, i))
    elif fd.has_presence and not set_case:
        assert py.HasField(fd.name) == (ours is not None), where
        if ours is not None:
            compare_value(fd, ours, theirs, where)
    else:
        compare_value(fd, ours, theirs, where)


def test_python_protobuf_reads_our_encodings(classes, samples):
    for sample in samples:
        py = classes[sample["message"]]()
        py.ParseFromString(body_of(sample["hex"]))
        compare_message(py, sample["value"], sample["message"] + " (" + sample["what"] + ")")


# --- python3-protobuf encodings read by our decoder -------------------------

def fill_message(py, value):
    desc = py.DESCRIPTOR
    for key, ours in value.items():
        if key in desc.oneofs_by_name:
            if ours is not None:
                fill_field(py, desc.fields_by_name[ours["case"]], ours["value"], set_case=True)
        else:
            fill_field(py, desc.fields_by_name[key], ours)


def python_scalar(fd, ours):
    if fd.type == FD.TYPE_BYTES:
        return bytes.fromhex(ours)
    if fd.type in (FD.TYPE_FLOAT, FD.TYPE_DOUBLE):
        return float(ours)
    return ours


def fill_field(py, fd, ours, set_case=False):
    if ours is None:
        return
    if fd.message_type is not None and fd.message_type.GetOptions().map_entry:
        container = getattr(py, fd.name)
        value_fd = fd.message_type.fields_by_name["value"]
        key_fd = fd.message_type.fields_by_name["key"]
        for key, value in ours:
            key = python_scalar(key_fd, key)
            if value_fd.type == FD.TYPE_MESSAGE:
                fill_message(container[key], value)
            else:
                container[key] = python_scalar(value_fd, value)
    elif fd.label == FD.LABEL_REPEATED:
        container = getattr(py, fd.name)
        for item in ours:
            if fd.type == FD.TYPE_MESSAGE:
                fill_message(container.add(), item)
            else:
                container.append(python_scalar(fd, item))
    elif fd.type == FD.TYPE_MESSAGE:
        sub = getattr(py, fd.name)
        sub.SetInParent()
        fill_message(sub, ours)
    else:
        setattr(py, fd.name, python_scalar(fd, ours))


def test_our_decoder_reads_python_protobuf_encodings(classes, samples):
    lines = []
    for sample in samples:
        py = classes[sample["message"]]()
        fill_message(py, sample["value"])
        body = py.SerializeToString(deterministic=True)
        lines.append(sample["message"] + " " + (write_varint(len(body)) + body).hex())
    answers = run_tool("decode", stdin="\n".join(lines).encode() + b"\n").splitlines()
    assert len(answers) == len(samples)
    for sample, answer in zip(samples, answers):
        decoded = json.loads(answer)
        where = sample["message"] + " (" + sample["what"] + ")"
        assert decoded["ok"], (where, decoded)
        assert decoded["value"] == sample["value"], where
        assert decoded["hex"] == sample["hex"], where


def test_decode_errors_come_back_as_texts():
    answers = run_tool("decode", stdin=b"DataRoom \nDataRoom 03120 1ff\n".replace(b"0 1", b"01")).splitlines()
    assert json.loads(answers[0]) == {"ok": False, "error": "failed to decode Protobuf message: invalid varint"}
    assert json.loads(answers[1]) == {
        "ok": False,
        "error": "failed to decode Protobuf message: DataRoom.name: invalid string value: data is not UTF-8 encoded",
    }
