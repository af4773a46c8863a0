// Drives the protobuf oracle test (tests/python/test_proto_oracle.py):
//
//   proto_oracle schema    the message tables as JSON, for comparison with
//                          the .proto files
//   proto_oracle samples   sample messages: their length-delimited
//                          encodings and their values as JSON
//   proto_oracle decode    reads lines "MessageName HEX" (a length-delimited
//                          encoding) and answers each with a JSON line: the
//                          decoded value and its re-encoding, or the error
//
// To cover more messages: add their top-level messages to Roots (messages
// they embed are found through the tables) and a few rich samples to
// add_samples().
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "codec/hex.h"
#include "proto/attestation_specification.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"
#include "proto/gcg_request.h"
#include "proto/gcg_response.h"
#include "proto/identity.h"
#include "proto/sink_configuration.h"
#include "proto/worker_configuration.h"

namespace tamric::proto {
namespace {

// Holds no data; an object of it just carries the types, so that registry_of can deduce them as a
// pack.
template <typename... M>
struct TypeList {};

// The top-level messages of the oracle.
using Roots = TypeList<DataRoom, ConfigurationCommit, AttestationSpecification, ContainerWorkerConfiguration,
                       StaticContentConfiguration, SqlWorkerConfiguration, SyntheticDataWorkerConfiguration,
                       S3SinkWorkerConfiguration, ObjectStorageImportWorkerConfiguration,
                       ConnectorWorkerConfiguration, DatasetSinkWorkerConfiguration, GcgRequest, UserAuth,
                       DataRoomMetadata, GcgResponse>;

// --- values as JSON ----------------------------------------------------------

void json_string(std::string& out, std::string_view s) {
  // Bytes from 0x80 up are copied as they are, so UTF-8 text stays readable UTF-8 in the output.
  // The caller must not pass bytes that are no UTF-8, which is why the Bytes kind goes through hex
  // first.
  out += '"';
  for (char ch : s) {
    // char may be signed. Without the cast a byte such as 0xc3 would be negative, count as less
    // than 0x20 and be escaped as a control character.
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  out += '"';
}

// Tells message kinds from scalar ones at compile time. The nested type exists in the
// specialisation alone, so code that uses it must sit behind if constexpr.
template <typename T>
struct is_message_kind : std::false_type {};
template <typename M>
struct is_message_kind<kind::Message<M>> : std::true_type {
  using type = M;
};

// Declared ahead because dump_value and dump_message call each other for messages inside messages.
template <typename M>
void dump_message(std::string& out, const M& m);

// Kind appears in the parameter as Kind::value_type, which the compiler cannot deduce, so callers
// name it. The order of the branches matters: Text, Bytes and Bool have to be taken out before the
// last branch, which hands the value to std::to_string.
template <typename Kind>
void dump_value(std::string& out, const typename Kind::value_type& v) {
  if constexpr (is_message_kind<Kind>::value) {
    dump_message(out, v);
  } else if constexpr (std::is_same_v<Kind, kind::Text>) {
    json_string(out, v);
  } else if constexpr (std::is_same_v<Kind, kind::Bytes>) {
    // Written as hex because these bytes need not be UTF-8 and could not stand in a JSON string as
    // they are.
    json_string(out, codec::hex_encode(v));
  } else if constexpr (std::is_same_v<Kind, kind::Bool>) {
    out += v ? "true" : "false";
  } else if constexpr (std::is_floating_point_v<typename Kind::value_type>) {
    // JSON has no NaN or infinity, so these become the strings "nan", "inf" and "-inf", and the
    // reader of the output has to map them back.
    if (std::isnan(v)) {
      out += "\"nan\"";
    } else if (std::isinf(v)) {
      out += v > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
      // Seventeen significant digits are enough to read a double back exactly, and widening a
      // float to double loses nothing. 1.25 prints as 1.25 and a value of 5 prints as 5, to which
      // .0 is then added. The longest form, with sign and exponent, stays well below 40
      // characters.
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(v));
      out += buf;
      // Keep it a JSON float, so that -0.0 keeps its sign.
      if (std::string_view(buf).find_first_of(".e") == std::string_view::npos) out += ".0";
    }
  } else if constexpr (std::is_enum_v<typename Kind::value_type>) {
    // The number is written, not a name, so values that no enumerator names can be compared too.
    out += std::to_string(static_cast<std::int32_t>(v));
  } else {
    out += std::to_string(v);
  }
}

// One of three overloads, for plain fields, maps and oneofs; the type of the table entry picks it.
// The label is part of the field's type, so the branches that do not fit are dropped at compile
// time, which they must be, since v has a different type under each label.
template <typename Kind, typename Owner, typename Member>
void dump_entry(std::string& out, const Field<Kind, Owner, Member>& f, const Owner& m) {
  const auto& v = f.get(m);
  // Such a field has no notion of being absent, so a zero or empty value is written like any
  // other.
  if constexpr (Field<Kind, Owner, Member>::label == Label::Implicit) {
    dump_value<Kind>(out, v);
  } else if constexpr (Field<Kind, Owner, Member>::label == Label::Optional) {
    // null stands for absent, which keeps an unset field apart from one that is set to zero or to
    // empty text.
    if (v) {
      dump_value<Kind>(out, *v);
    } else {
      out += "null";
    }
  } else {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out += ',';
      dump_value<Kind>(out, v[i]);
    }
    out += ']';
  }
}

template <typename K, typename V, typename Owner>
void dump_entry(std::string& out, const MapField<K, V, Owner>& f, const Owner& m) {
  // A map becomes a list of [key, value] pairs in the order of the container: the single entry k
  // to v gives [["k","v"]]. An object would not do for keys that are not strings.
  out += '[';
  bool first = true;
  for (const auto& [key, value] : f.get(m)) {
    if (!first) out += ',';
    first = false;
    out += '[';
    dump_value<K>(out, key);
    out += ',';
    dump_value<V>(out, value);
    out += ']';
  }
  out += ']';
}

template <typename Owner, typename Variant, typename... Cases>
void dump_entry(std::string& out, const Oneof<Owner, Variant, Cases...>& f, const Owner& m) {
  // null means that no case is set. A case that is set but holds an empty message is written with
  // its name, so the two stay distinct.
  if (!f.get(m)) {
    out += "null";
    return;
  }
  // kind is passed for its type alone: as a parameter taken by value, its decltype is the plain
  // kind without const or reference, which dump_value needs as its template argument.
  f.visit(f.get(m), [&](const auto& c, auto kind, const auto& v) {
    out += "{\"case\":";
    json_string(out, c.field_name);
    out += ",\"value\":";
    dump_value<decltype(kind)>(out, v);
    out += '}';
  });
}

// Writes the entries in table order and leaves none out, defaults included. The names and the
// order therefore come from the same tables that drive the schema output.
template <typename M>
void dump_message(std::string& out, const M& m) {
  out += '{';
  bool first = true;
  for_each_field<M>([&](const auto& e) {
    if (!first) out += ',';
    first = false;
    json_string(out, e.name);
    out += ':';
    dump_entry(out, e, m);
  });
  out += '}';
}

// --- tables as JSON ----------------------------------------------------------

template <typename Kind>
void describe_kind(std::string& out, const char* prefix) {
  // The text starts with a comma, so the caller must already have written a member of the object.
  // An empty prefix gives "type" and "message"; "key_" gives "key_type" and "key_message".
  out += std::string(",\"") + prefix + "type\":";
  json_string(out, Kind::proto_type);
  // Names the embedded message, so that a reader of the schema can find its entry in the list.
  if constexpr (is_message_kind<Kind>::value) {
    out += std::string(",\"") + prefix + "message\":";
    json_string(out, schema<typename is_message_kind<Kind>::type>.name);
  }
}

// Covers the labels of plain fields; maps and oneof cases get their label text in their own
// describe overloads.
const char* label_name(Label label) {
  switch (label) {
    case Label::Implicit: return "implicit";
    case Label::Optional: return "optional";
    case Label::Repeated: return "repeated";
  }
  // Reached only by a value outside the enum, as the cases above return.
  return "?";
}

// Collects what can be reached from the added messages. add writes a message's schema by calling
// describe on its entries, and describe calls add_kind, which leads back to add for embedded
// messages.
struct Registry {
  std::vector<std::string> schemas;  // one JSON object per message
  // Keyed by message name, and also the record of which messages have been visited. A decoder
  // takes the length-delimited bytes and returns one JSON object as text.
  std::map<std::string, std::function<std::string(std::string_view)>> decoders;

  template <typename M>
  void add();

  // Follows a field into the message it embeds; for other kinds the body is empty.
  template <typename Kind>
  void add_kind() {
    if constexpr (is_message_kind<Kind>::value) add<typename is_message_kind<Kind>::type>();
  }

  template <typename Kind, typename Owner, typename Member>
  void describe(std::string& out, const Field<Kind, Owner, Member>& f) {
    out += "{\"name\":";
    json_string(out, f.name);
    out += ",\"number\":" + std::to_string(f.number) + ",\"label\":\"" +
           label_name(Field<Kind, Owner, Member>::label) + "\"";
    describe_kind<Kind>(out, "");
    out += "}";
    // Comes after this field's text is complete. The embedded message builds its schema in a
    // string of its own, so the recursion does not disturb out.
    add_kind<Kind>();
  }

  template <typename K, typename V, typename Owner>
  void describe(std::string& out, const MapField<K, V, Owner>& f) {
    out += "{\"name\":";
    json_string(out, f.name);
    out += ",\"number\":" + std::to_string(f.number) + ",\"label\":\"map\"";
    describe_kind<K>(out, "key_");
    describe_kind<V>(out, "value_");
    out += "}";
    // The value type alone is followed, since protobuf does not allow messages as map keys.
    add_kind<V>();
  }

  template <typename Owner, typename Variant, typename... Cases>
  void describe(std::string& out, const Oneof<Owner, Variant, Cases...>& f) {
    using O = Oneof<Owner, Variant, Cases...>;
    // Unpacks the case positions at compile time, because case_at and case_kind need them as
    // constants.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool first = true;
      // A oneof does not become one nested object: its cases are written side by side as separate
      // fields, each with the name of the oneof. With two cases the caller's list grows by two
      // objects, and first places the comma between them; the comma before the first case is the
      // caller's.
      auto one = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
        const auto& c = f.template case_at<J>();
        if (!first) out += ',';
        first = false;
        out += "{\"name\":";
        json_string(out, c.field_name);
        out += ",\"number\":" + std::to_string(c.number) + ",\"label\":\"oneof\",\"oneof\":";
        json_string(out, f.name);
        out += ",\"case_name\":";
        json_string(out, c.case_name);
        describe_kind<typename O::template case_kind<J>>(out, "");
        out += "}";
        // Runs for the case just described, so messages that appear in nothing but a oneof are
        // found as well.
        add_kind<typename O::template case_kind<J>>();
      };
      (one(std::integral_constant<std::size_t, I>{}), ...);
    }(std::make_index_sequence<O::case_count>{});
  }
};

template <typename M>
void Registry::add() {
  std::string name = schema<M>.name;
  // Stops at a message that is already known, both when several messages share it and when it
  // contains itself.
  if (decoders.count(name)) return;
  // Stored before the fields are walked below. A message that contains itself would otherwise not
  // find its own name and would recurse without end.
  decoders[name] = [](std::string_view bytes) {
    auto r = decode_length_delimited<M>(bytes);
    std::string out;
    // A decoding failure is a normal answer with the error text, so the other side can check that
    // bad input is refused.
    if (!r.has_value()) {
      out = "{\"ok\":false,\"error\":";
      json_string(out, r.error().text());
      return out + "}";
    }
    // The hex is made anew from the decoded value, not copied from the input, so anything lost or
    // reordered in decoding shows up in the comparison.
    out = "{\"ok\":true,\"hex\":\"" + codec::hex_encode(encode_length_delimited(*r)) + "\",\"value\":";
    dump_message(out, *r);
    return out + "}";
  };
  std::string out = "{\"name\":";
  json_string(out, name);
  out += ",\"fields\":[";
  bool first = true;
  // Walks the entries, and through describe also adds the messages they embed.
  for_each_field<M>([&](const auto& e) {
    if (!first) out += ',';
    first = false;
    describe(out, e);
  });
  out += "]}";
  // Appended after the walk, so the schemas of newly found embedded messages stand before the one
  // that embeds them.
  schemas.push_back(std::move(out));
}

// The argument is there for deduction only. The roots are added from left to right, and one that
// an earlier root already embeds is skipped by add.
template <typename... M>
Registry registry_of(TypeList<M...>) {
  Registry r;
  (r.add<M>(), ...);
  return r;
}

// --- samples -------------------------------------------------------------------

struct Samples {
  std::vector<std::string> lines;
  // Stores the encoding and the value dump of the same object, so the oracle can decode the hex
  // itself and compare with the value. what is a label for people and takes no part in the
  // encoding.
  template <typename M>
  void add(const char* what, const M& m) {
    std::string out = "{\"message\":";
    json_string(out, schema<M>.name);
    out += ",\"what\":";
    json_string(out, what);
    out += ",\"hex\":\"" + codec::hex_encode(encode_length_delimited(m)) + "\",\"value\":";
    dump_message(out, m);
    lines.push_back(out + "}");
  }
};

// The parameter is the variant type, so callers can pass a node, a permission or a specification
// directly and have it converted.
ConfigurationElement element(std::string id, ConfigurationElement::Element e) {
  ConfigurationElement el;
  el.id = std::move(id);
  el.element = std::move(e);
  return el;
}

// Starts with a specification that has no case set, then one whose case is set to an empty
// message. Those two differ on the wire, so both are needed.
std::vector<AttestationSpecification> attestation_specifications() {
  // The length is given because the text holds a zero byte; without it the string would end there,
  // after four of its six bytes.
  std::string der("\x30\x82\x01\x0a\x00\xff", 6);
  return {
      AttestationSpecification{},
      AttestationSpecification{AttestationSpecificationIntelEpid{}},
      AttestationSpecification{AttestationSpecificationIntelEpid{"mr", der, true, false, true}},
      AttestationSpecification{AttestationSpecificationIntelDcap{"mr", der, false, true, true, true}},
      AttestationSpecification{AttestationSpecificationAwsNitro{der, "p0", "", "p2", std::string(48, '\x08')}},
      AttestationSpecification{AttestationSpecificationAmdSnp{der, "m", "k", {"chip1", "", der}, "v"}},
      AttestationSpecification{
          AttestationSpecificationIntelDcapMrsigner{"s", der, true, true, true, true, 4294967295U, "{\"a\":1}"}},
  };
}

// Meant to exercise the encoding, not to be a sensible room: ids repeat, names are empty and
// several elements lack their content. The names mix ASCII, accented letters, Japanese and an
// emoji, so UTF-8 sequences of one to four bytes occur.
DataRoom rich_room() {
  DataRoom room;
  room.id = "räum-✓";
  room.name = "Demo \"room\"\n\ttab";
  room.description = "日本語 and emoji 😀";
  room.governance_protocol.emplace().policy.emplace(StaticDataRoomPolicy{});
  // Refers to the list inside the room's optional member. It stays valid while elements are added,
  // but would dangle if the configuration were emplaced again.
  auto& elements = room.initial_configuration.emplace().elements;

  elements.push_back(element("leaf", ComputeNode{"users", ComputeNodeLeaf{true}, std::nullopt}));
  elements.push_back(element("leaf-optional", ComputeNode{"", ComputeNodeLeaf{false}, std::nullopt}));
  ComputeNodeBranch branch;
  // Thirteen bytes: five before the word, six letters, and then 0xff and a zero, which is why the
  // length is spelled out.
  branch.config = std::string("\x10\x0a\x0e\x0a\x06python\xff\x00", 13);
  branch.dependencies = {"users", "", "ü"};
  branch.output_format = ComputeNodeFormat::Zip;
  branch.protocol.emplace().version = 7;
  branch.attestation_specification_id = "attestation_specification-x";
  elements.push_back(element("branch", ComputeNode{"script", branch, std::nullopt}));
  ComputeNodeBranch odd;
  // The cast sets the number directly, without naming an enumerator. Protobuf version 3 enums are
  // open, so unknown numbers have to come through decoding and encoding unchanged.
  odd.output_format = static_cast<ComputeNodeFormat>(7);
  // Present but empty, unlike the branch above, which also sets its version.
  odd.protocol.emplace();
  elements.push_back(element("branch-7", ComputeNode{"", odd, std::nullopt}));
  ComputeNodeBranch negative;
  // A negative enum value is extended to 64 bits and takes the full ten bytes of a varint.
  negative.output_format = static_cast<ComputeNodeFormat>(-1);
  elements.push_back(element("branch-negative", ComputeNode{"", negative, std::nullopt}));
  elements.push_back(element("param", ComputeNode{"p", ComputeNodeParameter{true}, RateLimitingConfig{}}));
  RateLimitingConfig window;
  window.method = WindowRateLimitingConfig{60, 3};
  // The largest u64 value, which needs ten bytes as a varint and all its digits in the JSON
  // output.
  elements.push_back(element("airlock", ComputeNode{"a", ComputeNodeAirlock{18446744073709551615ULL, "leaf"}, window}));
  // The window is the chosen method although its numbers are left at their defaults; the parameter
  // node above has a rate limit without any method.
  elements.push_back(element("airlock-empty", ComputeNode{"", ComputeNodeAirlock{}, RateLimitingConfig{
                                                                                         WindowRateLimitingConfig{}}}));
  // An element whose node has no content, followed by an element with nothing set at all.
  elements.push_back(element("no-node", ComputeNode{}));
  elements.push_back(ConfigurationElement{});
  // The vector returned by the call lives until the loop ends, so the references into it are
  // valid.
  for (auto& spec : attestation_specifications()) elements.push_back(element("spec", spec));

  UserPermission user;
  user.email = "user@example.com";
  user.authentication_method_id = "auth";
  // The list ends with a permission that has no case set, which has to survive as an entry of its
  // own rather than shorten the list.
  user.permissions = {Permission::execute_compute("branch"), Permission::leaf_crud("leaf"),
                      Permission{RetrieveDataRoomPermission{}}, Permission{RetrieveAuditLogPermission{}},
                      Permission{RetrieveDataRoomStatusPermission{}}, Permission{UpdateDataRoomStatusPermission{}},
                      Permission{RetrievePublishedDatasetsPermission{}}, Permission{DryRunPermission{}},
                      Permission{GenerateMergeSignaturePermission{}},
                      Permission{ExecuteDevelopmentComputePermission{}},
                      Permission{MergeConfigurationCommitPermission{}}, Permission::retrieve_compute_result(""),
                      Permission{CasAuxiliaryStatePermission{}}, Permission{ReadAuxiliaryStatePermission{}},
                      Permission{}};
  elements.push_back(element("user", user));
  elements.push_back(element("user-empty", UserPermission{}));

  // Sets the three members together; the two methods that follow set one of them and none.
  AuthenticationMethod all;
  all.personal_pki = PkiPolicy{"-----BEGIN CERTIFICATE-----\n"};
  all.pv_pki = PkiPolicy{};
  // Starts with a zero byte, so without the length the secret would come out empty.
  all.dcr_secret = DcrSecretPolicy{std::string("\x00\x01\xfe", 3)};
  elements.push_back(element("auth", all));
  AuthenticationMethod second;
  second.pv_pki = PkiPolicy{"pem"};
  elements.push_back(element("auth-second", second));
  elements.push_back(element("auth-none", AuthenticationMethod{}));
  return room;
}

ConfigurationCommit rich_commit() {
  ConfigurationCommit c;
  c.id = "commit-✓";
  c.name = "add";
  // The length keeps the byte after the embedded zero.
  c.data_room_id = std::string("\x01\x02\x00\xff", 4);
  c.data_room_history_pin = std::string(32, '\xab');
  AddModification add;
  add.element = element("n", ComputeNode{"n", ComputeNodeLeaf{true}, std::nullopt});
  // Its element is present but empty, while AddModification{} in the list below leaves the element
  // out. The two have to stay distinct after a round trip.
  ChangeModification change_empty;
  change_empty.element.emplace();
  // Covers the three modifications with and without content, and ends with one that has no case
  // set.
  c.modifications = {
      ConfigurationModification{add},
      ConfigurationModification{AddModification{}},
      ConfigurationModification{change_empty},
      ConfigurationModification{ChangeModification{element("u", UserPermission{"e", {Permission{}}, ""})}},
      ConfigurationModification{DeleteModification{"report"}},
      ConfigurationModification{DeleteModification{}},
      ConfigurationModification{},
  };
  return c;
}

// Goes through the worker configurations from empty to full. Much of it sets a field to zero or to
// an empty message, because the difference between absent and present is easily lost in encoding.
void add_worker_samples(Samples& s) {
  s.add("empty container", ContainerWorkerConfiguration{});
  ContainerTaskConfiguration task;
  task.command = {"python", "", "/input/script.py", "ü✓"};
  task.mount_points = {{"script.py", "script"}, {}, {"requirements.txt", ""}};
  task.output_path = "/output";
  task.include_logs_on_error = true;
  task.include_logs_on_success = true;
  task.minimum_container_memory_size = 18446744073709551615ULL;
  // 0.3 has no exact float, so the value dump shows 0.30000001192092896. Comparing on fewer digits
  // would hide a wrong last bit.
  task.extra_chunk_cache_size_to_available_memory_ratio = 0.3F;
  task.network_access.emplace().rule = ContainerNetworkAccessUnrestricted{};
  s.add("rich container", ContainerWorkerConfiguration{task});
  // Zeros that are set must be written out, unlike zeros in a field without presence. The negative
  // zero also has to keep its sign, which the dump shows as -0.0.
  ContainerTaskConfiguration zeros;
  zeros.minimum_container_memory_size = 0;
  zeros.extra_chunk_cache_size_to_available_memory_ratio = -0.0F;
  zeros.network_access.emplace();
  s.add("container with present zeros", ContainerWorkerConfiguration{zeros});
  ContainerTaskConfiguration restricted;
  restricted.network_access.emplace().rule = ContainerNetworkAccessList{{"example.org:443", ""}};
  // Appears in the value as the string "inf", since JSON has no such number.
  restricted.extra_chunk_cache_size_to_available_memory_ratio = std::numeric_limits<float>::infinity();
  s.add("restricted container", ContainerWorkerConfiguration{restricted});
  s.add("empty task", ContainerWorkerConfiguration{ContainerTaskConfiguration{}});

  // These four go from no case, through an empty case and a file without content, to a file of
  // four bytes that starts with a zero.
  s.add("static content not set", StaticContentConfiguration{});
  s.add("static content empty case", StaticContentConfiguration{EmptyStaticContent{}});
  s.add("static content empty file", StaticContentConfiguration{StaticContent{}});
  s.add("static content", StaticContentConfiguration{StaticContent{std::string("\x00\xff#!", 4)}});

  s.add("sql not set", SqlWorkerConfiguration{});
  s.add("sql validation without schema", SqlWorkerConfiguration{SqlValidationConfiguration{}});
  SqlValidationConfiguration validation;
  SqlNamedColumn named;
  named.name = "";
  SqlNamedColumn typed;
  typed.name = "amount";
  typed.column_type = SqlColumnType{SqlPrimitiveType::Float, true};
  SqlNamedColumn odd;
  // A negative enum number inside nested messages.
  odd.column_type = SqlColumnType{static_cast<SqlPrimitiveType>(-3), false};
  validation.table_schema = SqlTableSchema{{named, typed, odd, SqlNamedColumn{}}};
  s.add("sql validation", SqlWorkerConfiguration{validation});
  SqlComputationConfiguration computation;
  computation.statement = "SELECT * FROM t WHERE name = 'ä'";
  computation.privacy_filter = SqlPrivacyFilter{10};
  computation.constraints = {SqlConstraint{"c"}, SqlConstraint{}};
  computation.table_dependency_mappings = {{"t", "node-1"}, {"", ""}};
  s.add("sql computation", SqlWorkerConfiguration{computation});
  SqlComputationConfiguration zero_filter;
  // The filter is present with its number left at the default, so the message must be encoded
  // although it has no content.
  zero_filter.privacy_filter = SqlPrivacyFilter{};
  s.add("sql privacy filter at zero", SqlWorkerConfiguration{zero_filter});

  s.add("synthetic data empty", SyntheticDataWorkerConfiguration{});
  SyntheticDataWorkerConfiguration synthetic;
  // The columns cover index 0, a positive and a negative index; the last one has neither type nor
  // mask.
  synthetic.columns = {{0, SqlColumnType{SqlPrimitiveType::Integer, false}, SyntheticDataMask{0}},
                       {2, SqlColumnType{SqlPrimitiveType::String, true}, SyntheticDataMask{10}},
                       {-7, std::nullopt, std::nullopt}};
  synthetic.output_original_data_statistics = true;
  synthetic.epsilon = 1.25F;
  s.add("synthetic data", synthetic);
  SyntheticDataWorkerConfiguration nan_epsilon;
  // NaN is not equal to itself, so a comparison has to go by the "nan" text or the encoded bytes.
  nan_epsilon.epsilon = std::numeric_limits<float>::quiet_NaN();
  s.add("synthetic data NaN epsilon", nan_epsilon);
  SyntheticDataWorkerConfiguration tiny;
  // Its magnitude is below the smallest normal float, about 1.18e-38, so code that flushes such
  // values to zero would fail here.
  tiny.epsilon = -1e-40F;  // subnormal
  s.add("synthetic data subnormal epsilon", tiny);
}

// Covers sinks, imports and connectors. Their packaging types nest one choice in another, so
// samples are given for each depth at which the choice can be missing.
void add_sink_samples(Samples& s) {
  s.add("empty S3 sink", S3SinkWorkerConfiguration{});
  S3SinkWorkerConfiguration sink;
  sink.endpoint = "https://bucket.s3.eu-central-1.amazonaws.com";
  sink.region = "eu-central-1";
  S3Upload all;
  all.dependency = "report";
  all.packaging = S3ZipPackaging{S3ZipAllFiles{}};
  S3Upload single;
  single.dependency = "report";
  single.packaging = S3ZipPackaging{S3ZipSingleFile{"key.zip", "a.csv"}};
  S3Upload raw;
  raw.packaging = S3RawPackaging{"raw-key"};
  S3Upload unset_zip;
  // Zip packaging is chosen but not what goes into it; the S3Upload{} at the end of the list has
  // no packaging at all.
  unset_zip.packaging = S3ZipPackaging{};
  sink.uploads = {all, single, raw, unset_zip, S3Upload{}};
  sink.credentials = S3UserCredentials{"credentials"};
  sink.extra = "";
  s.add("rich S3 sink", sink);
  S3SinkWorkerConfiguration gcs;
  gcs.provider = ObjectStorageProvider::Gcs;
  gcs.credentials = S3ManagedCredentials{};
  s.add("GCS export with managed credentials", gcs);
  S3SinkWorkerConfiguration odd;
  // As for the node formats, the cast gives a negative number that must come through as it is.
  odd.provider = static_cast<ObjectStorageProvider>(-2);
  odd.credentials = S3ManagedCredentials{-5};
  odd.extra = "x";
  s.add("S3 sink with unnamed provider", odd);

  s.add("empty import", ObjectStorageImportWorkerConfiguration{});
  s.add("GCS import", ObjectStorageImportWorkerConfiguration{ObjectStorageLocation{"b", "", "k"}, "c",
                                                             ObjectStorageProvider::Gcs});
  s.add("import with empty location",
        ObjectStorageImportWorkerConfiguration{ObjectStorageLocation{}, "", ObjectStorageProvider::Aws});

  s.add("empty connector", ConnectorWorkerConfiguration{});
  s.add("Azure import", ConnectorWorkerConfiguration{"c", ConnectorImport{}});
  s.add("export without target", ConnectorWorkerConfiguration{"", ConnectorExport{}});
  s.add("Azure raw export", ConnectorWorkerConfiguration{"c", ConnectorExport{AzureExport{"d", "", AzureRawPackaging{}}}});
  s.add("Azure zip export",
        ConnectorWorkerConfiguration{"c", ConnectorExport{AzureExport{"d", "p", AzureZipPackaging{AzureZipSingleFile{}}}}});
  // The zip packaging is chosen but its selection is not set, whereas the export above selects a
  // single file with default content.
  s.add("Azure zip export without selection",
        ConnectorWorkerConfiguration{"", ConnectorExport{AzureExport{"", "", AzureZipPackaging{}}}});

  s.add("empty dataset sink", DatasetSinkWorkerConfiguration{});
  DatasetSinkWorkerConfiguration sinks;
  // The file entries have an optional second text, shown here with a value, absent and present but
  // empty. The list also has a zip selection without a case and an input with nothing set.
  sinks.inputs = {
      DatasetSinkWorkerInput{"d", "n", DatasetSinkRawInput{}},
      DatasetSinkWorkerInput{"d", "", DatasetSinkZipSelection{DatasetSinkZipAll{}}},
      DatasetSinkWorkerInput{"", "", DatasetSinkZipSelection{DatasetSinkZipFiles{}}},
      DatasetSinkWorkerInput{"", "n", DatasetSinkZipSelection{DatasetSinkZipFiles{{{"a.csv", std::string("n")}}}}},
      DatasetSinkWorkerInput{
          "", "", DatasetSinkZipSelection{DatasetSinkZipFiles{{{"a", std::nullopt}, {"", std::string()}}}}},
      DatasetSinkWorkerInput{"", "", DatasetSinkZipSelection{}},
      DatasetSinkWorkerInput{},
  };
  sinks.encryption_key_dependency = "key";
  sinks.dataset_import_id = "";
  sinks.is_key_hex_encoded = true;
  s.add("rich dataset sink", sinks);
}

// One endorsement has content, one is present but empty, and the third, dcr_secret, stays absent.
UserAuth rich_user_auth() {
  UserAuth auth;
  auth.pki = Pki{"-----BEGIN CERTIFICATE-----\n", std::string("\x00\x01", 2), "mac"};
  auto& endorsements = auth.enclave_endorsements.emplace();
  endorsements.personal_pki = EnclaveEndorsement{std::string("\x30\x82\xff", 3)};
  endorsements.pv_pki = EnclaveEndorsement{};
  return auth;
}

void add_request_samples(Samples& s) {
  s.add("empty user auth", UserAuth{});
  s.add("rich user auth", rich_user_auth());
  UserAuth only_dcr;
  only_dcr.enclave_endorsements.emplace().dcr_secret = EnclaveEndorsement{"d"};
  // The pki message is present with no field set, which differs from a user auth without it.
  only_dcr.pki.emplace();
  s.add("user auth with empty pki", only_dcr);

  s.add("empty metadata", DataRoomMetadata{});
  s.add("AB media metadata", DataRoomMetadata{0, true, false, 5});
  // The smallest 32-bit integer, written as a subtraction because 2147483648 by itself does not
  // fit an int.
  s.add("odd metadata", DataRoomMetadata{-1, true, true, -2147483647 - 1});

  s.add("empty request", GcgRequest{});
  std::string id("\xab\xcd", 2);
  // Wraps a request body in the outer message. By default the user auth is present but empty; a
  // caller passes nullopt to leave it out, as the sample with the empty representation does.
  auto request = [&](const char* what, GcgRequest::Request r, std::optional<UserAuth> auth = UserAuth{}) {
    GcgRequest g;
    g.user_auth = std::move(auth);
    g.gcg_request = std::move(r);
    s.add(what, g);
  };
  CreateDataRoomRequest create;
  create.data_room = rich_room();
  create.high_level_representation = "{\"v0\":{}}";
  // The metadata goes in as already encoded bytes, with its own length prefix, and not as an
  // embedded message. The dump therefore shows it as hex.
  create.data_room_metadata = encode_length_delimited(DataRoomMetadata{0, true, false, 5});
  request("create data room", create, rich_user_auth());
  CreateDataRoomRequest create_empty;
  create_empty.high_level_representation = "";
  request("create data room, empty representation", create_empty, std::nullopt);
  request("create data room, nothing set", CreateDataRoomRequest{});
  request("retrieve data room", RetrieveDataRoomRequest{id});
  request("retrieve data room, empty id", RetrieveDataRoomRequest{});
  request("retrieve configuration", RetrieveCurrentDataRoomConfigurationRequest{id});
  request("retrieve status", RetrieveDataRoomStatusRequest{id});
  request("update status", UpdateDataRoomStatusRequest{id, 2});
  request("update status, negative", UpdateDataRoomStatusRequest{"", -1});
  request("retrieve audit log", RetrieveAuditLogRequest{id});
  request("publish dataset",
          PublishDatasetRequest{std::string(32, '\x11'), id, "audiences.json", std::string(32, '\x22'), "s"});
  request("retrieve published datasets", RetrievePublishedDatasetsRequest{id});
  request("unpublish dataset", UnpublishDatasetRequest{id, "embeddings"});
  ExecuteComputeRequest execute;
  execute.data_room_id = id;
  execute.compute_node_ids = {"compute", ""};
  execute.spare_flag = true;
  execute.scope_id = "scope";
  // The four entries cover a key with a value, a key without one, a value without a key, and both
  // empty.
  execute.parameters = {{"lal_audience.json", "{\"a\":1}"}, {"generate_audience.json", ""}, {"", "v"}, {"", ""}};
  execute.spare_pairs = {{"p", BytePair{"1", ""}}, {"q", BytePair{}}, {"", BytePair{"", "2"}}};
  request("execute compute", execute);
  request("execute compute, nothing set", ExecuteComputeRequest{});
  ExecuteDevelopmentComputeRequest development;
  development.compute_node_ids = {"n"};
  development.parameters = {{"k", "v"}};
  development.spare_pairs = {{"", BytePair{}}};
  request("execute development compute", development);
  request("job status", JobStatusRequest{"job"});
  request("get results", GetResultsRequest{"job", "node"});
  CreateConfigurationCommitRequest commit;
  commit.commit = rich_commit();
  commit.high_level_representation = "";
  request("create commit", commit);
  request("create commit, nothing set", CreateConfigurationCommitRequest{});
  request("retrieve commit", RetrieveConfigurationCommitRequest{"c"});
  request("merge signature", GenerateMergeApprovalSignatureRequest{"c"});
  MergeConfigurationCommitRequest merge;
  merge.commit_id = "c";
  // The keys are deliberately not in sorted order and mix upper case, lower case and a non-ASCII
  // letter, so a change of order shows in the encoding.
  merge.entries = {{"b", "2"}, {"a", ""}, {"ü", "x"}, {"Z", "y"}};
  merge.high_level_representation = "hl";
  request("merge commit", merge);
  request("commit approvers", RetrieveConfigurationCommitApproversRequest{"c"});
  // The value is present but empty here and absent in the next sample; the number is the largest
  // u64.
  request("cas auxiliary state", CasAuxiliaryStateRequest{id, 18446744073709551615ULL, std::string()});
  request("cas auxiliary state, value absent", CasAuxiliaryStateRequest{"", 0, std::nullopt});
  request("read auxiliary state", ReadAuxiliaryStateRequest{id});
  request("airlock quota", RetrieveUsedAirlockQuotaRequest{id});
  request("results size", GetResultsSizeRequest{"job", ""});
  // No case, one case with content and one case without, as for the other oneofs.
  request("endorsement, no case", EndorsementRequest{});
  request("pki endorsement", EndorsementRequest{PkiEndorsementRequest{"csr"}});
  request("dcr secret endorsement", EndorsementRequest{DcrSecretEndorsementRequest{}});
}

// Picks the alternative by its position in the variant rather than by type, so it stays
// unambiguous even if two alternatives have the same type. Without arguments the alternative is
// default-made, as the calls for empty responses do.
template <std::size_t I, typename... A>
GcgResponse response_of(A&&... args) {
  GcgResponse r;
  r.gcg_response.emplace(std::in_place_index<I>, std::forward<A>(args)...);
  return r;
}

// Follows the pattern of the requests: a response with nothing set, then cases with content and
// cases that are set but empty.
void add_response_samples(Samples& s) {
  s.add("response not set", GcgResponse{});
  s.add("failure", response_of<GcgResponse::Failure>("driver said ✗"));
  s.add("empty failure", response_of<GcgResponse::Failure>(""));
  s.add("created", response_of<GcgResponse::CreateDataRoom>(CreateDataRoomResponse{std::string("\x01\xff", 2)}));
  s.add("created, empty id", response_of<GcgResponse::CreateDataRoom>(CreateDataRoomResponse{std::string()}));
  // Fills the error with zero and empty values beside real ones; the sample after it leaves the
  // same members untouched.
  DataRoomValidationError error;
  error.message = "invalid";
  error.permission_index = 0;
  error.compute_node_id = "";
  error.user_permission_id = "u";
  error.attestation_specification_id = "a";
  error.authentication_method_id = "m";
  s.add("validation error", response_of<GcgResponse::CreateDataRoom>(CreateDataRoomResponse{error}));
  s.add("validation error, nothing present",
        response_of<GcgResponse::CreateDataRoom>(CreateDataRoomResponse{DataRoomValidationError{}}));
  s.add("create, no case", response_of<GcgResponse::CreateDataRoom>(CreateDataRoomResponse{}));
  RetrieveDataRoomResponse retrieved;
  retrieved.data_room = rich_room();
  // The second commit is empty and has to remain as an entry in the list.
  retrieved.commits = {rich_commit(), ConfigurationCommit{}};
  retrieved.high_level_representation = "{}";
  s.add("retrieved room", response_of<GcgResponse::RetrieveDataRoom>(retrieved));
  RetrieveDataRoomResponse retrieved_empty;
  retrieved_empty.high_level_representation = "";
  s.add("retrieved room, empty", response_of<GcgResponse::RetrieveDataRoom>(retrieved_empty));
  RetrieveCurrentDataRoomConfigurationResponse configuration;
  configuration.configuration = rich_room().initial_configuration;
  configuration.pin = std::string(32, '\x07');
  s.add("current configuration", response_of<GcgResponse::RetrieveCurrentDataRoomConfiguration>(configuration));
  s.add("status", response_of<GcgResponse::RetrieveDataRoomStatus>(RetrieveDataRoomStatusResponse{3}));
  s.add("negative status", response_of<GcgResponse::RetrieveDataRoomStatus>(RetrieveDataRoomStatusResponse{-4}));
  s.add("status updated", response_of<GcgResponse::UpdateDataRoomStatus>());
  s.add("audit log", response_of<GcgResponse::RetrieveAuditLog>(RetrieveAuditLogResponse{"log\n"}));
  s.add("published", response_of<GcgResponse::PublishDataset>());
  RetrievePublishedDatasetsResponse datasets;
  datasets.published_datasets = {{"audiences.json", "user@example.com", 1700000000000ULL, std::string(32, '\x09')},
                                 PublishedDataset{}};
  s.add("published datasets", response_of<GcgResponse::RetrievePublishedDatasets>(datasets));
  s.add("unpublished", response_of<GcgResponse::UnpublishDataset>());
  s.add("execute compute", response_of<GcgResponse::ExecuteCompute>(ExecuteComputeResponse{"\x07"}));
  s.add("job status", response_of<GcgResponse::JobStatus>(JobStatusResponse{{"a", ""}}));
  // One zero byte, given with its length, as the literal alone would make an empty chunk.
  s.add("results chunk", response_of<GcgResponse::GetResultsChunk>(GetResultsResponseChunk{std::string("\x00", 1)}));
  s.add("empty 14", response_of<GcgResponse::Empty14>());
  s.add("commit created", response_of<GcgResponse::CreateConfigurationCommit>(CreateConfigurationCommitResponse{"c"}));
  RetrieveConfigurationCommitResponse commit;
  commit.commit = rich_commit();
  commit.high_level_representation = "{}";
  s.add("commit", response_of<GcgResponse::RetrieveConfigurationCommit>(commit));
  s.add("merge signature",
        response_of<GcgResponse::GenerateMergeApprovalSignature>(GenerateMergeApprovalSignatureResponse{"sig"}));
  s.add("empty 18", response_of<GcgResponse::Empty18>());
  s.add("approvers", response_of<GcgResponse::RetrieveConfigurationCommitApprovers>(
                         RetrieveConfigurationCommitApproversResponse{{"x@example.com", ""}}));
  s.add("cas", response_of<GcgResponse::CasAuxiliaryState>(CasAuxiliaryStateResponse{true, 5, std::string()}));
  s.add("cas, no value", response_of<GcgResponse::CasAuxiliaryState>(CasAuxiliaryStateResponse{}));
  s.add("auxiliary state", response_of<GcgResponse::ReadAuxiliaryState>(
                               ReadAuxiliaryStateResponse{{{"u", 1, "v"}, AuxiliaryStateValue{}}}));
  s.add("airlock quotas", response_of<GcgResponse::RetrieveUsedAirlockQuota>(
                              RetrieveUsedAirlockQuotaResponse{{{"airlock", 100, 40}, AirlockQuotaInfo{}}}));
  // More than 32 bits can hold, so a size cut to 32 bits would be noticed.
  s.add("results size", response_of<GcgResponse::GetResultsSize>(GetResultsSizeResponse{12345678901ULL}));
  s.add("endorsement, no case", response_of<GcgResponse::Endorsement>(EndorsementResponse{}));
  s.add("pki endorsement", response_of<GcgResponse::Endorsement>(
                               EndorsementResponse{PkiEndorsementResponse{EnclaveEndorsement{}}}));
  s.add("pki endorsement absent", response_of<GcgResponse::Endorsement>(EndorsementResponse{PkiEndorsementResponse{}}));
  s.add("dcr secret endorsement", response_of<GcgResponse::Endorsement>(EndorsementResponse{
                                      DcrSecretEndorsementResponse{EnclaveEndorsement{"der"}, "secret"}}));
}

// The order here is the order of the printed list. A new group of samples has to be called from
// here to be printed.
void add_samples(Samples& s) {
  s.add("empty data room", DataRoom{});
  s.add("rich data room", rich_room());
  DataRoom affected;
  affected.governance_protocol.emplace().policy.emplace(AffectedDataOwnersApprovePolicy{});
  s.add("affected owners policy", affected);
  // Both members are present but empty: a protocol without a policy and a configuration without
  // elements.
  DataRoom no_policy;
  no_policy.governance_protocol.emplace();
  no_policy.initial_configuration.emplace();
  s.add("policy not set, no elements", no_policy);
  s.add("empty commit", ConfigurationCommit{});
  s.add("rich commit", rich_commit());
  // The same specifications are also embedded in the rich room; here they are encoded as top-level
  // messages.
  for (const auto& spec : attestation_specifications()) s.add("attestation specification", spec);
  add_worker_samples(s);
  add_sink_samples(s);
  add_request_samples(s);
  add_response_samples(s);
}

int run(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  // Built from the tables for whichever command was given; schema reads its list of texts and
  // decode its decoders.
  Registry registry = registry_of(Roots{});
  if (command == "schema") {
    std::cout << "[";
    // One object per line within a single JSON array, with the comma before each object but the
    // first.
    for (std::size_t i = 0; i < registry.schemas.size(); ++i) std::cout << (i ? ",\n" : "") << registry.schemas[i];
    std::cout << "]\n";
    return 0;
  }
  if (command == "samples") {
    Samples samples;
    add_samples(samples);
    std::cout << "[";
    for (std::size_t i = 0; i < samples.lines.size(); ++i) std::cout << (i ? ",\n" : "") << samples.lines[i];
    std::cout << "]\n";
    return 0;
  }
  if (command == "decode") {
    std::string line;
    // A message that cannot be decoded is answered and the loop goes on, while an unknown name or
    // bad hex ends the program with status 2.
    while (std::getline(std::cin, line)) {
      auto space = line.find(' ');
      // Without a space the position is npos, and substr then takes the whole line as the name.
      std::string name = line.substr(0, space);
      auto it = registry.decoders.find(name);
      if (it == registry.decoders.end()) {
        std::cerr << "unknown message " << name << "\n";
        return 2;
      }
      // A name alone stands for empty input, so "DataRoom" asks for zero bytes to be decoded.
      auto bytes = codec::hex_decode(space == std::string::npos ? "" : line.substr(space + 1));
      if (!bytes.has_value()) {
        std::cerr << "bad hex: " << bytes.error().message << "\n";
        return 2;
      }
      std::cout << it->second(*bytes) << "\n";
    }
    return 0;
  }
  std::cerr << "usage: proto_oracle schema | samples | decode\n";
  return 2;
}

}  // namespace
}  // namespace tamric::proto

int main(int argc, char** argv) { return tamric::proto::run(argc, argv); }
