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

namespace tamric::proto {
namespace {

template <typename... M>
struct TypeList {};

// The top-level messages of the oracle.
using Roots = TypeList<DataRoom, ConfigurationCommit, AttestationSpecification>;

// --- values as JSON ----------------------------------------------------------

void json_string(std::string& out, std::string_view s) {
  out += '"';
  for (char ch : s) {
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

template <typename T>
struct is_message_kind : std::false_type {};
template <typename M>
struct is_message_kind<kind::Message<M>> : std::true_type {
  using type = M;
};

template <typename M>
void dump_message(std::string& out, const M& m);

template <typename Kind>
void dump_value(std::string& out, const typename Kind::value_type& v) {
  if constexpr (is_message_kind<Kind>::value) {
    dump_message(out, v);
  } else if constexpr (std::is_same_v<Kind, kind::Text>) {
    json_string(out, v);
  } else if constexpr (std::is_same_v<Kind, kind::Bytes>) {
    json_string(out, codec::hex_encode(v));
  } else if constexpr (std::is_same_v<Kind, kind::Bool>) {
    out += v ? "true" : "false";
  } else if constexpr (std::is_floating_point_v<typename Kind::value_type>) {
    if (std::isnan(v)) {
      out += "\"nan\"";
    } else if (std::isinf(v)) {
      out += v > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(v));
      out += buf;
    }
  } else if constexpr (std::is_enum_v<typename Kind::value_type>) {
    out += std::to_string(static_cast<std::int32_t>(v));
  } else {
    out += std::to_string(v);
  }
}

template <typename Kind, typename Owner, typename Member>
void dump_entry(std::string& out, const Field<Kind, Owner, Member>& f, const Owner& m) {
  const auto& v = f.get(m);
  if constexpr (Field<Kind, Owner, Member>::label == Label::Implicit) {
    dump_value<Kind>(out, v);
  } else if constexpr (Field<Kind, Owner, Member>::label == Label::Optional) {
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
  if (!f.get(m)) {
    out += "null";
    return;
  }
  f.visit(f.get(m), [&](const auto& c, auto kind, const auto& v) {
    out += "{\"case\":";
    json_string(out, c.field_name);
    out += ",\"value\":";
    dump_value<decltype(kind)>(out, v);
    out += '}';
  });
}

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
  out += std::string(",\"") + prefix + "type\":";
  json_string(out, Kind::proto_type);
  if constexpr (is_message_kind<Kind>::value) {
    out += std::string(",\"") + prefix + "message\":";
    json_string(out, schema<typename is_message_kind<Kind>::type>.name);
  }
}

const char* label_name(Label label) {
  switch (label) {
    case Label::Implicit: return "implicit";
    case Label::Optional: return "optional";
    case Label::Repeated: return "repeated";
  }
  return "?";
}

struct Registry {
  std::vector<std::string> schemas;  // one JSON object per message
  std::map<std::string, std::function<std::string(std::string_view)>> decoders;

  template <typename M>
  void add();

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
    add_kind<V>();
  }

  template <typename Owner, typename Variant, typename... Cases>
  void describe(std::string& out, const Oneof<Owner, Variant, Cases...>& f) {
    using O = Oneof<Owner, Variant, Cases...>;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool first = true;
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
        add_kind<typename O::template case_kind<J>>();
      };
      (one(std::integral_constant<std::size_t, I>{}), ...);
    }(std::make_index_sequence<O::case_count>{});
  }
};

template <typename M>
void Registry::add() {
  std::string name = schema<M>.name;
  if (decoders.count(name)) return;
  decoders[name] = [](std::string_view bytes) {
    auto r = decode_length_delimited<M>(bytes);
    std::string out;
    if (!r.has_value()) {
      out = "{\"ok\":false,\"error\":";
      json_string(out, r.error().text());
      return out + "}";
    }
    out = "{\"ok\":true,\"hex\":\"" + codec::hex_encode(encode_length_delimited(*r)) + "\",\"value\":";
    dump_message(out, *r);
    return out + "}";
  };
  std::string out = "{\"name\":";
  json_string(out, name);
  out += ",\"fields\":[";
  bool first = true;
  for_each_field<M>([&](const auto& e) {
    if (!first) out += ',';
    first = false;
    describe(out, e);
  });
  out += "]}";
  schemas.push_back(std::move(out));
}

template <typename... M>
Registry registry_of(TypeList<M...>) {
  Registry r;
  (r.add<M>(), ...);
  return r;
}

// --- samples -------------------------------------------------------------------

struct Samples {
  std::vector<std::string> lines;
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

ConfigurationElement element(std::string id, ConfigurationElement::Element e) {
  ConfigurationElement el;
  el.id = std::move(id);
  el.element = std::move(e);
  return el;
}

std::vector<AttestationSpecification> attestation_specifications() {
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

DataRoom rich_room() {
  DataRoom room;
  room.id = "räum-✓";
  room.name = "Demo \"room\"\n\ttab";
  room.description = "日本語 and emoji 😀";
  room.governance_protocol.emplace().policy.emplace(StaticDataRoomPolicy{});
  auto& elements = room.initial_configuration.emplace().elements;

  elements.push_back(element("leaf", ComputeNode{"users", ComputeNodeLeaf{true}, std::nullopt}));
  elements.push_back(element("leaf-optional", ComputeNode{"", ComputeNodeLeaf{false}, std::nullopt}));
  ComputeNodeBranch branch;
  branch.config = std::string("\x10\x0a\x0e\x0a\x06python\xff\x00", 13);
  branch.dependencies = {"users", "", "ü"};
  branch.output_format = ComputeNodeFormat::Zip;
  branch.protocol.emplace().version = 7;
  branch.attestation_specification_id = "attestation_specification-x";
  elements.push_back(element("branch", ComputeNode{"script", branch, std::nullopt}));
  ComputeNodeBranch odd;
  odd.output_format = static_cast<ComputeNodeFormat>(7);
  odd.protocol.emplace();
  elements.push_back(element("branch-7", ComputeNode{"", odd, std::nullopt}));
  ComputeNodeBranch negative;
  negative.output_format = static_cast<ComputeNodeFormat>(-1);
  elements.push_back(element("branch-negative", ComputeNode{"", negative, std::nullopt}));
  elements.push_back(element("param", ComputeNode{"p", ComputeNodeParameter{true}, RateLimitingConfig{}}));
  RateLimitingConfig window;
  window.method = WindowRateLimitingConfig{60, 3};
  elements.push_back(element("airlock", ComputeNode{"a", ComputeNodeAirlock{18446744073709551615ULL, "leaf"}, window}));
  elements.push_back(element("airlock-empty", ComputeNode{"", ComputeNodeAirlock{}, RateLimitingConfig{
                                                                                         WindowRateLimitingConfig{}}}));
  elements.push_back(element("no-node", ComputeNode{}));
  elements.push_back(ConfigurationElement{});
  for (auto& spec : attestation_specifications()) elements.push_back(element("spec", spec));

  UserPermission user;
  user.email = "user@example.com";
  user.authentication_method_id = "auth";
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

  AuthenticationMethod all;
  all.personal_pki = PkiPolicy{"-----BEGIN CERTIFICATE-----\n"};
  all.pv_pki = PkiPolicy{};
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
  c.data_room_id = std::string("\x01\x02\x00\xff", 4);
  c.data_room_history_pin = std::string(32, '\xab');
  AddModification add;
  add.element = element("n", ComputeNode{"n", ComputeNodeLeaf{true}, std::nullopt});
  ChangeModification change_empty;
  change_empty.element.emplace();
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

void add_samples(Samples& s) {
  s.add("empty data room", DataRoom{});
  s.add("rich data room", rich_room());
  DataRoom affected;
  affected.governance_protocol.emplace().policy.emplace(AffectedDataOwnersApprovePolicy{});
  s.add("affected owners policy", affected);
  DataRoom no_policy;
  no_policy.governance_protocol.emplace();
  no_policy.initial_configuration.emplace();
  s.add("policy not set, no elements", no_policy);
  s.add("empty commit", ConfigurationCommit{});
  s.add("rich commit", rich_commit());
  for (const auto& spec : attestation_specifications()) s.add("attestation specification", spec);
}

int run(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  Registry registry = registry_of(Roots{});
  if (command == "schema") {
    std::cout << "[";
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
    while (std::getline(std::cin, line)) {
      auto space = line.find(' ');
      std::string name = line.substr(0, space);
      auto it = registry.decoders.find(name);
      if (it == registry.decoders.end()) {
        std::cerr << "unknown message " << name << "\n";
        return 2;
      }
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
