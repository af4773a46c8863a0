// Small record, union and enumeration types that exercise the JSON layer the
// way the families' types will.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/json.h"

namespace tamric::json_demo {

struct R {
  std::uint32_t a = 0;
  bool operator==(const R&) const = default;
};
// Found by argument-dependent lookup through Tag<R>, so the function has to stay in the namespace
// of the type it describes.
constexpr auto json_schema(json::Tag<R>) { return json::record("R", json::member("a", &R::a)); }

enum class Color { Red, Green, Blue };
// Names are given without their enumerators, so only position ties them together. Keep this list
// in the order of the enum: Green is the second enumerator and takes "GREEN".
constexpr auto json_schema(json::Tag<Color>) { return json::enumeration("RED", "GREEN", "BLUE"); }

enum class Side { Left, Right };
constexpr auto json_schema(json::Tag<Side>) { return json::enumeration("LEFT", "RIGHT"); }

// Has no json_schema function; its schema is the variable template specialization further down.
struct TableMapping {
  std::string table_name;
  std::string node_id;
  bool operator==(const TableMapping&) const = default;
};

struct Settings {
  std::string name;
  std::optional<std::int64_t> limit;      // written as null when not set
  std::optional<std::string> comment;     // left out when not set
  bool drop_invalid_rows = true;          // absent: true
  std::vector<TableMapping> dependencies;
  Color color = Color::Red;
  float epsilon = 0;
  std::optional<float> scale;
  json::Value extra;
  bool operator==(const Settings&) const = default;
};
// JSON keys are spelled out apart from the C++ names, as with dropInvalidRows. The default for
// that key is given here and also in the struct's initializer, so change both together. An
// initializer alone does not make a key optional: epsilon has one but is described as a plain
// member.
constexpr auto json_schema(json::Tag<Settings>) {
  return json::record("Settings",
      json::member("name", &Settings::name),
      json::optional_member("limit", &Settings::limit),
      json::omittable_member("comment", &Settings::comment),
      json::defaulted_member("dropInvalidRows", &Settings::drop_invalid_rows, true),
      json::member("dependencies", &Settings::dependencies),
      json::member("color", &Settings::color),
      json::member("epsilon", &Settings::epsilon),
      json::optional_member("scale", &Settings::scale),
      json::defaulted_member("extra", &Settings::extra));
}

struct Empty {
  bool operator==(const Empty&) const = default;
};
constexpr auto json_schema(json::Tag<Empty>) { return json::record("Empty"); }

// Unit and empty cases need no schema of their own.
struct NoPayload {
  bool operator==(const NoPayload&) const = default;
};
struct Nothing {
  bool operator==(const Nothing&) const = default;
};

struct Kind {
  std::variant<R, TableMapping, NoPayload, Nothing> value;
  bool operator==(const Kind&) const = default;
};
// Cases pair with the variant's alternatives by position: "r" with R, "mapping" with TableMapping,
// "none" with NoPayload and "nothing" with Nothing. Reordering one list without the other would
// attach names to the wrong types.
constexpr auto json_schema(json::Tag<Kind>) {
  return json::tagged_union("Kind", &Kind::value,
      json::payload("r"), json::payload("mapping"), json::unit("none"), json::empty("nothing"));
}

// A union whose type is the variant itself, recursive through a list.
struct Expr;
struct Leaf {
  std::string name;
  bool operator==(const Leaf&) const = default;
};
constexpr auto json_schema(json::Tag<Leaf>) { return json::record("Leaf", json::member("name", &Leaf::name)); }
struct Expr {
  // The recursion has to go through the vector, which may be named with an incomplete element
  // type. An Expr held directly in the variant would need infinite size.
  std::variant<std::vector<Expr>, Leaf> value;
  bool operator==(const Expr&) const = default;
};
constexpr auto json_schema(json::Tag<Expr>) {
  return json::tagged_union("Expr", &Expr::value, json::payload("and"), json::payload("has"));
}

using Pair = std::variant<R, NoPayload>;

}  // namespace tamric::json_demo

// The specialization form, for a type declared elsewhere.
template <>
inline constexpr auto tamric::json::schema<tamric::json_demo::TableMapping> =
    tamric::json::record("TableMapping",
        tamric::json::member("tableName", &tamric::json_demo::TableMapping::table_name),
        tamric::json::member("nodeId", &tamric::json_demo::TableMapping::node_id));

// Pair is an alias for the variant itself, so there is no member pointer to pass. Specializations
// must stand in a namespace that encloses tamric::json, which is why json_demo is closed before
// them and reopened after, and they must come before the first use that would instantiate the
// schema.
template <>
inline constexpr auto tamric::json::schema<tamric::json_demo::Pair> =
    tamric::json::tagged_union("Pair", tamric::json::payload("r"), tamric::json::unit("u"));

namespace tamric::json_demo {

// Stores just the known value. When known is empty, nothing of the original input remains in the
// object.
struct RequirementOrUnknown {
  std::optional<Kind> known;
  bool operator==(const RequirementOrUnknown&) const = default;
};
constexpr auto json_schema(json::Tag<RequirementOrUnknown>) {
  return json::known_or_unknown("RequirementOrUnknown", &RequirementOrUnknown::known);
}

struct ComputeOrUnknown {
  std::optional<R> known;
  bool operator==(const ComputeOrUnknown&) const = default;
};
// Differs from the wrapper above by naming the Unknown mode explicitly, where the other one relies
// on the default.
constexpr auto json_schema(json::Tag<ComputeOrUnknown>) {
  return json::known_or_unknown("ComputeOrUnknown", &ComputeOrUnknown::known, json::Unknown::AnyValue);
}

}  // namespace tamric::json_demo
