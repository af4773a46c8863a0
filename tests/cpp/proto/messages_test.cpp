// Compute nodes, permissions, authentication methods, commits and
// attestation specifications: their bytes and their decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "proto/configuration_commit.h"
#include "proto/data_room.h"
#include "proto_test_util.h"

namespace tamric::proto {
namespace proto_messages_test {
namespace {

// Pins the exact bytes of compute nodes, permissions, authentication methods, commits and
// attestation specifications, and how decoding merges, replaces or drops fields. element_of and
// node_with wrap a single case in an otherwise default message, so the expected hex shows little
// else. body_hex and decode work on bare bodies, while encode_length_delimited, reencode and
// decode_error_text deal with input that starts with its length. Tables using reencode compare the
// bytes written after decoding, so their expected column is the encoder's normal form, not a copy
// of the input.
ConfigurationElement element_of(ConfigurationElement::Element e) {
  ConfigurationElement el;
  el.element = std::move(e);
  return el;
}

// --- compute nodes ---------------------------------------------------------

ComputeNode node_with(ComputeNode::Node kind) {
  // Name and rate limit stay at their defaults and write nothing, leaving the node case as the
  // whole body.
  ComputeNode n;
  n.node = std::move(kind);
  return n;
}

TEST(ComputeNode, EmptyNodeHasAnEmptyBody) {
  EXPECT_EQ(body_hex(ComputeNode{}), "");
  // The empty node writes nothing itself, but as the element's chosen case it still needs its key
  // and a zero length.
  EXPECT_EQ(body_hex(element_of(ComputeNode{})), "12 00");
}

TEST(ComputeNode, CaseBodies) {
  struct Row {
    ComputeNode::Node kind;
    const char* hex;
  };
  ComputeNodeBranch with_protocol;
  // Present with a default version: the branch must write 22 00, unlike a branch without a
  // protocol.
  with_protocol.protocol.emplace();
  ComputeNodeBranch deps;
  // The empty second dependency has to survive as 12 00, or the list would come back shorter.
  deps.dependencies = {"a", ""};
  ComputeNodeBranch zip;
  zip.output_format = ComputeNodeFormat::Zip;
  ComputeNodeBranch full;
  // The explicit length keeps the zero byte at the end; a plain C string would stop before it.
  full.config = std::string("\x02\x12\x00", 3);
  full.dependencies = {"x"};
  full.output_format = ComputeNodeFormat::Zip;
  full.protocol.emplace().version = 300;
  full.attestation_specification_id = "s";
  ComputeNodeBranch negative;
  negative.output_format = static_cast<ComputeNodeFormat>(-1);
  // In the full row 12 is 18 bytes: 5 for the config, 3 for the dependency, 2 for the format, 5
  // for the protocol (300 is ac 02) and 3 for the id. In the last row 2^40 takes five bytes of 80
  // for 35 zero bits, then 20 for bit 5 of the sixth group.
  std::vector<Row> rows = {
      {ComputeNodeLeaf{false}, "12 00"},
      {ComputeNodeLeaf{true}, "12 02 08 01"},
      {ComputeNodeParameter{false}, "22 00"},
      {ComputeNodeParameter{true}, "22 02 08 01"},
      {ComputeNodeBranch{}, "1a 00"},
      {with_protocol, "1a 02 22 00"},
      {deps, "1a 05 12 01 61 12 00"},
      {zip, "1a 02 18 01"},
      {full, "1a 12 0a 03 02 12 00 12 01 78 18 01 22 03 08 ac 02 2a 01 73"},
      {negative, "1a 0b 18 ff ff ff ff ff ff ff ff ff 01"},
      {ComputeNodeAirlock{}, "32 00"},
      {ComputeNodeAirlock{1ULL << 40, "d"}, "32 0a 08 80 80 80 80 80 20 12 01 64"},
  };
  for (const auto& row : rows) {
    ComputeNode n = node_with(row.kind);
    EXPECT_EQ(body_hex(n), row.hex);
    auto back = decode<ComputeNode>(unhex(row.hex));
    ASSERT_TRUE(back.has_value()) << row.hex << ": " << back.error().text();
    // Together with the byte check, the comparison proves both directions: an error made alike by
    // writer and reader would still fail against the hex.
    EXPECT_EQ(*back, n) << row.hex;
  }
}

TEST(ComputeNode, AirlockWithRateLimitWritesFieldSixBeforeFive) {
  ComputeNode n;
  n.node_name = "n";
  n.node = ComputeNodeAirlock{5, ""};
  n.rate_limiting.emplace().method = WindowRateLimitingConfig{60, 3};
  // The node oneof is written as one unit ahead of the rate limit, so key 32 (field 6) precedes 2a
  // (field 5). Sorting strictly by field number would change the bytes.
  EXPECT_EQ(body_hex(n), "0a 01 6e 32 02 08 05 2a 06 0a 04 08 3c 10 03");
  // 3 bytes for the name, 4 for the airlock and 8 for the rate limit make 15; the body's own
  // length prefix is not counted.
  EXPECT_EQ(encoded_size(n), 15u);
}

TEST(ComputeNode, RateLimitWithoutMethod) {
  ComputeNode n;
  n.rate_limiting.emplace();
  EXPECT_EQ(body_hex(n), "2a 00");
  auto back = decode<ComputeNode>(unhex("2a 00"));
  ASSERT_TRUE(back.has_value());
  ASSERT_TRUE(back->rate_limiting.has_value());
  // A rate limit can be present without a method, so readers must check the two separately.
  EXPECT_FALSE(back->rate_limiting->method.has_value());
}

TEST(ComputeNode, DecodeMerges) {
  struct Row {
    const char* what;
    const char* input;  // body
    const char* expected;
  };
  // Narrowing rows: 81 80 80 80 10 is 2^32 + 1, whose low 32 bits are 1. For the window, 80 80 80
  // 80 10 is 2^32 and leaves 0, which is then not written, so the config shrinks to 0a 00. In the
  // protocol row the second, empty occurrence does not reset the version 5.
  std::vector<Row> rows = {
      {"a leaf then a branch leaves the branch", "12 02 08 01 1a 02 12 00", "1a 02 12 00"},
      {"the same case merges: lists append, texts keep the last", "1a 05 12 01 61 2a 00 1a 06 12 01 62 2a 01 63",
       "1a 09 12 01 61 12 01 62 2a 01 63"},
      {"an unnamed output format is kept", "1a 02 18 07", "1a 02 18 07"},
      {"an output format keeps the low 32 bits", "1a 06 18 81 80 80 80 10", "1a 02 18 01"},
      {"a bool is true for any non-zero varint", "12 03 08 80 01", "12 02 08 01"},
      {"protocol merges into the present one", "1a 06 22 02 08 05 22 00", "1a 04 22 02 08 05"},
      {"airlock quota keeps all 64 bits", "32 0b 08 ff ff ff ff ff ff ff ff ff 01",
       "32 0b 08 ff ff ff ff ff ff ff ff ff 01"},
      {"a window keeps the low 32 bits", "2a 08 0a 06 08 80 80 80 80 10", "2a 02 0a 00"},
  };
  for (const auto& row : rows) {
    auto back = decode<ComputeNode>(unhex(row.input));
    ASSERT_TRUE(back.has_value()) << row.what << ": " << back.error().text();
    EXPECT_EQ(body_hex(*back), row.expected) << row.what;
  }
}

// --- permissions and authentication methods --------------------------------

TEST(Permission, EveryCaseUnderItsKey) {
  // The keys rise by 8 from 0a to 72, fields 1 to 14. The bodies are empty, so the key is all that
  // separates one permission from another.
  const std::vector<std::pair<Permission::Kind, const char*>> rows = {
      {ExecuteComputePermission{}, "0a 00"},
      {LeafCrudPermission{}, "12 00"},
      {RetrieveDataRoomPermission{}, "1a 00"},
      {RetrieveAuditLogPermission{}, "22 00"},
      {RetrieveDataRoomStatusPermission{}, "2a 00"},
      {UpdateDataRoomStatusPermission{}, "32 00"},
      {RetrievePublishedDatasetsPermission{}, "3a 00"},
      {DryRunPermission{}, "42 00"},
      {GenerateMergeSignaturePermission{}, "4a 00"},
      {ExecuteDevelopmentComputePermission{}, "52 00"},
      {MergeConfigurationCommitPermission{}, "5a 00"},
      {RetrieveComputeResultPermission{}, "62 00"},
      {CasAuxiliaryStatePermission{}, "6a 00"},
      {ReadAuxiliaryStatePermission{}, "72 00"},
  };
  for (const auto& [kind, hex] : rows) {
    Permission p{kind};
    EXPECT_EQ(body_hex(p), hex);
    auto back = decode<Permission>(unhex(hex));
    ASSERT_TRUE(back.has_value());
    // Checks the variant index, so two alternatives swapped in the schema would be noticed.
    EXPECT_EQ(back->permission->index(), kind.index()) << hex;
  }
}

TEST(Permission, Constructors) {
  // From the outside in: 05 is the length, 0a 03 the case, and 0a 01 78 the name "x" within it.
  EXPECT_EQ(spaced_hex(encode_length_delimited(Permission::execute_compute("x"))), "05 0a 03 0a 01 78");
  EXPECT_EQ(Permission::execute_compute("n"), Permission{ExecuteComputePermission{"n"}});
  EXPECT_EQ(Permission::leaf_crud("n"), Permission{LeafCrudPermission{"n"}});
  EXPECT_EQ(Permission::retrieve_compute_result("n"), Permission{RetrieveComputeResultPermission{"n"}});
  // The empty name is left out, but the case remains as 12 00.
  EXPECT_EQ(body_hex(Permission::leaf_crud("")), "12 00");
  EXPECT_EQ(body_hex(Permission::retrieve_compute_result("n")), "62 03 0a 01 6e");
  // The same name under different cases must not compare equal.
  EXPECT_NE(Permission::execute_compute("n"), Permission::retrieve_compute_result("n"));
}

TEST(UserPermission, Items) {
  EXPECT_EQ(body_hex(UserPermission{}), "");
  EXPECT_EQ(body_hex(element_of(UserPermission{})), "22 00");
  UserPermission u;
  u.email = "e";
  // Mixes a filled case, an empty case, a permission with no case, and a case with an empty name,
  // to show that they stay distinct.
  u.permissions = {Permission::execute_compute("x"), Permission{RetrieveDataRoomPermission{}}, Permission{},
                   Permission::execute_compute("")};
  u.authentication_method_id = "m";
  // The permission without a case becomes 12 00, while the one with an empty name becomes 12 02 0a
  // 00. Dropping the former would move the later items.
  EXPECT_EQ(body_hex(u), "0a 01 65 12 05 0a 03 0a 01 78 12 02 1a 00 12 00 12 02 0a 00 1a 01 6d");
  std::string bytes = encode_length_delimited(u);
  auto back = decode_length_delimited<UserPermission>(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, u);
  EXPECT_FALSE(back->permissions[2].permission.has_value());
}

TEST(Permission, DecodeMerges) {
  // Both occurrences are the same case, so they merge; the name is a single text, and the last one
  // wins.
  EXPECT_EQ(reencode<Permission>("0a 0a 03 0a 01 61 0a 03 0a 01 62"), "0a 03 0a 01 62");
  // A different case discards the earlier one together with its name.
  EXPECT_EQ(reencode<Permission>("07 0a 03 0a 01 61 1a 00"), "1a 00");
  // The empty cases skip whatever they carry.
  EXPECT_EQ(reencode<Permission>("05 1a 03 0a 01 61"), "1a 00");
}

TEST(AuthenticationMethod, Policies) {
  AuthenticationMethod m;
  // Emplacing is enough: a policy that is present with default content is written as 1a 00.
  m.dcr_secret.emplace();
  EXPECT_EQ(body_hex(m), "1a 00");
  m.personal_pki = PkiPolicy{"-----BEGIN"};
  // A zero byte and ff, with an explicit length, show that the field carries raw bytes rather than
  // text.
  m.pv_pki = PkiPolicy{std::string("\x00\xff", 2)};
  m.dcr_secret = DcrSecretPolicy{"s"};
  EXPECT_EQ(body_hex(m), "0a 0c 0a 0a 2d 2d 2d 2d 2d 42 45 47 49 4e 12 04 0a 02 00 ff 1a 03 0a 01 73");
  auto back = decode_length_delimited<AuthenticationMethod>(encode_length_delimited(m));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, m);
  AuthenticationMethod only_second;
  only_second.pv_pki.emplace();
  // Presence alone makes the two unequal, though the policy inside is empty.
  EXPECT_NE(only_second, AuthenticationMethod{});
  EXPECT_EQ(reencode<AuthenticationMethod>("02 12 00"), "12 00");
}

// --- configuration commits -------------------------------------------------

TEST(ConfigurationCommit, WorkedExample) {
  ConfigurationCommit c;
  c.id = "c";
  c.modifications.push_back({DeleteModification{"e"}});
  // 2a is field 5, the modification; 1a within it is the deletion, and 0a 01 65 its id "e". The
  // next line adds the body's length: 3 + 7 = 10, or 0a.
  EXPECT_EQ(body_hex(c), "0a 01 63 2a 05 1a 03 0a 01 65");
  EXPECT_EQ(spaced_hex(encode_length_delimited(c)), "0a 0a 01 63 2a 05 1a 03 0a 01 65");
}

TEST(ConfigurationCommit, ModificationBodies) {
  // An addition whose element is present but empty, to be told apart from one that has no element.
  AddModification present_empty;
  present_empty.element.emplace();
  ChangeModification change;
  change.element = element_of(ComputeNode{});
  change.element->id = "n";
  // Emptiness at three depths gives three encodings: no modification 2a 00, an addition without
  // element 2a 02 0a 00, and one with an empty element 2a 04 0a 02 0a 00. Folding them together
  // would lose information on the way back.
  const std::vector<std::pair<ConfigurationModification, const char*>> rows = {
      {ConfigurationModification{}, "2a 00"},
      {ConfigurationModification{AddModification{}}, "2a 02 0a 00"},
      {ConfigurationModification{present_empty}, "2a 04 0a 02 0a 00"},
      {ConfigurationModification{change}, "2a 09 12 07 0a 05 0a 01 6e 12 00"},
      {ConfigurationModification{DeleteModification{}}, "2a 02 1a 00"},
  };
  for (const auto& [mod, hex] : rows) {
    ConfigurationCommit c;
    c.modifications.push_back(mod);
    EXPECT_EQ(body_hex(c), hex);
    auto back = decode<ConfigurationCommit>(unhex(hex));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c) << hex;
  }
}

TEST(ConfigurationCommit, RoundTripKeepsOrderAndBytes) {
  ConfigurationCommit c;
  c.id = "commit";
  // The name is text and holds a non-ASCII letter, while the id below is bytes and may contain ff,
  // which is not valid UTF-8.
  c.name = "änderung";
  c.data_room_id = std::string("\x01\x02\xff", 3);
  c.data_room_history_pin = std::string(32, '\x7f');
  // The ids are deliberately out of alphabetical order, so sorting the modifications would break
  // the comparison.
  for (const char* id : {"z", "a", "m"}) c.modifications.push_back({DeleteModification{id}});
  c.modifications.push_back({AddModification{element_of(UserPermission{"u@x", {Permission::leaf_crud("l")}, "m"})}});
  std::string bytes = encode_length_delimited(c);
  auto back = decode_length_delimited<ConfigurationCommit>(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, c);
  // Encoding the decoded commit again must give identical bytes, which equality of the structs
  // alone would not show.
  EXPECT_EQ(encode_length_delimited(*back), bytes);
}

TEST(ConfigurationCommit, Decoding) {
  EXPECT_EQ(spaced_hex(encode_length_delimited(ConfigurationCommit{})), "00");
  // The addition 0a 00 decodes first; the deletion then claims a one-byte id with nothing left.
  // The path names the deletion, the field being read at the time.
  EXPECT_EQ(decode_error_text<ConfigurationCommit>("08 2a 06 0a 00 1a 02 0a 01"),
            "failed to decode Protobuf message: DeleteModification.id: ConfigurationModification.modification: "
            "ConfigurationCommit.modifications: buffer underflow");
}

TEST(ConfigurationCommit, AddThenDeleteLeavesTheDeletion) {
  // Both cases sit in one modification, so the later one replaces the earlier, and the length
  // drops from 07 to 05.
  EXPECT_EQ(reencode<ConfigurationCommit>("09 2a 07 0a 00 1a 03 0a 01 78"), "2a 05 1a 03 0a 01 78");
  // The commit claims five bytes and two follow. It fails before a field is read, so the text has
  // no path, unlike the nested failure above.
  EXPECT_EQ(decode_error_text<ConfigurationCommit>("05 0a 01"), "failed to decode Protobuf message: buffer underflow");
}

// --- attestation specifications --------------------------------------------

TEST(AttestationSpecification, EdgeCases) {
  struct Row {
    const char* what;
    const char* input;  // length-delimited
    const char* expected;
  };
  // Merging joins the chip id lists: two bodies of 4 bytes become one of 8. A change of variant
  // keeps nothing of the old one, so the 18 01 set under Intel EPID is gone. The decoder stops
  // where the length says, which is why the trailing ff bytes do no harm. c0 80 is not valid UTF-8
  // but passes, since the field is bytes.
  std::vector<Row> rows = {
      {"no variant", "00", ""},
      {"a default Intel EPID variant", "02 0a 00", "0a 00"},
      {"two AMD SEV-SNP occurrences merge their chip ids", "0c 22 04 22 02 01 02 22 04 22 02 03 04",
       "22 08 22 02 01 02 22 02 03 04"},
      {"Intel DCAP replaces Intel EPID", "06 0a 02 18 01 12 00", "12 00"},
      {"an unknown field inside a variant is dropped", "06 12 04 48 01 18 01", "12 02 18 01"},
      {"isvprodid keeps its low 32 bits", "08 2a 06 38 81 80 80 80 10", "2a 02 38 01"},
      {"bytes after the message are ignored", "02 0a 00 ff ff ff", "0a 00"},
      {"bytes fields take any bytes", "06 2a 04 42 02 c0 80", "2a 04 42 02 c0 80"},
  };
  for (const auto& row : rows) EXPECT_EQ(reencode<AttestationSpecification>(row.input), row.expected) << row.what;
}

TEST(AttestationSpecification, WrongWireTypeNamesBothLevels) {
  // 32 is field 6 with the length-delimited wire type, where a flag needs a varint. The path
  // starts with the variant's field and ends with the outer oneof.
  EXPECT_EQ(decode_error_text<AttestationSpecification>("06 12 04 32 02 00 00"),
            "failed to decode Protobuf message: AttestationSpecificationIntelDcap.accept_revoked: "
            "AttestationSpecification.attestation_specification: invalid wire type: LengthDelimited (expected "
            "Varint)");
}

TEST(AttestationSpecification, EveryVariantRoundTrips) {
  // These initializers are positional, so reordering members of the same type in the headers would
  // silently assign the values differently.
  AttestationSpecificationIntelEpid epid{"m", "ca", true, true, true};
  AttestationSpecificationIntelDcap dcap{"m", "ca", true, false, true, true};
  AttestationSpecificationAwsNitro nitro{"root", "0", "1", "2", "8"};
  // The empty chip id in the middle must keep its place in the list.
  AttestationSpecificationAmdSnp snp{"ark", "meas", "key", {"c1", "", "c3"}, "der"};
  // 4000000000 is above the largest signed 32-bit number, so a reader that treats the field as
  // signed would return something else.
  AttestationSpecificationIntelDcapMrsigner mrsigner{"s", "ca", false, true, false, true, 4000000000U, "{}"};
  for (const auto& kind : std::vector<AttestationSpecification::Kind>{epid, dcap, nitro, snp, mrsigner}) {
    AttestationSpecification spec{kind};
    std::string bytes = encode_length_delimited(spec);
    auto back = decode_length_delimited<AttestationSpecification>(bytes);
    ASSERT_TRUE(back.has_value()) << back.error().text();
    EXPECT_EQ(*back, spec);
    EXPECT_EQ(encode_length_delimited(*back), bytes);
    ConfigurationElement el = element_of(spec);
    std::string body;
    encode(el, body);
    // 1a is the element's key for a specification, field 3. It is one byte long, so cutting it off
    // leaves the length and body.
    EXPECT_EQ(body.substr(0, 1), "\x1a");
    EXPECT_EQ(body.substr(1), bytes);  // the element holds the same length and body
  }
  // The four flags and the number fill keys 18 to 38, fields 3 to 7, at two bytes each: 10 bytes,
  // or 0a. The empty texts around them are left out.
  EXPECT_EQ(body_hex(AttestationSpecification{AttestationSpecificationIntelDcapMrsigner{
                "", "", true, true, true, true, 1, ""}}),
            "2a 0a 18 01 20 01 28 01 30 01 38 01");
  EXPECT_EQ(body_hex(AttestationSpecification{AttestationSpecificationAmdSnp{"", "", "", {"", "\x01"}, ""}}),
            "22 05 22 00 22 01 01");
}

}  // namespace
}  // namespace proto_messages_test
}  // namespace tamric::proto
