#include "ab_media/create_room.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feature/flags.h"
#include "media_common/consumed_data.h"
#include "media_common/request_members.h"

namespace tamric::ab_media {

namespace {

// A cell of the flag table: when a flag is set for a request.
enum class When : std::uint8_t {
  Never,
  Always,
  Lookalike,
  Insights,
  Remarketing,
  RateLimiting,  // not given counts as on: only an explicit false turns it off
  HideAbsolute,  // the switch names insights, the flag audience sizes
  ModelEvaluation,  // whatever the evaluation lists hold
  DebugMode,
  DataPartner,
  AudienceDownload,  // not given counts as off
  RuleBased,
  DropInvalidRows,
};

struct Switches {
  const v0::CreateAbMediaMembers& request;
  bool drop_invalid_rows;
};

bool holds(When when, const Switches& switches) {
  const auto& request = switches.request;
  switch (when) {
    case When::Never: return false;
    case When::Always: return true;
    case When::Lookalike: return request.enable_lookalike_audiences;
    case When::Insights: return request.enable_insights;
    case When::Remarketing: return request.enable_remarketing;
    case When::RateLimiting: return request.enable_rate_limiting_on_publish_dataset.value_or(true);
    case When::HideAbsolute: return request.enable_hide_absolute_values_from_insights;
    case When::ModelEvaluation: return request.model_evaluation.has_value();
    case When::DebugMode: return request.enable_debug_mode;
    case When::DataPartner: return request.enable_data_partner;
    case When::AudienceDownload: return request.enable_advertiser_audience_download.value_or(false);
    case When::RuleBased: return request.enable_rule_based_audiences;
    case When::DropInvalidRows: return switches.drop_invalid_rows;
  }
  return false;
}

constexpr std::size_t kFeatureColumns = 4;
// Versions that create the same flags share a column.
constexpr std::array<std::size_t, kCreatedVersionCount> kFeatureColumnOf = {
    0, 0,     // v0, v1
    1,        // v2
    2, 2,     // v3, v4
    3, 3, 3,  // v5, v6, v7
};

struct FeatureRow {
  std::string_view name;
  std::array<When, kFeatureColumns> when;
};

// The cells: Y always, N never, else the request's switch.
constexpr When Y = When::Always;
constexpr When N = When::Never;
constexpr When Lk = When::Lookalike;
constexpr When In = When::Insights;
constexpr When Rm = When::Remarketing;
constexpr When Rl = When::RateLimiting;
constexpr When Ha = When::HideAbsolute;
constexpr When Me = When::ModelEvaluation;
constexpr When Db = When::DebugMode;
constexpr When Dp = When::DataPartner;
constexpr When Ad = When::AudienceDownload;
constexpr When Rb = When::RuleBased;
constexpr When Dr = When::DropInvalidRows;

// Read top to bottom; a room's flags are the rows that hold, in this order.
// The rows set in every room are tested by no compiler.
constexpr std::array<FeatureRow, 16> kFeatureRows = {{
    //                                              v0-1 v2  v3-4 v5-7
    {feature::kEnableLookalikeAudiences,            {Lk, Lk, Lk, Lk}},
    {feature::kEnableInsights,                      {In, In, In, In}},
    {feature::kEnableRemarketing,                   {Rm, Rm, Rm, Rm}},
    {feature::kEnableRateLimitingOnPublishDataset,  {Rl, Rl, Rl, Rl}},
    {feature::kEnableHideAbsoluteAudienceSizes,     {Ha, Ha, Ha, Ha}},
    {feature::kEnableModelPerformanceEvaluation,    {Me, Me, Me, Me}},
    {feature::kEnableDebugMode,                     {Db, Db, Db, Db}},
    {feature::kEnableDataPartner,                   {Dp, Dp, Dp, Dp}},
    {feature::kEnableTimerReport,                   {Y,  Y,  Y,  Y}},
    {feature::kEnableExcludeSeedAudience,           {Y,  Y,  Y,  Y}},
    {feature::kEnableAdvertiserAudienceDownload,    {Ad, Ad, Ad, Ad}},
    {feature::kEnableRuleBasedAudiences,            {Rb, Rb, Rb, Rb}},
    {feature::kEnableDropInvalidRows,               {N,  Dr, Dr, Dr}},
    {feature::kEnablePublisherDatasetValidation,    {N,  Y,  Y,  Y}},
    {feature::kFixedValidationDropDuplicatesBug,    {N,  N,  Y,  Y}},
    {feature::kFixedValidationDropDuplicatesBugPandas, {N, N, N,  Y}},
}};

std::vector<std::string> features_of(std::size_t version, const Switches& switches) {
  std::vector<std::string> features;
  for (const auto& row : kFeatureRows) {
    if (holds(row.when[kFeatureColumnOf[version]], switches)) features.emplace_back(row.name);
  }
  return features;
}

}  // namespace

template <std::size_t V>
Result<AbMediaDcrInner> create_room(v0::CreateAbMediaMembers request, bool drop_invalid_rows) {
  static_assert(V < kCreatedVersionCount);
  AbMediaDcrInner room;
  room.features = features_of(V, Switches{request, drop_invalid_rows});
  // From v2 on a room can drop invalid rows, so it offers to, also when
  // this room's switch is off.
  room.consumes = TRY(media_common::consumed_data_requirements(request.enable_insights,
                                                               request.enable_lookalike_audiences,
                                                               request.matching_id_format,
                                                               request.hash_matching_id_with, V >= 2));
  AbMediaComputeOf<V> compute;
  media_common::move_request_members(request, compute);
  compute.data_partner_emails = std::move(request.data_partner_emails);
  room.compute.known = AbMediaCompute{std::move(compute)};
  return room;
}

template Result<AbMediaDcrInner> create_room<0>(v0::CreateAbMediaMembers, bool);
template Result<AbMediaDcrInner> create_room<1>(v0::CreateAbMediaMembers, bool);
template Result<AbMediaDcrInner> create_room<2>(v0::CreateAbMediaMembers, bool);
template Result<AbMediaDcrInner> create_room<3>(v0::CreateAbMediaMembers, bool);
template Result<AbMediaDcrInner> create_room<4>(v0::CreateAbMediaMembers, bool);
template Result<AbMediaDcrInner> create_room<5>(v0::CreateAbMediaMembers, bool);
template Result<AbMediaDcrInner> create_room<6>(v0::CreateAbMediaMembers, bool);
template Result<AbMediaDcrInner> create_room<7>(v0::CreateAbMediaMembers, bool);

}  // namespace tamric::ab_media
