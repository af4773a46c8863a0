// Text forms of real messages through the table printer: the complete forms
// of a data room and a commit in both layouts, every message of the family,
// the composite forms, and which messages have a text form at all.
#include "proto/text_form.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "proto/codec.h"

namespace tamric::proto {

// A message outside the family, as worker configurations are.
struct TextFormOutsider {
  std::string name;
};
// The outsider gets a schema like any other message, so when HasTextForm turns it down below, the
// lack of a schema cannot be the reason. The specialisation has to stand in this namespace,
// outside the test namespaces, because the schema template belongs here.
template <>
inline constexpr auto schema<TextFormOutsider> =
    message_schema<TextFormOutsider>("TextFormOutsider", text(1, "name", &TextFormOutsider::name));

// These run at compile time: a message that gains or loses its text form by mistake stops the
// build before a test runs. The two negated lines cover a message with a schema but outside the
// family, and a plain string.
static_assert(HasTextForm<DataRoom>);
static_assert(HasTextForm<ConfigurationCommit>);
static_assert(HasTextForm<ReadAuxiliaryStatePermission>);
static_assert(HasTextForm<AttestationSpecificationIntelDcapMrsigner>);
static_assert(HasTextForm<WindowRateLimitingConfig>);
static_assert(!HasTextForm<TextFormOutsider>);
static_assert(!HasTextForm<std::string>);

namespace proto_text_form_test {
namespace {

using L = Layout;

// Builds the room whose printed forms are kDemoRoomSingle and kDemoRoomMulti, so a change here
// must be made in both texts as well. The node's rate_limiting stays unset on purpose: it has to
// show up as None.
DataRoom demo_data_room() {
  DataRoom room;
  room.id = "dr1";
  room.name = "Demo";
  room.description = "Demo";
  // emplace() first makes the optional protocol present and returns a reference to it; only then
  // is there an object whose policy can be set. The initial configuration below is filled in the
  // same way.
  room.governance_protocol.emplace().policy = StaticDataRoomPolicy{};
  ConfigurationElement users;
  users.id = "users";
  ComputeNode node;
  node.node_name = "users";
  node.node = ComputeNodeLeaf{true};
  users.element = node;
  room.initial_configuration.emplace().elements.push_back(users);
  return room;
}

// Builds the commit behind kDemoCommitSingle and kDemoCommitMulti. data_room_history_pin is left
// empty, so the expected texts also cover an empty byte field, printed as [].
ConfigurationCommit demo_commit() {
  ConfigurationCommit commit;
  commit.id = "c1";
  commit.name = "add";
  // This field holds bytes, not text, so it prints as the decimal list [1, 2] instead of a quoted
  // string.
  commit.data_room_id = std::string("\x01\x02", 2);
  ConfigurationModification deletion;
  deletion.modification = DeleteModification{"report"};
  commit.modifications.push_back(deletion);
  return commit;
}

// A set choice prints three layers: Some, the name of the case, then the message itself. Case and
// type can differ, as in Leaf(ComputeNodeLeaf {...}), or agree, as in
// StaticDataRoomPolicy(StaticDataRoomPolicy), where the message has no fields and therefore no
// braces. The x delimiter lets quotes and parentheses stand unescaped in the literal.
const char* const kDemoRoomSingle =
    R"x(DataRoom { id: "dr1", name: "Demo", description: "Demo", governance_protocol: Some(GovernanceProtocol { policy: Some(StaticDataRoomPolicy(StaticDataRoomPolicy)) }), initial_configuration: Some(DataRoomConfiguration { elements: [ConfigurationElement { id: "users", element: Some(ComputeNode(ComputeNode { node_name: "users", rate_limiting: None, node: Some(Leaf(ComputeNodeLeaf { is_required: true })) })) }] }) })x";

// White space in this literal is part of the expectation: four spaces per level, a comma after
// each item including the last, and no line feed at the end. Re-indenting it to match the code
// around it would break the comparisons.
const char* const kDemoRoomMulti = R"x(DataRoom {
    id: "dr1",
    name: "Demo",
    description: "Demo",
    governance_protocol: Some(
        GovernanceProtocol {
            policy: Some(
                StaticDataRoomPolicy(
                    StaticDataRoomPolicy,
                ),
            ),
        },
    ),
    initial_configuration: Some(
        DataRoomConfiguration {
            elements: [
                ConfigurationElement {
                    id: "users",
                    element: Some(
                        ComputeNode(
                            ComputeNode {
                                node_name: "users",
                                rate_limiting: None,
                                node: Some(
                                    Leaf(
                                        ComputeNodeLeaf {
                                            is_required: true,
                                        },
                                    ),
                                ),
                            },
                        ),
                    ),
                },
            ],
        },
    ),
})x";

const char* const kDemoCommitSingle =
    R"x(ConfigurationCommit { id: "c1", name: "add", data_room_id: [1, 2], data_room_history_pin: [], modifications: [ConfigurationModification { modification: Some(Delete(DeleteModification { id: "report" })) }] })x";

// In this layout each byte of a byte field gets a line of its own, while an empty one stays [] on
// the line of its name.
const char* const kDemoCommitMulti = R"x(ConfigurationCommit {
    id: "c1",
    name: "add",
    data_room_id: [
        1,
        2,
    ],
    data_room_history_pin: [],
    modifications: [
        ConfigurationModification {
            modification: Some(
                Delete(
                    DeleteModification {
                        id: "report",
                    },
                ),
            ),
        },
    ],
})x";

// Two messages in two layouts against complete texts, so a change of field order, commas,
// indentation or wrapper names shows up here first.
TEST(TextForm, CompleteFormsOfADataRoomAndACommit) {
  EXPECT_EQ(debug_text(demo_data_room(), L::SingleLine), kDemoRoomSingle);
  EXPECT_EQ(debug_text(demo_data_room(), L::MultiLine), kDemoRoomMulti);
  EXPECT_EQ(debug_text(demo_commit(), L::SingleLine), kDemoCommitSingle);
  EXPECT_EQ(debug_text(demo_commit(), L::MultiLine), kDemoCommitMulti);
}

TEST(TextForm, DecodedMessagesPrintTheSame) {
  // What a verifier prints is a decoded message: the same form as the value
  // that was encoded.
  auto room = decode_length_delimited<DataRoom>(encode_length_delimited(demo_data_room()));
  // ASSERT rather than EXPECT, because the next line dereferences the result: after a failed
  // decode the test has to end here.
  ASSERT_TRUE(room.has_value());
  EXPECT_EQ(debug_text(*room, L::MultiLine), kDemoRoomMulti);
  auto commit = decode_length_delimited<ConfigurationCommit>(encode_length_delimited(demo_commit()));
  ASSERT_TRUE(commit.has_value());
  EXPECT_EQ(debug_text(*commit, L::SingleLine), kDemoCommitSingle);
}

TEST(TextForm, AppendsToTheSink) {
  // The media response readers put two rooms into one error text.
  std::string text = "Got:\n";
  // The three-argument overload adds to `text` and puts no line feed before or after the form, so
  // the next line has to bring its own \n to separate the heading from the closing brace.
  debug_text(demo_data_room(), L::MultiLine, text);
  text += "\nRecompiled:\n";
  debug_text(demo_data_room(), L::MultiLine, text);
  // The std::string at the front is needed: two character pointers cannot be joined with +, and
  // kDemoRoomMulti is only a pointer.
  EXPECT_EQ(text, std::string("Got:\n") + kDemoRoomMulti + "\nRecompiled:\n" + kDemoRoomMulti);

  std::string expected = "Expected: ";
  debug_text(demo_commit(), L::SingleLine, expected);
  EXPECT_EQ(expected, std::string("Expected: ") + kDemoCommitSingle);
}

// Besides single messages, debug_text takes a list of commits, printed in square brackets, and a
// room together with such a list, printed as a pair in parentheses. The expected texts are put
// together from the demo forms, so this test checks only the brackets, commas and indentation
// around them.
TEST(TextForm, CompositeForms) {
  // A typed empty vector, since a bare {} would not tell debug_text what kind of list is meant. It
  // has to print as [] in both layouts, without a line break between the brackets.
  const std::vector<ConfigurationCommit> none;
  const std::vector<ConfigurationCommit> two = {demo_commit(), demo_commit()};
  const std::string commit = kDemoCommitSingle;
  const std::string room = kDemoRoomSingle;

  EXPECT_EQ(debug_text(none, L::SingleLine), "[]");
  EXPECT_EQ(debug_text(none, L::MultiLine), "[]");
  EXPECT_EQ(debug_text(two, L::SingleLine), "[" + commit + ", " + commit + "]");
  EXPECT_EQ(debug_text(demo_data_room(), none, L::SingleLine), "(" + room + ", [])");
  EXPECT_EQ(debug_text(demo_data_room(), two, L::SingleLine), "(" + room + ", [" + commit + ", " + commit + "])");

  // Multi-line: every line of a nested form moves one level deeper.
  const auto indented = [](const std::string& form) {
    // Starts with four spaces for the first line and adds four more after each line feed. This
    // works because the forms do not end in a line feed, which would leave trailing spaces.
    // Applied twice, it moves a form two levels deep: "}" becomes eight spaces and "}".
    std::string out = "    ";
    for (char c : form) {
      out += c;
      if (c == '\n') out += "    ";
    }
    return out;
  };
  EXPECT_EQ(debug_text(std::vector{demo_commit()}, L::MultiLine),
            "[\n" + indented(kDemoCommitMulti) + ",\n]");
  // The room sits one level inside the parentheses, but the commit is inside the list inside them,
  // hence the double indentation. The list's own brackets stand at four spaces, and both the
  // commit and the list end with a comma.
  EXPECT_EQ(debug_text(demo_data_room(), std::vector{demo_commit()}, L::MultiLine),
            "(\n" + indented(kDemoRoomMulti) + ",\n    [\n" + indented(indented(kDemoCommitMulti)) +
                ",\n    ],\n)");
  EXPECT_EQ(debug_text(demo_data_room(), none, L::MultiLine), "(\n" + indented(kDemoRoomMulti) + ",\n    [],\n)");
}

// --- every message of the family ---------------------------------------------

ConfigurationElement element(const char* id, ConfigurationElement::Element e) {
  // The by-value parameter takes any of the element's cases, such as ComputeNode or
  // AuthenticationMethod, through the implicit conversion to Element, so a row can build a
  // complete element in one call.
  ConfigurationElement el;
  el.id = id;
  el.element = std::move(e);
  return el;
}

// One row of a table that mixes message types. The type is hidden behind `print`, which is why
// rows for a DataRoom and a DryRunPermission fit in one vector. `single` and `multi` are borrowed
// pointers: whatever they point to must live until check() returns.
struct Case {
  const char* what;
  std::function<std::string(Layout)> print;
  const char* single;
  const char* multi;  // nullptr: checked in the single-line layout only
};

// Turns a message into a function of the layout alone. The closure owns its message, so it may
// outlive the local variable or temporary it was made from. std::function demands a copyable
// closure, so M must be copyable too.
template <typename M>
std::function<std::string(Layout)> printing(M message) {
  return [message = std::move(message)](Layout layout) { return debug_text(message, layout); };
}

// The single-line form is compared for each row, the multi-line form only where the row gives one.
// Failures do not stop the loop, so one run reports the rows that differ along with their names.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // print returns a std::string, so this compares characters with c.single and not two
    // addresses.
    EXPECT_EQ(c.print(L::SingleLine), c.single) << c.what;
    if (c.multi != nullptr) {
      EXPECT_EQ(c.print(L::MultiLine), c.multi) << c.what;
    }
  }
}

TEST(TextForm, EmptyValues) {
  // Empty values are printed, not left out: texts as "", lists and byte fields as [], unset
  // messages and choices as None. Only a message type without fields loses its braces and shrinks
  // to its name, in both layouts. DataRoomConfiguration has a field, so it keeps its braces even
  // when its list is empty.
  check({
      {"empty data room", printing(DataRoom{}),
       R"x(DataRoom { id: "", name: "", description: "", governance_protocol: None, initial_configuration: None })x",
       "DataRoom {\n    id: \"\",\n    name: \"\",\n    description: \"\",\n    governance_protocol: None,\n"
       "    initial_configuration: None,\n}"},
      {"empty message", printing(StaticDataRoomPolicy{}), "StaticDataRoomPolicy", "StaticDataRoomPolicy"},
      {"empty permission", printing(DryRunPermission{}), "DryRunPermission", "DryRunPermission"},
      {"no elements", printing(DataRoomConfiguration{}), "DataRoomConfiguration { elements: [] }",
       "DataRoomConfiguration {\n    elements: [],\n}"},
      {"unset policy", printing(GovernanceProtocol{}), "GovernanceProtocol { policy: None }", nullptr},
      {"empty commit", printing(ConfigurationCommit{}),
       R"x(ConfigurationCommit { id: "", name: "", data_room_id: [], data_room_history_pin: [], modifications: [] })x",
       "ConfigurationCommit {\n    id: \"\",\n    name: \"\",\n    data_room_id: [],\n    data_room_history_pin: [],\n"
       "    modifications: [],\n}"},
      {"unset modification", printing(ConfigurationModification{}),
       "ConfigurationModification { modification: None }", nullptr},
      {"add without element", printing(AddModification{}), "AddModification { element: None }",
       "AddModification {\n    element: None,\n}"},
      {"element without case", printing(ConfigurationElement{}), R"x(ConfigurationElement { id: "", element: None })x",
       nullptr},
      {"compute node without node kind", printing(ComputeNode{}),
       R"x(ComputeNode { node_name: "", rate_limiting: None, node: None })x", nullptr},
      {"rate limiting without method", printing(RateLimitingConfig{}), "RateLimitingConfig { method: None }",
       nullptr},
      {"unset attestation specification", printing(AttestationSpecification{}),
       "AttestationSpecification { attestation_specification: None }", nullptr},
      {"authentication method without policies", printing(AuthenticationMethod{}),
       "AuthenticationMethod { personal_pki: None, pv_pki: None, dcr_secret: None }", nullptr},
      {"user permission with no permissions", printing(UserPermission{}),
       R"x(UserPermission { email: "", permissions: [], authentication_method_id: "" })x", nullptr},
  });
}

TEST(TextForm, GovernanceAndModifications) {
  GovernanceProtocol affected;
  affected.policy = AffectedDataOwnersApprovePolicy{};
  ChangeModification change;
  // The element is set while the node in it is empty, so Some(...) has to appear around a
  // ComputeNode whose own fields read "" and None. An unset element would print None one level
  // higher.
  change.element = element("e", ComputeNode{});
  AddModification add;
  add.element = element("p", ComputeNode{});
  ConfigurationModification add_case;
  add_case.modification = add;
  ConfigurationModification change_case;
  change_case.modification = change;
  // The first row has one name for case and message; in the other two they differ, as in
  // Add(AddModification {...}), so printing the type name in place of the case name would fail
  // there.
  check({
      {"affected data owners", printing(affected),
       "GovernanceProtocol { policy: Some(AffectedDataOwnersApprovePolicy(AffectedDataOwnersApprovePolicy)) }",
       "GovernanceProtocol {\n    policy: Some(\n        AffectedDataOwnersApprovePolicy(\n"
       "            AffectedDataOwnersApprovePolicy,\n        ),\n    ),\n}"},
      {"add", printing(add_case),
       R"x(ConfigurationModification { modification: Some(Add(AddModification { element: Some(ConfigurationElement { id: "p", element: Some(ComputeNode(ComputeNode { node_name: "", rate_limiting: None, node: None })) }) })) })x",
       nullptr},
      {"change", printing(change_case),
       R"x(ConfigurationModification { modification: Some(Change(ChangeModification { element: Some(ConfigurationElement { id: "e", element: Some(ComputeNode(ComputeNode { node_name: "", rate_limiting: None, node: None })) }) })) })x",
       nullptr},
  });
}

TEST(TextForm, ComputeNodes) {
  ComputeNodeBranch branch;
  // The explicit length keeps the zero byte in the middle; without it the string would end after
  // 0a. The last byte must print as 255, so bytes have to be treated as unsigned: through a signed
  // char it would come out as -1.
  branch.config = std::string("\x0a\x00\xff", 3);
  branch.dependencies = {"a", "b"};
  branch.output_format = ComputeNodeFormat::Zip;
  // The largest 32-bit value has to print as 4294967295; a detour through a signed type of the
  // same width would show -1.
  branch.protocol.emplace().version = std::numeric_limits<std::uint32_t>::max();
  branch.attestation_specification_id = "spec";

  ComputeNode limited;
  limited.node_name = "n";
  limited.rate_limiting.emplace().method = WindowRateLimitingConfig{60, 3};
  // The same limit for 64 bits: the quota must come out in full as 18446744073709551615, with no
  // sign and no rounding.
  limited.node = ComputeNodeAirlock{std::numeric_limits<std::uint64_t>::max(), "d"};

  ComputeNode parameter;
  parameter.node_name = "p";
  // false is also the default value, and it must still be printed as is_required: false.
  parameter.node = ComputeNodeParameter{false};

  // Makes a branch whose format may have no name. Values 0 and 1 print as Raw and Zip; others,
  // such as 7 or -1, print as their signed number. Returning printing(b) is fine although b is
  // local, because the closure holds a copy.
  const auto with_format = [](std::int32_t format) {
    ComputeNodeBranch b;
    b.output_format = static_cast<ComputeNodeFormat>(format);
    return printing(b);
  };
  const auto format_text = [](const char* format) {
    return std::string(R"x(ComputeNodeBranch { config: [], dependencies: [], output_format: )x") + format +
           R"x(, protocol: None, attestation_specification_id: "" })x";
  };
  // These strings need names because the rows below keep only their c_str() pointers: a temporary
  // would be gone before check() reads it. The lowest value, -2147483648, is there because
  // negating it does not fit in 32 bits.
  const std::string raw = format_text("Raw"), zip = format_text("Zip"), seven = format_text("7"),
                    minus_one = format_text("-1"), lowest = format_text("-2147483648");

  check({
      {"branch", printing(branch),
       R"x(ComputeNodeBranch { config: [10, 0, 255], dependencies: ["a", "b"], output_format: Zip, protocol: Some(ComputeNodeProtocol { version: 4294967295 }), attestation_specification_id: "spec" })x",
       R"x(ComputeNodeBranch {
    config: [
        10,
        0,
        255,
    ],
    dependencies: [
        "a",
        "b",
    ],
    output_format: Zip,
    protocol: Some(
        ComputeNodeProtocol {
            version: 4294967295,
        },
    ),
    attestation_specification_id: "spec",
})x"},
      {"format 0", with_format(0), raw.c_str(), nullptr},
      {"format 1", with_format(1), zip.c_str(), nullptr},
      {"format 7", with_format(7), seven.c_str(), nullptr},
      {"format -1", with_format(-1), minus_one.c_str(), nullptr},
      {"lowest format", with_format(std::numeric_limits<std::int32_t>::min()), lowest.c_str(), nullptr},
      // rate_limiting (field 5) comes before the node (fields 2, 3, 4, 6).
      {"rate limiting before the node", printing(limited),
       R"x(ComputeNode { node_name: "n", rate_limiting: Some(RateLimitingConfig { method: Some(Window(WindowRateLimitingConfig { time_window_seconds: 60, num_max_executions: 3 })) }), node: Some(Airlock(ComputeNodeAirlock { quota_bytes: 18446744073709551615, airlocked_dependency: "d" })) })x",
       nullptr},
      {"parameter", printing(parameter),
       R"x(ComputeNode { node_name: "p", rate_limiting: None, node: Some(Parameter(ComputeNodeParameter { is_required: false })) })x",
       nullptr},
  });
}

TEST(TextForm, EveryPermissionKind) {
  // Names and values are paired by index across the two arrays, so a kind added to one must go to
  // the same place in the other, and both sizes must grow with it.
  const std::array<const char*, 11> empty_kinds = {
      "RetrieveDataRoomPermission",        "RetrieveAuditLogPermission",
      "RetrieveDataRoomStatusPermission",  "UpdateDataRoomStatusPermission",
      "RetrievePublishedDatasetsPermission", "DryRunPermission",
      "GenerateMergeSignaturePermission",  "ExecuteDevelopmentComputePermission",
      "MergeConfigurationCommitPermission", "CasAuxiliaryStatePermission",
      "ReadAuxiliaryStatePermission"};
  const std::array<Permission::Kind, 11> empty_values = {
      RetrieveDataRoomPermission{},        RetrieveAuditLogPermission{},
      RetrieveDataRoomStatusPermission{},  UpdateDataRoomStatusPermission{},
      RetrievePublishedDatasetsPermission{}, DryRunPermission{},
      GenerateMergeSignaturePermission{},  ExecuteDevelopmentComputePermission{},
      MergeConfigurationCommitPermission{}, CasAuxiliaryStatePermission{},
      ReadAuxiliaryStatePermission{}};
  // These kinds have no fields and their case is named like their message, so one name serves for
  // both layers: DryRunPermission prints as DryRunPermission(DryRunPermission). In the multi-line
  // layout the inner name moves to its own line, 12 spaces in, and is followed by a comma.
  for (std::size_t i = 0; i < empty_kinds.size(); ++i) {
    const std::string name = empty_kinds[i];
    const Permission p{empty_values[i]};
    EXPECT_EQ(debug_text(p, L::SingleLine), "Permission { permission: Some(" + name + "(" + name + ")) }");
    EXPECT_EQ(debug_text(p, L::MultiLine),
              "Permission {\n    permission: Some(\n        " + name + "(\n            " + name +
                  ",\n        ),\n    ),\n}");
  }

  UserPermission user;
  user.email = "a@example.com";
  user.authentication_method_id = "auth";
  // Three kinds that carry an id, followed by a permission with no kind. The third has an empty id
  // and must still print its field as "", whereas the fourth prints permission: None, so the two
  // stay distinguishable.
  user.permissions = {Permission::execute_compute("n1"), Permission::leaf_crud("l"),
                      Permission::retrieve_compute_result(""), Permission{}};
  check({{"user permission", printing(user),
          R"x(UserPermission { email: "a@example.com", permissions: [Permission { permission: Some(ExecuteComputePermission(ExecuteComputePermission { compute_node_id: "n1" })) }, Permission { permission: Some(LeafCrudPermission(LeafCrudPermission { leaf_node_id: "l" })) }, Permission { permission: Some(RetrieveComputeResultPermission(RetrieveComputeResultPermission { compute_node_id: "" })) }, Permission { permission: None }], authentication_method_id: "auth" })x",
          nullptr}});
}

TEST(TextForm, AuthenticationMethods) {
  AuthenticationMethod second_only;
  // The certificate is a byte field although it holds PEM text, so "-\n" prints as [45, 10]; the
  // line feed becomes a number and not an escape.
  second_only.pv_pki.emplace().root_certificate_pem = "-\n";
  AuthenticationMethod all;
  // Present but empty: this has to print as Some(PkiPolicy { root_certificate_pem: [] }), not as
  // the None of `second_only`.
  all.personal_pki.emplace();
  all.pv_pki.emplace().root_certificate_pem = "AB";
  // The length is given because the first byte is zero; otherwise the string would be empty. 0x80
  // has to print as 128, the smallest value at which a signed byte would turn negative.
  all.dcr_secret.emplace().dcr_secret_id = std::string("\x00\x80", 2);
  check({
      {"only the second PKI", printing(second_only),
       "AuthenticationMethod { personal_pki: None, pv_pki: Some(PkiPolicy { root_certificate_pem: [45, 10] }), "
       "dcr_secret: None }",
       "AuthenticationMethod {\n"
       "    personal_pki: None,\n"
       "    pv_pki: Some(\n"
       "        PkiPolicy {\n"
       "            root_certificate_pem: [\n"
       "                45,\n"
       "                10,\n"
       "            ],\n"
       "        },\n"
       "    ),\n"
       "    dcr_secret: None,\n"
       "}"},
      {"all three", printing(all),
       "AuthenticationMethod { personal_pki: Some(PkiPolicy { root_certificate_pem: [] }), pv_pki: "
       "Some(PkiPolicy { root_certificate_pem: [65, 66] }), dcr_secret: Some(DcrSecretPolicy { dcr_secret_id: "
       "[0, 128] }) }",
       nullptr},
      {"as an element", printing(element("auth", AuthenticationMethod{})),
       R"x(ConfigurationElement { id: "auth", element: Some(AuthenticationMethod(AuthenticationMethod { personal_pki: None, pv_pki: None, dcr_secret: None })) })x",
       nullptr},
  });
}

TEST(TextForm, AttestationSpecificationsNestThreeNames) {
  // The specifications below fill in only a few fields, with a different byte in each byte field
  // and few flags set to true. A value printed under the wrong name therefore changes the text
  // instead of going unnoticed among equal neighbours.
  AttestationSpecificationIntelEpid epid;
  epid.mrenclave = "\x01";
  epid.accept_group_out_of_date = true;
  AttestationSpecificationIntelDcap dcap;
  dcap.dcap_root_ca_der = "\x02";
  dcap.accept_revoked = true;
  AttestationSpecificationAwsNitro nitro;
  nitro.pcr0 = "\x03";
  nitro.pcr8 = "\x04";
  AttestationSpecificationAmdSnp snp;
  // A repeated byte field gives a list of lists, [[1, 2], [3]]. The entries differ in length so
  // that merging them into one run of bytes would show.
  snp.authorized_chip_ids = {std::string("\x01\x02", 2), "\x03"};
  snp.parvel_der = "\x05";
  AttestationSpecificationIntelDcapMrsigner mrsigner;
  mrsigner.mrsigner = "\x06";
  mrsigner.accept_debug = true;
  mrsigner.isvprodid = 7;
  // The JSON is stored as bytes, so {} prints as the codes of its two braces, [123, 125], and not
  // as quoted text.
  mrsigner.sigstore_root_olpc_json = "{}";
  // Rows built with element() show the name AttestationSpecification as case and as message, and
  // after it the inner case with its own type. The other rows print the specification directly and
  // so start one layer further in.
  check({
      {"intel epid", printing(element("a", AttestationSpecification{epid})),
       R"x(ConfigurationElement { id: "a", element: Some(AttestationSpecification(AttestationSpecification { attestation_specification: Some(IntelEpid(AttestationSpecificationIntelEpid { mrenclave: [1], ias_root_ca_der: [], accept_debug: false, accept_group_out_of_date: true, accept_configuration_needed: false })) })) })x",
       nullptr},
      {"intel dcap", printing(AttestationSpecification{dcap}),
       R"x(AttestationSpecification { attestation_specification: Some(IntelDcap(AttestationSpecificationIntelDcap { mrenclave: [], dcap_root_ca_der: [2], accept_debug: false, accept_out_of_date: false, accept_configuration_needed: false, accept_revoked: true })) })x",
       nullptr},
      {"aws nitro", printing(element("n", AttestationSpecification{nitro})),
       R"x(ConfigurationElement { id: "n", element: Some(AttestationSpecification(AttestationSpecification { attestation_specification: Some(AwsNitro(AttestationSpecificationAwsNitro { nitro_root_ca_der: [], pcr0: [3], pcr1: [], pcr2: [], pcr8: [4] })) })) })x",
       R"x(ConfigurationElement {
    id: "n",
    element: Some(
        AttestationSpecification(
            AttestationSpecification {
                attestation_specification: Some(
                    AwsNitro(
                        AttestationSpecificationAwsNitro {
                            nitro_root_ca_der: [],
                            pcr0: [
                                3,
                            ],
                            pcr1: [],
                            pcr2: [],
                            pcr8: [
                                4,
                            ],
                        },
                    ),
                ),
            },
        ),
    ),
})x"},
      {"amd snp: a list of byte strings", printing(AttestationSpecification{snp}),
       R"x(AttestationSpecification { attestation_specification: Some(AmdSnp(AttestationSpecificationAmdSnp { amd_ark_der: [], measurement: [], roughtime_pub_key: [], authorized_chip_ids: [[1, 2], [3]], parvel_der: [5] })) })x",
       nullptr},
      {"intel dcap mrsigner", printing(AttestationSpecification{mrsigner}),
       R"x(AttestationSpecification { attestation_specification: Some(IntelDcapMrsigner(AttestationSpecificationIntelDcapMrsigner { mrsigner: [6], dcap_root_ca_der: [], accept_debug: true, accept_out_of_date: false, accept_configuration_needed: false, accept_revoked: false, isvprodid: 7, sigstore_root_olpc_json: [123, 125] })) })x",
       nullptr},
  });
  // Multi-line layout of the nested byte lists alone. The field name stands at 4 spaces, the
  // brackets of each entry at 8 and the bytes at 12, and each entry closes with a comma. Only this
  // part is searched for; the other fields of the message are not compared here.
  AttestationSpecificationAmdSnp chips;
  chips.authorized_chip_ids = snp.authorized_chip_ids;
  const std::string multi = debug_text(chips, L::MultiLine);
  EXPECT_NE(multi.find("    authorized_chip_ids: [\n"
                       "        [\n"
                       "            1,\n"
                       "            2,\n"
                       "        ],\n"
                       "        [\n"
                       "            3,\n"
                       "        ],\n"
                       "    ],\n"),
            std::string::npos)
      << multi;
}

TEST(TextForm, TextsAreEscapedInBothLayouts) {
  // The id comes in as std::string, so a row can pass a text with a NUL byte by giving its length,
  // as the one with NUL, tab and carriage return does.
  const auto deletion = [](std::string id) { return printing(DeleteModification{std::move(id)}); };
  // A line feed inside a text prints as the two characters \n even in the multi-line layout, so a
  // text cannot start a line of its own and pass for a field. Ordinary literals, as opposed to the
  // raw ones, need the backslashes doubled: \\n in the source stands for \n in the output.
  check({
      {"empty text", deletion(""), R"x(DeleteModification { id: "" })x", "DeleteModification {\n    id: \"\",\n}"},
      {"quote, backslash, single quote", deletion("\"\\'"), R"x(DeleteModification { id: "\"\\'" })x",
       "DeleteModification {\n    id: \"\\\"\\\\'\",\n}"},
      {"line feed stays on its line", deletion("a\nb"), R"x(DeleteModification { id: "a\nb" })x",
       "DeleteModification {\n    id: \"a\\nb\",\n}"},
      {"NUL, tab, carriage return", deletion(std::string("\0\t\r", 3)), R"x(DeleteModification { id: "\0\t\r" })x",
       nullptr},
      {"combining accent", deletion("e\xcc\x81"), R"x(DeleteModification { id: "e\u{301}" })x", nullptr},
      {"DEL, no-break space, U+0001, soft hyphen", deletion("\x7f\xc2\xa0\x01\xc2\xad"),
       R"x(DeleteModification { id: "\u{7f}\u{a0}\u{1}\u{ad}" })x", nullptr},
      {"emoji and letters of other scripts", deletion("\xf0\x9f\x98\x80 \xd0\x96 \xe4\xb8\xad"),
       "DeleteModification { id: \"\xf0\x9f\x98\x80 \xd0\x96 \xe4\xb8\xad\" }", nullptr},
  });
  // A dependency list quotes every text.
  ComputeNodeBranch branch;
  // The first entry contains a quote, which must be escaped so that it does not seem to end the
  // entry; the empty second one must still appear as "" and not vanish from the list.
  branch.dependencies = {"x\"y", ""};
  EXPECT_NE(debug_text(branch, L::SingleLine).find(R"x(dependencies: ["x\"y", ""])x"), std::string::npos);
}

}  // namespace
}  // namespace proto_text_form_test
}  // namespace tamric::proto
