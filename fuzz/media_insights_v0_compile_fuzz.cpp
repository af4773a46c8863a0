// The v0 media insights compiler on arbitrary inputs. The first byte chooses
// the form of the rest:
//   even: a whole room document (JSON text), compiled as the module does;
//   odd:  a payload built from the bytes (a v1 payload when bit 1 of the
//         first byte is set, a v2 payload when bit 3 is, a v5 payload when
//         bits 3 and 7 are; bit 2 adds
//         "HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS", bits 5 and 6 the v2 flags
//         "ENABLE_DATA_PARTNER" and "ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD";
//         a v2 payload lists the observers as data partners too, or no data
//         partners at all when bit 4 is set): byte 1 the feature flags (one bit
//         each), byte 2 picks the main users, the rest split at '\n' into
//         addresses dealt to the four roles by their first byte, with the
//         base64 texts of the two enclave specifications taken from the
//         first two addresses. Bytes are cut to 7 bits: texts reach the
//         compiler from JSON, so they are always valid UTF-8.
// A compilation either fails with a message or gives a room that encodes,
// decodes back equal, compiles to the same bytes again, ends its nodes with
// "authentication_method" and holds one user permission per listed address;
// the participant rules decide which.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "driver/target.h"
#include "error.h"
#include "media_insights/data_room/operations.h"
#include "media_insights/v0/compile.h"
#include "media_insights/v1/compile.h"
#include "media_insights/v2/compile.h"
#include "media_insights/v3/compute.h"
#include "media_insights/v4/compute.h"
#include "media_insights/v5/compile.h"
#include "proto/codec.h"
#include "proto/data_room.h"

namespace media_insights_v0_compile_fuzz {

namespace {

using namespace tamric;
using namespace tamric::media_insights;

const char* const kFlags[] = {"ENABLE_LOOKALIKE",  "ENABLE_RETARGETING",
                              "ENABLE_INSIGHTS",   "ENABLE_RATE_LIMITING_ON_PUBLISH_DATASET",
                              "ENABLE_DEBUG_MODE", "ENABLE_MODEL_PERFORMANCE_EVALUATION",
                              "ENABLE_TIMER_REPORT", "enable_lookalike"};

void check_room(const proto::DataRoom& room, std::size_t listed_addresses) {
  const std::string bytes = proto::encode_length_delimited(room);
  auto decoded = proto::decode_length_delimited<proto::DataRoom>(bytes);
  if (!decoded.has_value() || !(*decoded == room)) panic("a compiled room does not decode back equal");
  if (room.description != room.name) panic("the description differs from the name");
  const auto& elements = room.initial_configuration->elements;
  if (elements.size() < listed_addresses + 1) panic("too few elements");
  const std::size_t nodes = elements.size() - listed_addresses;
  if (elements[nodes - 1].id != "authentication_method") panic("the authentication method is not last");
  for (std::size_t i = nodes; i < elements.size(); ++i) {
    if (!elements[i].element || !std::holds_alternative<proto::UserPermission>(*elements[i].element)) {
      panic("a trailing element is not a user permission");
    }
  }
}

void compile_document(std::string_view text) {
  auto room = MediaInsightsDcr::from_json(text);
  if (!room.has_value()) return;
  auto compiled = data_room::compile_dcr(*room);
  auto again = data_room::compile_dcr(*room);
  if (compiled.has_value() != again.has_value()) panic("two compilations disagree");
  if (!compiled.has_value()) {
    if (compiled.error().message != again.error().message) panic("two compilations fail differently");
    return;
  }
  if (proto::encode_length_delimited(*compiled) != proto::encode_length_delimited(*again)) {
    panic("two compilations give different bytes");
  }
  const auto& features = room->inner().features;
  auto has = [](const std::vector<std::string>& list, std::string_view flag) {
    return std::find(list.begin(), list.end(), flag) != list.end();
  };
  const bool partners = has(features, "ENABLE_DATA_PARTNER");
  std::visit(
      [&](const auto& compute) {
        std::size_t listed = compute.advertiser_emails.size() + compute.publisher_emails.size() +
                             compute.observer_emails.size() + compute.agency_emails.size();
        if constexpr (requires { compute.data_partner_emails; }) {
          if (partners && compute.data_partner_emails) listed += compute.data_partner_emails->size();
        }
        // From v3 on, the model-quality participant of rooms that evaluate
        // their lookalike models.
        using C = std::decay_t<decltype(compute)>;
        if constexpr (std::is_same_v<C, v3::MediaInsightsComputeV3> || std::is_same_v<C, v4::MediaInsightsComputeV4> ||
                      std::is_same_v<C, v5::MediaInsightsComputeV5>) {
          if (has(features, "ENABLE_MODEL_PERFORMANCE_EVALUATION") && has(features, "ENABLE_LOOKALIKE")) ++listed;
        }
        check_room(*compiled, listed);
      },
      room->inner().compute.known->value);
}

bool shares_an_address(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return std::any_of(a.begin(), a.end(),
                     [&](const std::string& x) { return std::find(b.begin(), b.end(), x) != b.end(); });
}

void compile_built(unsigned char selector, std::string_view data) {
  if (data.size() < 2) return;
  std::vector<std::string> features;
  if (selector & 4) features.emplace_back("HIDE_ABSOLUTE_VALUES_FROM_INSIGHTS");
  const bool v2 = (selector & 8) != 0;
  if (v2 && (selector & 32)) features.emplace_back("ENABLE_DATA_PARTNER");
  if (v2 && (selector & 64)) features.emplace_back("ENABLE_ADVERTISER_AUDIENCE_DOWNLOAD");
  for (int bit = 0; bit < 8; ++bit) {
    if ((static_cast<unsigned char>(data[0]) >> bit) & 1) features.emplace_back(kFlags[bit]);
  }
  const auto picks = static_cast<unsigned char>(data[1]);
  std::vector<std::string> addresses;
  std::string_view rest = data.substr(2);
  while (!rest.empty() && addresses.size() < 64) {
    const auto end = rest.find('\n');
    std::string address(rest.substr(0, end));
    for (char& c : address) c = static_cast<char>(c & 0x7F);
    addresses.push_back(std::move(address));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }

  v0::MediaInsightsComputeV0 compute;
  compute.id = "room";
  compute.name = "Room";
  compute.driver_enclave_specification = {"driver", addresses.size() > 0 ? addresses[0] : "AA==", 1};
  compute.python_enclave_specification = {"python", addresses.size() > 1 ? addresses[1] : "AA==", 2};
  std::vector<std::string>* roles[] = {&compute.advertiser_emails, &compute.publisher_emails,
                                       &compute.observer_emails, &compute.agency_emails};
  for (const auto& address : addresses) {
    roles[address.empty() ? 0 : static_cast<unsigned char>(address[0]) % 4]->push_back(address);
  }
  auto pick = [&](unsigned index) { return addresses.empty() ? std::string() : addresses[index % addresses.size()]; };
  compute.main_advertiser_email = pick(picks & 0x0F);
  compute.main_publisher_email = pick(picks >> 4);

  const compatibility::ConsumerRequirements consumes;
  std::optional<std::vector<std::string>> data_partners;
  if (!(selector & 16)) data_partners = compute.observer_emails;
  const bool partners_listed = (selector & 32) && data_partners.has_value();
  Result<proto::DataRoom> room = CompileError{};
  const bool v5 = v2 && (selector & 128);
  if (v2) {
    media_common::ComputeMembers members = {
        compute.id, compute.name, compute.main_publisher_email, compute.main_advertiser_email,
        compute.publisher_emails, compute.advertiser_emails, compute.observer_emails, compute.agency_emails,
        data_partners, compute.matching_id_format, compute.hash_matching_id_with, compute.model_evaluation,
        compute.authentication_root_certificate_pem, compute.driver_enclave_specification,
        compute.python_enclave_specification, compute.rate_limit_publish_data_window_seconds,
        compute.rate_limit_publish_data_num_per_window};
    if (v5) {
      v5::MediaInsightsComputeV5 v5_compute;
      static_cast<media_common::ComputeMembers&>(v5_compute) = std::move(members);
      room = v5::compile(v5_compute, features, consumes);
    } else {
      v2::MediaInsightsComputeV2 v2_compute;
      static_cast<media_common::ComputeMembers&>(v2_compute) = std::move(members);
      room = v2::compile(v2_compute, features, consumes);
    }
  } else if (selector & 2) {
    room = v1::compile(v1::MediaInsightsComputeV1{compute}, features, consumes);
  } else {
    room = v0::compile(compute, features, consumes);
  }
  // Attestation texts aside, the participant rules alone decide.
  const bool participants_valid =
      std::find(compute.advertiser_emails.begin(), compute.advertiser_emails.end(), compute.main_advertiser_email) !=
          compute.advertiser_emails.end() &&
      std::find(compute.publisher_emails.begin(), compute.publisher_emails.end(), compute.main_publisher_email) !=
          compute.publisher_emails.end() &&
      !shares_an_address(compute.advertiser_emails, compute.publisher_emails) &&
      !shares_an_address(compute.advertiser_emails, compute.observer_emails) &&
      !shares_an_address(compute.advertiser_emails, compute.agency_emails) &&
      !shares_an_address(compute.publisher_emails, compute.observer_emails) &&
      !shares_an_address(compute.publisher_emails, compute.agency_emails) &&
      !shares_an_address(compute.observer_emails, compute.agency_emails);
  if (room.has_value()) {
    if (!participants_valid) panic("a room compiled with broken participant lists");
    if (v2 && (selector & 32) && !data_partners) panic("a data partner room compiled without data partners");
    // A v5 room that evaluates its lookalike models has the model-quality
    // participant too.
    const bool model_quality = v5 && (data[0] & 1) && (data[0] & 32);
    check_room(*room, addresses.size() + (v2 && partners_listed ? data_partners->size() : 0) + (model_quality ? 1 : 0));
  } else if (room.error().message.empty()) {
    panic("a failure without a message");
  }
}

}  // namespace

TAMRIC_FUZZ_TARGET(media_insights_v0_compile_fuzz) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) == 0) {
    compile_document(text);
  } else {
    compile_built(data[0], text);
  }
  return 0;
}

}  // namespace media_insights_v0_compile_fuzz
