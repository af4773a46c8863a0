// The data lab document that Python holds between calls:
//   {"v0": {"features": [...], "provides": {...}, "compute": {"vN": payload} | null}}
// A compute part that does not read as a versioned payload becomes Unknown
// instead of failing the document, so the features and the provided
// requirements of a data lab stay readable whatever its compute version.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data_lab/compute.h"
#include "feature/requirements.h"
#include "json/error.h"
#include "json/schema.h"
#include "json/value.h"

namespace tamric::data_lab {

// Alternative I holds the payload of compute version I.
struct DataLabCompute {
  using Value = std::variant<DataLabComputeV0, DataLabComputeV1, DataLabComputeV2, DataLabComputeV3,
                             DataLabComputeV4, DataLabComputeV5, DataLabComputeV6, DataLabComputeV7,
                             DataLabComputeV8, DataLabComputeV9, DataLabComputeV10, DataLabComputeV11,
                             DataLabComputeV12, DataLabComputeV13, DataLabComputeV14, DataLabComputeV15>;
  Value value;

  std::size_t version() const { return value.index(); }
  std::string_view tag() const { return kComputeTags[value.index()]; }
  bool operator==(const DataLabCompute&) const = default;

  // From an already parsed value: an object with one member "v0" ... "v15"
  // holding that version's payload (messages without position).
  static json::Result<DataLabCompute> from_json(const json::Value& value);
  // {"vN":payload}, compact.
  std::string to_json() const;
};

static_assert(std::variant_size_v<DataLabCompute::Value> == kComputeVersionCount);

constexpr auto json_schema(json::Tag<DataLabCompute>) {
  return json::tagged_union("DataLabCompute", &DataLabCompute::value, json::payload("v0"), json::payload("v1"),
                            json::payload("v2"), json::payload("v3"), json::payload("v4"), json::payload("v5"),
                            json::payload("v6"), json::payload("v7"), json::payload("v8"), json::payload("v9"),
                            json::payload("v10"), json::payload("v11"), json::payload("v12"),
                            json::payload("v13"), json::payload("v14"), json::payload("v15"));
}
// Sixteen payload records: compiled once, in document.cpp.
TAMRIC_JSON_COMPILED_ONCE(DataLabCompute);

// Empty for Unknown: whatever well-formed value did not read as a
// DataLabCompute. Nothing of such a value is kept; it is written as null.
struct DataLabComputeOrUnknown {
  std::optional<DataLabCompute> known;
  bool operator==(const DataLabComputeOrUnknown&) const = default;
};

constexpr auto json_schema(json::Tag<DataLabComputeOrUnknown>) {
  return json::known_or_unknown("DataLabComputeOrUnknown", &DataLabComputeOrUnknown::known,
                                json::Unknown::AnyValue);
}

// The distinct feature names of a data lab; compilers look up single names.
using FeatureSet = std::set<std::string, std::less<>>;

struct DataLabV0 {
  // In the given order, duplicates kept; any text is a name.
  std::vector<std::string> features;
  feature::Requirements provides;
  DataLabComputeOrUnknown compute;

  FeatureSet feature_set() const { return FeatureSet(features.begin(), features.end()); }
  bool operator==(const DataLabV0&) const = default;
};

constexpr auto json_schema(json::Tag<DataLabV0>) {
  return json::record("DataLabV0",
                      json::member("features", &DataLabV0::features),
                      json::member("provides", &DataLabV0::provides),
                      json::member("compute", &DataLabV0::compute));
}

// The document, versioned by a single tag "v0".
struct DataLab {
  std::variant<DataLabV0> value;

  DataLabV0& v0() { return std::get<0>(value); }
  const DataLabV0& v0() const { return std::get<0>(value); }
  bool operator==(const DataLab&) const = default;

  // The whole text: the document, then only whitespace.
  static json::Result<DataLab> from_json(std::string_view text);
  // Compact, members in declaration order; cannot fail.
  std::string to_json() const;
};

constexpr auto json_schema(json::Tag<DataLab>) {
  return json::tagged_union("DataLab", &DataLab::value, json::payload("v0"));
}
TAMRIC_JSON_COMPILED_ONCE(DataLab);

}  // namespace tamric::data_lab
