// What a media insights or AB media data room consumes: optional flags and
// one formula over flags that what a data lab provides must satisfy.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "feature/requirements.h"
#include "json/json.h"

namespace tamric::media_common {

struct RequirementExpression;

// The three connectives hold their member formulas, written as bare arrays:
// {"or":[...]}, {"and":[...]}, {"exclusiveOr":[...]}.
struct Or {
  std::vector<RequirementExpression> members;
  bool operator==(const Or&) const = default;
};
struct And {
  std::vector<RequirementExpression> members;
  bool operator==(const And&) const = default;
};
struct ExclusiveOr {
  std::vector<RequirementExpression> members;
  bool operator==(const ExclusiveOr&) const = default;
};

template <typename L>
bool read_members(json::Reader& r, L& out) {
  return json::read(r, out.members);
}
template <typename L>
bool read_members_from(json::ValueIn& in, const json::Value& v, L& out) {
  return json::read(in, v, out.members);
}
template <typename L>
void write_members(std::string& out, const L& list) {
  json::write(out, list.members);
}
template <typename L>
constexpr auto members_schema() {
  return json::custom<L>(read_members<L>, read_members_from<L>, write_members<L>);
}
constexpr auto json_schema(json::Tag<Or>) { return members_schema<Or>(); }
constexpr auto json_schema(json::Tag<And>) { return members_schema<And>(); }
constexpr auto json_schema(json::Tag<ExclusiveOr>) { return members_schema<ExclusiveOr>(); }

// The flags a formula is evaluated over; they live elsewhere, possibly in
// several lists.
using FlagRefs = std::vector<std::reference_wrapper<const feature::RequirementFlag>>;

// The JSON nesting limit bounds the depth of a formula read from JSON (two
// levels per formula level), and so the recursion of evaluation.
struct RequirementExpression {
  // The last case is "has": the flag sought.
  std::variant<Or, And, ExclusiveOr, feature::RequirementFlag> value;
  bool operator==(const RequirementExpression&) const = default;

  // or: some member holds (empty: false); and: every member holds (empty:
  // true); exclusive or: exactly one member holds; has: some flag of the
  // list matches the sought one.
  bool is_satisfied_by(const FlagRefs& flags) const;
};
constexpr auto json_schema(json::Tag<RequirementExpression>) {
  return json::tagged_union("RequirementExpression", &RequirementExpression::value,
      json::payload("or"), json::payload("and"), json::payload("exclusiveOr"), json::payload("has"));
}

struct ConsumerRequirements {
  std::vector<feature::RequirementFlag> optional;
  std::optional<RequirementExpression> required;  // absent: no formula
  bool operator==(const ConsumerRequirements&) const = default;

  // A deep copy: the compilers and the checks work on their own.
  ConsumerRequirements clone() const { return *this; }

  // Whether a data lab providing `provider` can serve this room: the formula
  // holds over all provided flags, and every flag the provider requires is
  // named by the room (among its optional flags, or by a top-level member of
  // its formula that holds over that flag alone).
  bool is_compatible_with(const feature::Requirements& provider) const;
};
constexpr auto json_schema(json::Tag<ConsumerRequirements>) {
  return json::record("ConsumerRequirements",
      json::member("optional", &ConsumerRequirements::optional),
      json::optional_member("required", &ConsumerRequirements::required));
}

}  // namespace tamric::media_common
