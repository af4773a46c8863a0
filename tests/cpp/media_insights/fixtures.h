// Small media insights payloads and requests, as JSON texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tamric::media_insights::test {

// (member name, JSON value text); an empty value text leaves the member out.
using Members = std::vector<std::pair<std::string, std::string>>;

// `base` with each change applied: a known name gets the new value (or is
// removed for an empty value), a new name is appended.
inline std::string object_with(Members base, const Members& changes) {
  for (const auto& [name, value] : changes) {
    bool found = false;
    for (auto it = base.begin(); it != base.end(); ++it) {
      if (it->first == name) {
        found = true;
        if (value.empty()) {
          base.erase(it);
        } else {
          it->second = value;
        }
        break;
      }
    }
    if (!found && !value.empty()) base.emplace_back(name, value);
  }
  std::string out = "{";
  for (const auto& [name, value] : base) {
    if (out.size() > 1) out += ',';
    out += '"' + name + "\":" + value;
  }
  return out + "}";
}

inline const std::string kDriver = R"({"id":"driver","attestationProtoBase64":"AA==","workerProtocol":1})";
inline const std::string kPython = R"({"id":"python","attestationProtoBase64":"AQ==","workerProtocol":2})";

// The members every compute payload requires, in declaration order.
inline Members required_compute_members() {
  return {{"id", R"("room-1")"},
          {"name", R"("Room")"},
          {"mainPublisherEmail", R"("pub@x")"},
          {"mainAdvertiserEmail", R"("adv@x")"},
          {"publisherEmails", R"(["pub@x"])"},
          {"advertiserEmails", R"(["adv@x"])"},
          {"observerEmails", "[]"},
          {"agencyEmails", R"(["agency@x"])"},
          {"matchingIdFormat", R"("STRING")"},
          {"authenticationRootCertificatePem", R"("pem")"},
          {"driverEnclaveSpecification", kDriver},
          {"pythonEnclaveSpecification", kPython}};
}

inline std::string compute_payload(const Members& changes = {}) {
  return object_with(required_compute_members(), changes);
}

// The written form of compute_payload() in the sixteen-member shape (v0, v1)
// and the seventeen-member one (v2 to v5).
inline const std::string kWrittenV0 =
    R"({"id":"room-1","name":"Room","mainPublisherEmail":"pub@x","mainAdvertiserEmail":"adv@x",)"
    R"("publisherEmails":["pub@x"],"advertiserEmails":["adv@x"],"observerEmails":[],"agencyEmails":["agency@x"],)"
    R"("matchingIdFormat":"STRING","hashMatchingIdWith":null,"modelEvaluation":null,)"
    R"("authenticationRootCertificatePem":"pem","driverEnclaveSpecification":)" +
    kDriver + R"(,"pythonEnclaveSpecification":)" + kPython +
    R"(,"rateLimitPublishDataWindowSeconds":604800,"rateLimitPublishDataNumPerWindow":10})";
inline const std::string kWrittenV2 =
    R"({"id":"room-1","name":"Room","mainPublisherEmail":"pub@x","mainAdvertiserEmail":"adv@x",)"
    R"("publisherEmails":["pub@x"],"advertiserEmails":["adv@x"],"observerEmails":[],"agencyEmails":["agency@x"],)"
    R"("dataPartnerEmails":null,"matchingIdFormat":"STRING","hashMatchingIdWith":null,"modelEvaluation":null,)"
    R"("authenticationRootCertificatePem":"pem","driverEnclaveSpecification":)" +
    kDriver + R"(,"pythonEnclaveSpecification":)" + kPython +
    R"(,"rateLimitPublishDataWindowSeconds":604800,"rateLimitPublishDataNumPerWindow":10})";

inline const std::string kConsumes =
    R"({"optional":[{"name":"SEGMENTS_DATA","details":{"type":"DATASET"}}],)"
    R"("required":{"has":{"name":"MATCHING_DATA","details":{"type":"DATASET"}}}})";

// A whole room: {"v0": {"features", "consumes", "compute"}}.
inline std::string room(const std::string& compute, const std::string& features = R"(["ENABLE_INSIGHTS"])",
                        const std::string& consumes = kConsumes) {
  return R"({"v0":{"features":)" + features + R"(,"consumes":)" + consumes + R"(,"compute":)" + compute + "}}";
}

inline std::string versioned(const std::string& tag, const std::string& payload) {
  return "{\"" + tag + "\":" + payload + "}";
}

// The v0 creation request's required members; the optional ones not given.
inline Members required_create_members() {
  return {{"id", R"("room-1")"},
          {"name", R"("Room")"},
          {"mainPublisherEmail", R"("pub@x")"},
          {"mainAdvertiserEmail", R"("adv@x")"},
          {"publisherEmails", R"(["pub@x"])"},
          {"advertiserEmails", R"(["adv@x"])"},
          {"observerEmails", "[]"},
          {"agencyEmails", R"(["agency@x"])"},
          {"enableDebugMode", "false"},
          {"enableInsights", "false"},
          {"enableLookalike", "false"},
          {"enableRetargeting", "false"},
          {"authenticationRootCertificatePem", R"("pem")"},
          {"driverEnclaveSpecification", kDriver},
          {"pythonEnclaveSpecification", kPython},
          {"matchingIdFormat", R"("STRING")"}};
}

inline std::string create_request_v0(const Members& changes = {}) {
  return object_with(required_create_members(), changes);
}

// The v1 request's required members (v0's and the hiding switch), and the
// v2 request's (v1's and the data partner switch); optional ones not given.
inline std::string create_request_v1(const Members& changes = {}) {
  Members all = {{"hideAbsoluteValuesFromInsights", "false"}};
  all.insert(all.end(), changes.begin(), changes.end());
  return object_with(required_create_members(), all);
}
inline std::string create_request_v2(const Members& changes = {}) {
  Members all = {{"hideAbsoluteValuesFromInsights", "false"}, {"enableDataPartner", "false"}};
  all.insert(all.end(), changes.begin(), changes.end());
  return object_with(required_create_members(), all);
}

// The request of v3 to v5: v2's with the exclusion switch.
inline std::string create_request_v3(const Members& changes = {}) {
  Members all = {{"hideAbsoluteValuesFromInsights", "false"},
                 {"enableDataPartner", "false"},
                 {"enableExclusionTargeting", "false"}};
  all.insert(all.end(), changes.begin(), changes.end());
  return object_with(required_create_members(), all);
}

}  // namespace tamric::media_insights::test
