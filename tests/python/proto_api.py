"""The published .proto files under api/, compiled once per test process with
protoc for the tests that read our bytes with python3-protobuf."""

import base64
import functools
import glob
import importlib
import os
import subprocess
import sys
import tempfile

SOURCE_DIR = os.environ.get(
    "TAMRIC_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD_DIR = os.environ.get(
    "TAMRIC_BUILD_DIR", os.path.join(SOURCE_DIR, "build", "release"))
API_DIR = os.path.join(SOURCE_DIR, "api")


@functools.lru_cache(maxsize=None)
def modules():
    """Module name ("data_room.data_room_pb2") -> generated module, for every
    .proto file of api/."""
    protos = sorted(glob.glob(os.path.join(API_DIR, "**", "*.proto"), recursive=True))
    assert protos, "no .proto files under api/"
    # Test files run as concurrent processes: each generates into a folder of
    # its own, which goes once the modules are loaded.
    os.makedirs(BUILD_DIR, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="proto_api-", dir=BUILD_DIR) as out:
        subprocess.run(["protoc", "-I", API_DIR, "--python_out=" + out, *protos], check=True)
        sys.path.insert(0, out)
        try:
            names = [os.path.relpath(p, API_DIR)[:-len(".proto")].replace(os.sep, ".") + "_pb2" for p in protos]
            return {name: importlib.import_module(name) for name in names}
        finally:
            sys.path.remove(out)
            importlib.invalidate_caches()


@functools.lru_cache(maxsize=None)
def classes():
    """Message name -> generated class, for every message of api/."""
    found = {}
    for module in modules().values():
        for name in module.DESCRIPTOR.message_types_by_name:
            assert name not in found, "message name used twice: " + name
            found[name] = getattr(module, name)
    return found


def strip_length(data):
    """The message of a length-delimited encoding; the prefix must cover it
    exactly."""
    length, shift, i = 0, 0, 0
    while True:
        byte = data[i]
        length |= (byte & 0x7F) << shift
        shift += 7
        i += 1
        if byte < 0x80:
            break
    assert len(data) - i == length, "length prefix does not cover the message"
    return data[i:]


def parse_delimited(cls, data):
    """Parses a length-delimited encoding; ours is the canonical one, so
    python3-protobuf re-encodes it byte for byte."""
    body = strip_length(data)
    message = cls()
    message.ParseFromString(body)
    assert message.SerializeToString(deterministic=True) == body
    return message


def delimited(message):
    """The length-delimited encoding of a python3-protobuf message, as the
    module takes identities and driver answers."""
    body = message.SerializeToString(deterministic=True)
    length, prefix = len(body), bytearray()
    while True:
        byte = length & 0x7F
        length >>= 7
        prefix.append(byte | (0x80 if length else 0))
        if not length:
            return bytes(prefix) + body


def attestations():
    """A driver and a python attestation specification as media rooms hold
    them: one of each kind, with bytes in every field a test reads back."""
    spec = classes()["AttestationSpecification"]
    driver = spec()
    driver.intel_dcap.mrenclave = bytes(range(32))
    driver.intel_dcap.accept_debug = True
    python = spec()
    python.aws_nitro.pcr0 = b"\x01\x02"
    python.aws_nitro.nitro_root_ca_der = b"root"
    return driver, python


def enclave_specifications():
    """The "driverEnclaveSpecification" and "pythonEnclaveSpecification" JSON
    values of a media room around attestations(): ids "driver:1" and
    "python:2", worker protocols 1 and 3."""
    driver, python = attestations()
    return ({"id": "driver:1", "workerProtocol": 1,
             "attestationProtoBase64": base64.b64encode(delimited(driver)).decode()},
            {"id": "python:2", "workerProtocol": 3,
             "attestationProtoBase64": base64.b64encode(delimited(python)).decode()})


def retrieved_room_answer(data_room, high_level):
    """The driver's length-delimited answer to retrieveDataRoom: the room
    message and its stored JSON text."""
    response = classes()["GcgResponse"]()
    response.retrieve_data_room_response.data_room.CopyFrom(data_room)
    response.retrieve_data_room_response.high_level_representation = high_level.encode()
    return delimited(response)
