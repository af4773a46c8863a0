// The shared part of the protobuf oracle tool (main.cpp says what it does):
// values and message tables as JSON, the registry of decoders and the
// sample list. The messages are registered and the samples built in several
// files, so that no single unit compiles the codec of every message.
#pragma once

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

namespace tamric::proto::oracle {

// --- values as JSON ----------------------------------------------------------

inline void json_string(std::string& out, std::string_view s) {
  out += '"';
  for (char ch : s) {
    // Where char is signed, a byte such as 0xc3 would be negative, pass the test below 0x20 and be
    // escaped as a control character.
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

// The member type exists only for message kinds, so callers test value in an if constexpr before
// they name it.
template <typename T>
struct is_message_kind : std::false_type {};
template <typename M>
struct is_message_kind<kind::Message<M>> : std::true_type {
  using type = M;
};

// dump_value and dump_message call each other. The declaration must come first, because
// argument-dependent lookup searches the namespace of the message type and not this nested one.
template <typename M>
void dump_message(std::string& out, const M& m);

// The branch follows the kind rather than the C++ type, since text and bytes can both be held in a
// std::string but print differently: text as it is, bytes as hex.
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
    // JSON has no number for NaN or the infinities, so they become quoted strings.
    if (std::isnan(v)) {
      out += "\"nan\"";
    } else if (std::isinf(v)) {
      out += v > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
      char buf[40];
      // Seventeen significant digits are enough to read back the same double, and widening a float
      // is exact. 0.3F prints as 0.30000001192092896.
      std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(v));
      out += buf;
      // Keep it a JSON float, so that -0.0 keeps its sign.
      if (std::string_view(buf).find_first_of(".e") == std::string_view::npos) out += ".0";
    }
  } else if constexpr (std::is_enum_v<typename Kind::value_type>) {
    // Printing the number keeps values that have no enumerator: an enum cast from -1 prints as -1.
    out += std::to_string(static_cast<std::int32_t>(v));
  } else {
    // Integers are written with all their digits, up to 18446744073709551615. A reader that parses
    // JSON numbers as doubles loses precision above 2^53.
    out += std::to_string(v);
  }
}

template <typename Kind, typename Owner, typename Member>
void dump_entry(std::string& out, const Field<Kind, Owner, Member>& f, const Owner& m) {
  const auto& v = f.get(m);
  if constexpr (Field<Kind, Owner, Member>::label == Label::Implicit) {
    dump_value<Kind>(out, v);
  } else if constexpr (Field<Kind, Owner, Member>::label == Label::Optional) {
    // Absent prints as null, while a present empty string prints as "", so presence stays visible
    // in the dump.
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

// A map becomes an array of [key,value] pairs in the container's iteration order. Keys go through
// dump_value like any value, so they need not be strings as in a JSON object.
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
  // The kind argument carries no data; its type alone selects the dump_value for the case that is
  // set.
  f.visit(f.get(m), [&](const auto& c, auto kind, const auto& v) {
    out += "{\"case\":";
    json_string(out, c.field_name);
    out += ",\"value\":";
    dump_value<decltype(kind)>(out, v);
    out += '}';
  });
}

// Fields are written in table order even when they hold defaults, so equal messages give equal
// text. The dump_entry overloads must stay above this template, or the call here would not find
// them.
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
  // The fragment starts with a comma and must follow a member already written. With the prefix
  // key_ it adds "key_type" and, for a message, "key_message".
  out += std::string(",\"") + prefix + "type\":";
  json_string(out, Kind::proto_type);
  if constexpr (is_message_kind<Kind>::value) {
    out += std::string(",\"") + prefix + "message\":";
    json_string(out, schema<typename is_message_kind<Kind>::type>.name);
  }
}

inline const char* label_name(Label label) {
  switch (label) {
    case Label::Implicit: return "implicit";
    case Label::Optional: return "optional";
    case Label::Repeated: return "repeated";
  }
  return "?";
}

// Adding a top-level message walks its table and adds the messages it embeds, filling both members
// together.
struct Registry {
  std::vector<std::string> schemas;  // one JSON object per message
  // Keyed by message name. A decoder takes length-delimited bytes and returns one JSON object, for
  // failures too.
  std::map<std::string, std::function<std::string(std::string_view)>> decoders;

  template <typename M>
  void add();

  // Does nothing for scalar kinds, which is where the walk through embedded messages ends.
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
    // The embedded message builds its own string and appends it to schemas, so nothing of it lands
    // in out.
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
    // Only the value kind is followed, as protobuf does not allow messages as map keys.
    add_kind<V>();
  }

  // A oneof has no field number of its own, so its cases are listed as separate fields that carry
  // the name of the oneof.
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
  // A message embedded in several others is described once.
  if (decoders.count(name)) return;
  // The entry is made before the fields are walked, so a message that contains itself, directly or
  // through others, finds its name here and the recursion stops.
  decoders[name] = [](std::string_view bytes) {
    auto r = decode_length_delimited<M>(bytes);
    std::string out;
    if (!r.has_value()) {
      out = "{\"ok\":false,\"error\":";
      json_string(out, r.error().text());
      return out + "}";
    }
    // The hex is encoded again from the decoded value, not copied from the input, so whatever the
    // decoder drops or changes shows up as a difference.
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
  // Stored after the walk, so newly found embedded messages come before the message that holds
  // them.
  schemas.push_back(std::move(out));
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
    // The hex has the same length-delimited framing that the decoders in Registry accept.
    out += ",\"hex\":\"" + codec::hex_encode(encode_length_delimited(m)) + "\",\"value\":";
    dump_message(out, m);
    lines.push_back(out + "}");
  }
};

// The data room, its configuration and the commit are embedded in the driver
// requests and responses, and all of them are registered and sampled: each of
// these entries and dumps is compiled in one unit (named below), not in every
// unit that reaches it.
extern template void Registry::add<DataRoom>();                 // registry_rooms.cpp
extern template void Registry::add<ConfigurationCommit>();      // registry_rooms.cpp
extern template void Registry::add<DataRoomConfiguration>();    // registry_rooms.cpp
// These declarations stop implicit instantiation, so the named unit must keep its matching
// definition or the link fails.
extern template void dump_message(std::string&, const DataRoom&);              // registry_rooms.cpp
extern template void dump_message(std::string&, const ConfigurationCommit&);   // registry_rooms.cpp
extern template void dump_message(std::string&, const DataRoomConfiguration&);  // registry_rooms.cpp
extern template void dump_message(std::string&, const GcgRequest&);            // registry_requests.cpp
extern template void dump_message(std::string&, const GcgResponse&);           // registry_responses.cpp

// The top-level messages of the oracle, by group (registry_*.cpp); messages
// they embed are found through the tables.
void add_room_messages(Registry& r);
void add_worker_messages(Registry& r);
void add_request_messages(Registry& r);
void add_response_messages(Registry& r);

// A data room and a commit that use every element, shared by the samples of
// the requests and responses that carry them (samples_rooms.cpp).
DataRoom rich_room();
ConfigurationCommit rich_commit();

// The samples, by group (samples_*.cpp).
void add_room_samples(Samples& s);
void add_worker_samples(Samples& s);
// Defined in samples_workers.cpp, beside the worker samples.
void add_sink_samples(Samples& s);
void add_request_samples(Samples& s);
void add_response_samples(Samples& s);

}  // namespace tamric::proto::oracle
