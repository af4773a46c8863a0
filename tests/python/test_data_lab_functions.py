"""The data lab functions of _tamric_py that create a document, work on a
stored one or name its nodes: registration, argument kinds, prefixes and
reader errors in their display form."""

import json

import pytest

import _tamric_py as m
from memory_growth import assert_no_growth

N = m.DataLabNode

SIGNATURES = {
    "compile_data_lab_serialized": "(input)",
    "get_data_lab_node_id": "(input, flags)",
    "create_data_lab_serialized": "(input)",
    "get_data_lab_features_serialized": "(input)",
    "update_data_lab_enclave_specifications_serialized": "(data_lab, driver_spec, python_spec, root_certificate_pem)",
    "get_lookalike_media_node_names_from_data_lab_data_type": "(input)",
}

UNKNOWN = "Encountered an unknown compute version that is not known to this version of the compiler"
DRIVER = {"id": "D", "attestationProtoBase64": "QQ==", "workerProtocol": 7}
PYTHON = {"id": "P", "attestationProtoBase64": "Qg==", "workerProtocol": 8}


def _payload(**changes):
    p = {"id": "a", "name": "b", "publisherEmail": "c", "numEmbeddings": 0, "matchingIdFormat": "STRING",
         "authenticationRootCertificatePem": "e",
         "driverEnclaveSpecification": {"id": "d", "attestationProtoBase64": "", "workerProtocol": 0},
         "pythonEnclaveSpecification": {"id": "p", "attestationProtoBase64": "", "workerProtocol": 0}}
    p.update(changes)
    return p


def _document(compute, features=("A",)):
    return json.dumps({"v0": {"features": list(features), "provides": {"optional": [], "required": []},
                              "compute": compute}})


def _os_error(call):
    with pytest.raises(OSError) as info:
        call()
    assert type(info.value) is OSError
    return str(info.value)


def test_registered_with_their_signatures():
    for name, signature in SIGNATURES.items():
        f = getattr(m, name)
        assert name in m.__all__
        assert f.__self__ is m
        assert f.__text_signature__ == signature
        assert f.__doc__ is None


@pytest.mark.parametrize("node, with_flag, without_flag", [
    (N.Users, "matching", "dataset_users"),
    (N.Segments, "segments", "dataset_segments"),
    (N.Demographics, "demographics", "dataset_demographics"),
    (N.Embeddings, "embeddings", "dataset_embeddings"),
    (N.Statistics, "publisher_data_statistics", "publisher_data_statistics"),
])
def test_data_lab_node_ids(node, with_flag, without_flag):
    assert m.get_data_lab_node_id(node, ["MDCR_DATA_NODE_NAMES"]) == with_flag
    assert m.get_data_lab_node_id(node, ("X", "MDCR_DATA_NODE_NAMES", "Y")) == with_flag
    assert m.get_data_lab_node_id(flags=["MDCR_DATA_NODE_NAMES"], input=node) == with_flag
    for flags in ([], ["mdcr_data_node_names"], [" MDCR_DATA_NODE_NAMES"], ["MDCR_DATA_NODE_NAMES "], ["X"]):
        assert m.get_data_lab_node_id(node, flags) == without_flag


def test_data_lab_node_id_argument_errors():
    with pytest.raises(TypeError) as info:
        m.get_data_lab_node_id(N.Users, "MDCR_DATA_NODE_NAMES")
    assert "flags" in str(info.value)
    with pytest.raises(TypeError) as info:
        m.get_data_lab_node_id(1, [])
    assert "input" in str(info.value)
    with pytest.raises(TypeError):
        m.get_data_lab_node_id(N.Users, [b"MDCR_DATA_NODE_NAMES"])
    with pytest.raises(TypeError):
        m.get_data_lab_node_id(N.Users)


@pytest.mark.parametrize("data_type, node", [
    ("MATCHING_DATA", "matching"),
    ("SEGMENTS_DATA", "segments"),
    ("DEMOGRAPHICS_DATA", "demographics"),
    ("EMBEDDINGS_DATA", "embeddings"),
    ("segments_data", "Unknown"),
    ("USERS", "Unknown"),
    ("", "Unknown"),
    ("SEGMENTS_DATA ", "Unknown"),
])
def test_lookalike_node_names_from_data_types(data_type, node):
    assert m.get_lookalike_media_node_names_from_data_lab_data_type(data_type) == node


def test_features_are_reported_as_stored_whatever_the_compute():
    for compute in ({"v4": _payload()}, None, {"v16": _payload()}, {"v3": {}}, "v3"):
        assert m.get_data_lab_features_serialized(_document(compute, ["A", "A", "B"])) == ["A", "A", "B"]
    assert m.get_data_lab_features_serialized(input=_document(None, [])) == []


@pytest.mark.parametrize("text, message", [
    ("", "EOF while parsing a value at line 1 column 0"),
    ("not json", "expected value at line 1 column 1"),
    ('"v0"', "invalid type: unit variant, expected newtype variant"),
    ('{"v1":{}}', "unknown variant `v1`, expected `v0` at line 1 column 5"),
    ('{"v0":{"features":[],"provides":{"optional":[],"required":[]}}}',
     "missing field `compute` at line 1 column 62"),
    ('{"v0":{"features":[],\n"features":[]}}', "duplicate field `features` at line 2 column 10"),
])
def test_document_reader_errors_in_display_form(text, message):
    assert _os_error(lambda: m.get_data_lab_features_serialized(text)) == "Failed to get features for DataLab: " + message
    assert _os_error(lambda: m.update_data_lab_enclave_specifications_serialized(
        text, "{", "{", "")) == "Failed to update DataLab: " + message


def test_update_replaces_specifications_and_root_and_keeps_the_version():
    document = _document({"v3": _payload(extra=[1])})
    out = m.update_data_lab_enclave_specifications_serialized(document, json.dumps(DRIVER), json.dumps(PYTHON), "")
    assert type(out) is str
    assert ": " not in out and "\n" not in out
    compute = json.loads(out)["v0"]["compute"]
    assert list(compute) == ["v3"]
    assert compute["v3"] == _payload(matchingIdHashingAlgorithm=None, authenticationRootCertificatePem="",
                                     driverEnclaveSpecification=DRIVER, pythonEnclaveSpecification=PYTHON)
    # Keyword call; the certificate text is kept byte for byte.
    pem = "-----BEGIN CERTIFICATE-----\nÄ\n-----END CERTIFICATE-----\n"
    again = m.update_data_lab_enclave_specifications_serialized(
        root_certificate_pem=pem, python_spec=json.dumps(PYTHON), driver_spec=json.dumps(DRIVER), data_lab=out)
    assert json.loads(again)["v0"]["compute"]["v3"]["authenticationRootCertificatePem"] == pem


def test_update_failures_in_their_order():
    unknown = _document(None)
    spec = json.dumps(DRIVER)
    prefix = "Failed to update DataLab: "
    update = m.update_data_lab_enclave_specifications_serialized
    assert _os_error(lambda: update(unknown, spec, spec, "p")) == prefix + UNKNOWN
    assert _os_error(lambda: update(_document({"v2": {}}), spec, spec, "p")) == prefix + UNKNOWN
    # The specifications are read before the compute is looked at.
    assert _os_error(lambda: update(unknown, "[]", spec, "p")) == (
        prefix + "invalid length 0, expected struct EnclaveSpecification with 3 elements at line 1 column 2")
    assert _os_error(lambda: update(unknown, spec, spec + " x", "p")) == (
        prefix + "trailing characters at line 1 column 68")
    with pytest.raises(TypeError) as info:
        update(unknown, spec, spec, None)
    assert "root_certificate_pem" in str(info.value)


def test_no_leaks_over_many_calls():
    big = ["F" * 4096] * 4
    document = _document({"v5": _payload(name="n" * 8192)}, big)
    spec = json.dumps(DRIVER)
    request = json.dumps({"v15": dict(_payload(name="n" * 8192), hasSegments=True, hasDemographics=False,
                                      hasEmbeddings=True)})

    def run(rounds):
        for _ in range(rounds):
            m.get_data_lab_features_serialized(document)
            m.update_data_lab_enclave_specifications_serialized(document, spec, spec, "p" * 1024)
            m.get_data_lab_node_id(N.Embeddings, big)
            m.create_data_lab_serialized(request)
            m.get_lookalike_media_node_names_from_data_lab_data_type("DEMOGRAPHICS_DATA")
            for call in (lambda: m.get_data_lab_features_serialized(document + "x"),
                         lambda: m.update_data_lab_enclave_specifications_serialized(_document(None), spec, spec, ""),
                         lambda: m.create_data_lab_serialized(request[:-2])):
                try:
                    call()
                except OSError:
                    pass

    assert_no_growth(run, warm_up=100, rounds=5_000, rss_limit=24 * 1024 * 1024)


# --- creation ---------------------------------------------------------------------------

TABLE_F = [
    "USE_ANNOTATED_PARQUET_VALIDATION", "VALIDATION_FILE_TYPE_DETECTION", "FIXED_MULTIPLE_MATCHING_ID_BUG",
    "FIXED_VALIDATION_DROP_DUPLICATES_BUG", "FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS", "COMPUTE_STATISTICS",
    "VALIDATE_MATCHING", "OPTIONAL_SEGMENTS_DATASET", "FIXED_DEMOGRAPHICS_NA_BUG", "FIXED_SEGMENTS_DIST_DEDUPE_BUG",
    "MDCR_DATA_NODE_NAMES", "VALIDATE_SEGMENTS", "VALIDATE_DEMOGRAPHICS", "VALIDATE_EMBEDDINGS",
    "FORCE_SPARK_VALIDATION", "DROP_INVALID_ROWS",
]
SWITCHES = ("hasSegments", "hasDemographics", "hasEmbeddings", "forceSparkValidation", "dropInvalidRows")


def _request(version, switch=True, **changes):
    r = dict(_payload(), **{name: switch for name in SWITCHES})
    r.update(changes)
    return json.dumps({f"v{version}": r})


def test_creation_of_every_version_reads_back_and_reports_features_in_table_order():
    counts = [5, 5, 6, 6, 7, 8, 9, 11, 12, 13, 13, 13, 13, 14, 15, 16]
    for version, count in enumerate(counts):
        text = m.create_data_lab_serialized(_request(version, matchingIdHashingAlgorithm="SHA256_HEX"))
        assert type(text) is str
        document = json.loads(text)
        assert list(document) == ["v0"]
        assert list(document["v0"]["compute"]) == [f"v{version}"]
        assert document["v0"]["compute"][f"v{version}"] == _payload(matchingIdHashingAlgorithm="SHA256_HEX")
        features = m.get_data_lab_features_serialized(text)
        assert features == document["v0"]["features"]
        assert len(features) == count
        assert features == [name for name in TABLE_F if name in features]
        # The created document is one the other functions take.
        updated = m.update_data_lab_enclave_specifications_serialized(text, json.dumps(DRIVER), json.dumps(PYTHON), "")
        assert json.loads(updated)["v0"]["features"] == features
    assert m.get_data_lab_features_serialized(m.create_data_lab_serialized(_request(15))) == TABLE_F


def test_creation_with_every_switch_off_and_defaults():
    out = json.loads(m.create_data_lab_serialized(input=_request(15, switch=False)))["v0"]
    assert out["features"] == TABLE_F[:11]
    assert [f["name"] for f in out["provides"]["optional"]] == [
        "MATCHING_DATA", "MATCHING_DATA_USER_ID_FORMAT", "MATCHING_DATA_USER_ID_HASHING_ALGORITHM"]
    assert out["provides"]["optional"][2]["details"] == {"type": "PROPERTY", "value": "UNHASHED"}
    assert out["provides"]["required"] == [{"name": "MULTIPLE_MATCHING_ID", "details": {"type": "SUPPORTED"}}]
    # "dropInvalidRows" left out means true; "forceSparkValidation" false.
    request = json.loads(_request(7, switch=False))
    del request["v7"]["dropInvalidRows"], request["v7"]["forceSparkValidation"]
    out = json.loads(m.create_data_lab_serialized(json.dumps(request)))["v0"]
    assert out["features"][-1] == "DROP_INVALID_ROWS" and "FORCE_SPARK_VALIDATION" not in out["features"]
    assert out["provides"]["required"][-1] == {"name": "DROP_INVALID_ROWS", "details": {"type": "SUPPORTED"}}


@pytest.mark.parametrize("text, message", [
    ("", "EOF while parsing a value at line 1 column 0"),
    ('"v3"', "invalid type: unit variant, expected newtype variant"),
    ('{"v16":{}}', "unknown variant `v16`, expected one of `v0`, `v1`, `v2`, `v3`, `v4`, `v5`, `v6`, `v7`, "
                   "`v8`, `v9`, `v10`, `v11`, `v12`, `v13`, `v14`, `v15` at line 1 column 6"),
    ('{"v2":{"id":"a",\n"name":"b"}}', "missing field `publisherEmail` at line 2 column 11"),
    ('{"v2":{"id":"a","id":}}', "duplicate field `id` at line 1 column 20"),
    ('{"v0":"x"}', 'invalid type: string "x", expected struct CreateDataLabComputeV0 at line 1 column 9'),
    ('{"v6":[]}', "invalid length 0, expected struct CreateDataLabComputeV6 with 13 elements at line 1 column 8"),
])
def test_creation_errors(text, message):
    assert _os_error(lambda: m.create_data_lab_serialized(text)) == "Failed to create DataLab: " + message
    with pytest.raises(TypeError):
        m.create_data_lab_serialized(b"{}")
