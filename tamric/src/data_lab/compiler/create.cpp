/*
 * Turns a creation request into a data lab whose payload, feature names and requirements belong to
 * one version. The visit in create_data_lab fixes that version at compile time; the number picks a
 * column in each of two constant tables, and the rows whose cell holds for the request's switches
 * become the output, in row order. The switches are not copied into the payload, so the document
 * keeps them only as the features and requirements they led to. Both tables are read before the
 * payload takes over the request's texts.
 */
#include "data_lab/compiler/create.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "feature/matching_id.h"
#include "feature/requirements.h"

namespace tamric::data_lab::compiler {

namespace {

// A cell of the tables: whether a flag is there for a request.
enum class When : std::uint8_t {
  // Has the value zero, so a cell left out at the end of a row reads as Never without a compile
  // error.
  Never,
  Always,
  HasSegments,
  HasDemographics,
  HasEmbeddings,
  ForceSparkValidation,
  DropInvalidRows,
};

// Works on the members common to all versions. A switch that a version's request lacks still has
// its default here, so the tables put Y or N in those columns instead of asking it.
bool holds(When when, const CreateDataLabComputeMembers& request) {
  switch (when) {
    case When::Never: return false;
    case When::Always: return true;
    case When::HasSegments: return request.has_segments;
    case When::HasDemographics: return request.has_demographics;
    case When::HasEmbeddings: return request.has_embeddings;
    case When::ForceSparkValidation: return request.force_spark_validation;
    case When::DropInvalidRows: return request.drop_invalid_rows;
  }
  // Reached only by a value outside the enumerators, which then counts as not there.
  return false;
}

// The cells of the tables: Y always, N never, else the request's switch.
constexpr When Y = When::Always;
constexpr When N = When::Never;
constexpr When Sg = When::HasSegments;
constexpr When Dm = When::HasDemographics;
constexpr When Em = When::HasEmbeddings;
constexpr When Fs = When::ForceSparkValidation;
constexpr When Dr = When::DropInvalidRows;

// --- the feature list ---------------------------------------------------------------
// Versions that create the same features share a column.

constexpr std::size_t kFeatureColumns = 11;
// Indexed by version: v8 gives 6, the seventh cell of a row, and v10 gives 7. A new version needs
// its own entry, since a missing one would be filled with 0 and share the v0 column.
constexpr std::array<std::size_t, kComputeVersionCount> kFeatureColumnOf = {
    0, 0,           // v0, v1
    1, 1,           // v2, v3
    2, 3, 4, 5, 6,  // v4, v5, v6, v7, v8
    7, 7, 7, 7,     // v9 to v12
    8, 9, 10,       // v13, v14, v15
};

// Has one cell per column, not per version; the name refers to a literal and is copied when the
// feature is added.
struct FeatureRow {
  std::string_view name;
  std::array<When, kFeatureColumns> when;
};

// Read top to bottom; the names of a version are its rows that hold.
constexpr std::array<FeatureRow, 16> kFeatureRows = {{
    //                                              v0-1 v2-3 v4  v5  v6  v7  v8 v9-12 v13 v14 v15
    {"USE_ANNOTATED_PARQUET_VALIDATION",            {N,  N,   N,  N,  N,  N,  N,  N,   N,  N,  Y}},
    {"VALIDATION_FILE_TYPE_DETECTION",              {N,  N,   N,  N,  N,  N,  N,  N,   N,  Y,  Y}},
    {"FIXED_MULTIPLE_MATCHING_ID_BUG",              {N,  N,   N,  N,  N,  N,  N,  N,   Y,  Y,  Y}},
    {"FIXED_VALIDATION_DROP_DUPLICATES_BUG",        {N,  N,   N,  N,  N,  N,  Y,  Y,   Y,  Y,  Y}},
    {"FIXED_VALIDATION_DROP_DUPLICATES_BUG_PANDAS", {N,  N,   N,  N,  N,  N,  N,  Y,   Y,  Y,  Y}},
    {"COMPUTE_STATISTICS",                          {Y,  Y,   Y,  Y,  Y,  Y,  Y,  Y,   Y,  Y,  Y}},
    {"VALIDATE_MATCHING",                           {Y,  Y,   Y,  Y,  Y,  Y,  Y,  Y,   Y,  Y,  Y}},
    {"OPTIONAL_SEGMENTS_DATASET",                   {N,  Y,   Y,  Y,  Y,  Y,  Y,  Y,   Y,  Y,  Y}},
    {"FIXED_DEMOGRAPHICS_NA_BUG",                   {N,  N,   N,  Y,  Y,  Y,  Y,  Y,   Y,  Y,  Y}},
    {"FIXED_SEGMENTS_DIST_DEDUPE_BUG",              {N,  N,   N,  N,  Y,  Y,  Y,  Y,   Y,  Y,  Y}},
    {"MDCR_DATA_NODE_NAMES",                        {N,  N,   N,  N,  N,  Y,  Y,  Y,   Y,  Y,  Y}},
    {"VALIDATE_SEGMENTS",                           {Y,  Sg,  Sg, Sg, Sg, Sg, Sg, Sg,  Sg, Sg, Sg}},
    {"VALIDATE_DEMOGRAPHICS",                       {Dm, Dm,  Dm, Dm, Dm, Dm, Dm, Dm,  Dm, Dm, Dm}},
    {"VALIDATE_EMBEDDINGS",                         {Em, Em,  Em, Em, Em, Em, Em, Em,  Em, Em, Em}},
    {"FORCE_SPARK_VALIDATION",                      {N,  N,   Fs, Fs, Fs, Fs, Fs, Fs,  Fs, Fs, Fs}},
    {"DROP_INVALID_ROWS",                           {N,  N,   N,  N,  N,  Dr, Dr, Dr,  Dr, Dr, Dr}},
}};

// A v4 request with only forceSparkValidation set reads column 2 and gives COMPUTE_STATISTICS,
// VALIDATE_MATCHING, OPTIONAL_SEGMENTS_DATASET and FORCE_SPARK_VALIDATION, in that order.
std::vector<std::string> features_of(std::size_t version, const CreateDataLabComputeMembers& request) {
  std::vector<std::string> features;
  for (const auto& row : kFeatureRows) {
    if (holds(row.when[kFeatureColumnOf[version]], request)) features.emplace_back(row.name);
  }
  return features;
}

// --- the provided requirements -------------------------------------------------------

constexpr std::size_t kRequirementColumns = 4;
// Separate from the feature columns because the versions group differently here: v5 is column 2 in
// this table but 3 in the other.
constexpr std::array<std::size_t, kComputeVersionCount> kRequirementColumnOf = {
    0,                          // v0
    1,                          // v1
    2, 2, 2, 2, 2,              // v2 to v6
    3, 3, 3, 3, 3, 3, 3, 3, 3,  // v7 to v15
};

// Tells flag_of how to build a row's flag: the first two use the row's name, the matching id ones
// take their content from the request.
enum class FlagValue : std::uint8_t {
  Dataset,
  Supported,
  MatchingIdFormat,   // a property: the format's name
  MatchingIdHashing,  // a property: "SHA256_HEX" or "UNHASHED"
};

// In the two matching id rows the name only labels the row, since flag_of does not pass it on.
struct RequirementRow {
  bool required;  // else optional
  std::string_view name;
  FlagValue value;
  std::array<When, kRequirementColumns> when;
};

// SEGMENTS_DATA is Y for v0 and v1 because their requests have no hasSegments to ask.
constexpr std::array<RequirementRow, 8> kRequirementRows = {{
    //                                                                           v0  v1  v2-6 v7-15
    {false, "MATCHING_DATA",                           FlagValue::Dataset,           {Y,  Y,  Y,  Y}},
    {false, "SEGMENTS_DATA",                           FlagValue::Dataset,           {Y,  Y,  Sg, Sg}},
    {false, "DEMOGRAPHICS_DATA",                       FlagValue::Dataset,           {Dm, Dm, Dm, Dm}},
    {false, "EMBEDDINGS_DATA",                         FlagValue::Dataset,           {Em, Em, Em, Em}},
    {false, "MATCHING_DATA_USER_ID_FORMAT",            FlagValue::MatchingIdFormat,  {Y,  Y,  Y,  Y}},
    {false, "MATCHING_DATA_USER_ID_HASHING_ALGORITHM", FlagValue::MatchingIdHashing, {Y,  Y,  Y,  Y}},
    {true,  "MULTIPLE_MATCHING_ID",                    FlagValue::Supported,         {N,  Y,  Y,  Y}},
    {true,  "DROP_INVALID_ROWS",                       FlagValue::Supported,         {N,  N,  N,  Dr}},
}};

Result<feature::RequirementFlag> flag_of(const RequirementRow& row, const CreateDataLabComputeMembers& request) {
  switch (row.value) {
    case FlagValue::Dataset: return feature::RequirementFlag::dataset(row.name);
    case FlagValue::Supported: return feature::RequirementFlag::supported(row.name);
    case FlagValue::MatchingIdFormat: return feature::matching_id_format_requirement(request.matching_id_format);
    case FlagValue::MatchingIdHashing:
      return feature::matching_id_hashing_requirement(request.matching_id_hashing_algorithm);
  }
  // Every enumerator returns above; a new FlagValue without a case would end here.
  panic("requirement row without a value");
}

// A v7 request with hasSegments set, the other two has-switches false and dropInvalidRows absent
// gets four optional flags (matching, segments, format, hashing) and two required ones,
// MULTIPLE_MATCHING_ID and DROP_INVALID_ROWS.
Result<feature::Requirements> requirements_of(std::size_t version, const CreateDataLabComputeMembers& request) {
  feature::Requirements provides;
  for (const auto& row : kRequirementRows) {
    // Skipped before the flag is built, so a row that does not apply cannot fail the request.
    if (!holds(row.when[kRequirementColumnOf[version]], request)) continue;
    feature::RequirementFlag flag = TRY(flag_of(row, request));
    (row.required ? provides.required : provides.optional).push_back(std::move(flag));
  }
  return provides;
}

// Texts and specifications are moved out, so the request's own are not to be read afterwards; the
// embedding count, format and hashing algorithm are copied.
template <std::size_t V>
DataLabComputeOf<V> payload_of(CreateDataLabComputeOf<V>&& request) {
  DataLabComputeOf<V> payload;
  payload.id = std::move(request.id);
  payload.name = std::move(request.name);
  payload.publisher_email = std::move(request.publisher_email);
  payload.num_embeddings = request.num_embeddings;
  payload.matching_id_format = request.matching_id_format;
  payload.matching_id_hashing_algorithm = request.matching_id_hashing_algorithm;
  payload.authentication_root_certificate_pem = std::move(request.authentication_root_certificate_pem);
  payload.driver_enclave_specification = std::move(request.driver_enclave_specification);
  payload.python_enclave_specification = std::move(request.python_enclave_specification);
  return payload;
}

}  // namespace

Result<DataLab> create_data_lab(CreateDataLabCompute request) {
  return std::visit(
      [](auto& versioned) -> Result<DataLab> {
        constexpr std::size_t version = std::decay_t<decltype(versioned)>::version;
        DataLabV0 lab;
        lab.features = features_of(version, versioned);
        lab.provides = TRY(requirements_of(version, versioned));
        // The index makes the payload's alternative equal to the request's version. This stays the
        // last use of the request, because payload_of empties its texts.
        lab.compute.known =
            DataLabCompute{DataLabCompute::Value(std::in_place_index<version>, payload_of(std::move(versioned)))};
        return DataLab{std::move(lab)};
      },
      request.value);
}

Result<std::string> create_data_lab_serialized(std::string_view input) {
  CreateDataLabCompute request = TRY(CreateDataLabCompute::from_json(input));
  DataLab lab = TRY(create_data_lab(std::move(request)));
  return lab.to_json();
}

}  // namespace tamric::data_lab::compiler
