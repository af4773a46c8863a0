// Audience definitions of AB media rooms: advertiser, lookalike and
// rule-based audiences with their filters and combinations. The system acts
// only on the kind, the ids and the references ("source_ref"); every other
// member is read, held and written for the scripts that receive audiences.
//
// Read with Audience::from_json (or json::from_str<Audience>), written with
// Audience::to_json. The readers are instantiated once in audience.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/schema.h"

namespace tamric::ab_media::audience {

enum class AudienceStatus { Ready, Published, PublishedAsIntermediate };
constexpr auto json_schema(json::Tag<AudienceStatus>) {
  return json::enumeration("ready", "published", "published_as_intermediate").or_empty_object();
}

enum class AudienceBooleanOperator { And, Or };
constexpr auto json_schema(json::Tag<AudienceBooleanOperator>) {
  return json::enumeration("and", "or").or_empty_object();
}

enum class AudienceFilterOperator { ContainsAnyOf, ContainsNoneOf, ContainsAllOf, Empty, NotEmpty };
constexpr auto json_schema(json::Tag<AudienceFilterOperator>) {
  return json::enumeration("contains_any_of", "contains_none_of", "contains_all_of", "empty", "not_empty")
      .or_empty_object();
}

enum class AudienceCombinatorOperator { Intersect, Union, Diff };
constexpr auto json_schema(json::Tag<AudienceCombinatorOperator>) {
  return json::enumeration("intersect", "union", "diff").or_empty_object();
}

struct MutableAudienceData {
  std::string name;
  AudienceStatus status = AudienceStatus::Ready;
  std::optional<std::string> created_at;  // not checked
  bool operator==(const MutableAudienceData&) const = default;
};
constexpr auto json_schema(json::Tag<MutableAudienceData>) {
  using M = MutableAudienceData;
  return json::record("MutableAudienceData", json::member("name", &M::name), json::member("status", &M::status),
                      json::member("created_at", &M::created_at));
}

// An operator does not constrain its values: an "empty" filter may carry
// some, a "contains_any_of" filter may have none.
struct AudienceFilter {
  AudienceFilterOperator op = AudienceFilterOperator::ContainsAnyOf;
  std::string attribute;
  std::optional<std::vector<std::string>> values;
  bool operator==(const AudienceFilter&) const = default;
};
constexpr auto json_schema(json::Tag<AudienceFilter>) {
  using F = AudienceFilter;
  return json::record("AudienceFilter", json::member("operator", &F::op), json::member("attribute", &F::attribute),
                      json::member("values", &F::values));
}

struct AudienceFilters {
  AudienceBooleanOperator boolean_op = AudienceBooleanOperator::And;
  std::vector<AudienceFilter> filters;  // may be empty, never null
  bool operator==(const AudienceFilters&) const = default;
};
constexpr auto json_schema(json::Tag<AudienceFilters>) {
  using F = AudienceFilters;
  return json::record("AudienceFilters", json::member("boolean_op", &F::boolean_op),
                      json::member("filters", &F::filters));
}

// One entry of a rule-based audience's "combine" list.
struct AudienceCombinator {
  AudienceCombinatorOperator op = AudienceCombinatorOperator::Intersect;
  std::string source_ref;
  std::optional<AudienceFilters> filters;
  bool operator==(const AudienceCombinator&) const = default;
};
constexpr auto json_schema(json::Tag<AudienceCombinator>) {
  using C = AudienceCombinator;
  return json::record("AudienceCombinator", json::member("operator", &C::op),
                      json::member("source_ref", &C::source_ref), json::member("filters", &C::filters));
}

struct Audience {
  struct Advertiser {
    std::string id;
    std::string audience_type;
    std::optional<std::uint32_t> audience_size;
    std::optional<MutableAudienceData> mutable_data;
    bool operator==(const Advertiser&) const = default;
  };
  struct Lookalike {
    std::string id;
    std::string source_ref;
    std::uint32_t reach = 0;
    std::optional<bool> exclude_seed_audience;
    std::optional<MutableAudienceData> mutable_data;
    bool operator==(const Lookalike&) const = default;
  };
  struct RuleBased {
    std::string id;
    std::string source_ref;
    std::optional<AudienceFilters> filters;
    std::optional<std::vector<AudienceCombinator>> combine;
    std::optional<MutableAudienceData> mutable_data;
    bool operator==(const RuleBased&) const = default;
  };

  // "kind": "advertiser", "lookalike", "rulebased".
  std::variant<Advertiser, Lookalike, RuleBased> value;

  const std::string& id() const;
  bool is_lookalike() const { return std::holds_alternative<Lookalike>(value); }

  // One audience at the reader's position: an object tagged by "kind"
  // wherever it stands, or an array of the kind and the members in order.
  static bool from_json(json::Reader& r, Audience& out);
  static bool from_json(json::ValueIn& in, const json::Value& v, Audience& out);
  // Compact: "kind" first, every member in declaration order, null for no value.
  void to_json(std::string& out) const;
  std::string to_json() const;

  bool operator==(const Audience&) const = default;
};

constexpr auto json_schema(json::Tag<Audience::Advertiser>) {
  using A = Audience::Advertiser;
  return json::record("Advertiser", json::member("id", &A::id), json::member("audience_type", &A::audience_type),
                      json::member("audience_size", &A::audience_size), json::member("mutable", &A::mutable_data));
}
constexpr auto json_schema(json::Tag<Audience::Lookalike>) {
  using L = Audience::Lookalike;
  return json::record("Lookalike", json::member("id", &L::id), json::member("source_ref", &L::source_ref),
                      json::member("reach", &L::reach),
                      json::member("exclude_seed_audience", &L::exclude_seed_audience),
                      json::member("mutable", &L::mutable_data));
}
constexpr auto json_schema(json::Tag<Audience::RuleBased>) {
  using R = Audience::RuleBased;
  return json::record("RuleBased", json::member("id", &R::id), json::member("source_ref", &R::source_ref),
                      json::member("filters", &R::filters), json::member("combine", &R::combine),
                      json::member("mutable", &R::mutable_data));
}

void write_audience(std::string& out, const Audience& audience);
constexpr auto json_schema(json::Tag<Audience>) {
  return json::custom<Audience>(&Audience::from_json, &Audience::from_json, &write_audience);
}

// A copy without a value in "mutable", as audiences are sent to computations.
Audience strip_mutable_data(const Audience& audience);

}  // namespace tamric::ab_media::audience
