// Small lookalike media rooms, payloads and creation requests, as JSON texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "media_insights/fixtures.h"

namespace tamric::lookalike_media::test {

using media_insights::test::kDriver;
using media_insights::test::kPython;
using media_insights::test::Members;
using media_insights::test::object_with;
using media_insights::test::versioned;

// The members shared by every record of the family, in declaration order.
inline Members participants() {
  // Values are raw JSON text, so a string carries its own quotes and a list is written out whole.
  // Each main email also stands in its side's list; tests provoke role errors by emptying one of
  // these lists or by using adv@x as an agency email too.
  return {{"id", R"("room-1")"},
          {"name", R"("Room")"},
          {"mainPublisherEmail", R"("pub@x")"},
          {"mainAdvertiserEmail", R"("adv@x")"},
          {"publisherEmails", R"(["pub@x"])"},
          {"advertiserEmails", R"(["adv@x"])"},
          {"observerEmails", "[]"},
          {"agencyEmails", R"(["agency@x"])"}};
}

// Takes base by value, so the caller's list stays as it was. The lists are joined without looking
// for repeated names: a member present in both would occur twice.
inline Members appended(Members base, const Members& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// The eighteen required members of a v0 to v2 room, in declaration order.
inline Members room_members() {
  return appended(participants(), {{"enableDownloadByPublisher", "false"},
                                   {"enableDownloadByAdvertiser", "true"},
                                   {"enableDownloadByAgency", "false"},
                                   {"enableOverlapInsights", "true"},
                                   {"enableAuditLogRetrieval", "true"},
                                   {"enableDevComputations", "false"},
                                   {"authenticationRootCertificatePem", R"("pem")"},
                                   {"driverEnclaveSpecification", kDriver},
                                   {"pythonEnclaveSpecification", kPython},
                                   {"matchingIdFormat", R"("EMAIL")"}});
}

// The changes may name a member of the base list, such as advertiserEmails, or one it lacks, such
// as hashMatchingIdWith in the next constant.
inline std::string room_record(const Members& changes = {}) { return object_with(room_members(), changes); }
inline const std::string kRoomWritten = room_record({{"hashMatchingIdWith", "null"}});

// The fifteen required members of a compute v1 to v3 creation payload; v0
// takes the same without "enableDebugMode".
inline Members create_members() {
  // Eight participants and seven more make the fifteen. Unlike room_members(), this list has no
  // download or overlap flags, and enableAuditLogRetrieval is false here.
  return appended(participants(), {{"enableAuditLogRetrieval", "false"},
                                   {"enableDevComputations", "false"},
                                   {"enableDebugMode", "false"},
                                   {"authenticationRootCertificatePem", R"("pem")"},
                                   {"driverEnclaveSpecification", kDriver},
                                   {"pythonEnclaveSpecification", kPython},
                                   {"matchingIdFormat", R"("EMAIL")"}});
}

inline std::string create_payload(const Members& changes = {}) { return object_with(create_members(), changes); }

// The required members of a compute v1 to v3 payload.
inline Members compute_members() {
  // Gives thirteen members. The written forms further down also hold hashMatchingIdWith and the
  // two rate limits, which a payload built from this list alone leaves out.
  return appended(participants(), {{"enableDebugMode", "false"},
                                   {"matchingIdFormat", R"("EMAIL")"},
                                   {"authenticationRootCertificatePem", R"("pem")"},
                                   {"driverEnclaveSpecification", kDriver},
                                   {"pythonEnclaveSpecification", kPython}});
}

inline std::string compute_payload(const Members& changes = {}) { return object_with(compute_members(), changes); }

// The written form of compute_payload() in the fifteen-member shape (v0)
// and the seventeen-member one (v1 to v3).
inline const std::string kParticipantsWritten =
    R"("id":"room-1","name":"Room","mainPublisherEmail":"pub@x","mainAdvertiserEmail":"adv@x",)"
    R"("publisherEmails":["pub@x"],"advertiserEmails":["adv@x"],"observerEmails":[],"agencyEmails":["agency@x"],)";
// Ends with the closing brace, so it has to come last in the joined text. It must also stay above
// the two constants that use it, because they are initialized in the order of their definitions.
// 604800 seconds are seven days.
inline const std::string kComputeTail = R"("authenticationRootCertificatePem":"pem","driverEnclaveSpecification":)" +
                                        kDriver + R"(,"pythonEnclaveSpecification":)" + kPython +
                                        R"(,"rateLimitPublishDataWindowSeconds":604800,)"
                                        R"("rateLimitPublishDataNumPerWindow":10})";
// Eight participants, two matching members and the five of the tail make fifteen.
inline const std::string kComputeWrittenV0 =
    "{" + kParticipantsWritten + R"("matchingIdFormat":"EMAIL","hashMatchingIdWith":null,)" + kComputeTail;
// Adds enableDebugMode before matchingIdFormat and modelEvaluation after hashMatchingIdWith, which
// makes seventeen. The places matter, since this is one text and not a parsed object.
inline const std::string kComputeWrittenV1 =
    "{" + kParticipantsWritten +
    R"("enableDebugMode":false,"matchingIdFormat":"EMAIL","hashMatchingIdWith":null,"modelEvaluation":null,)" +
    kComputeTail;

// Mixes DATASET entries, which have no value, with one PROPERTY that carries the value EMAIL. Only
// the former count as consumed data sets.
inline const std::string kConsumesWritten =
    R"({"optional":[{"name":"DEMOGRAPHICS_DATA","details":{"type":"DATASET"}}],)"
    R"("required":[{"name":"MATCHING_DATA","details":{"type":"DATASET"}},)"
    R"({"name":"MATCHING_DATA_USER_ID_FORMAT","details":{"type":"PROPERTY","value":"EMAIL"}}]})";

// A v3 room around a "compute" value.
inline std::string v3_room(const std::string& compute, const std::string& features = R"(["F1","F1","X"])",
                           const std::string& consumes = kConsumesWritten) {
  // The three arguments are pasted in unquoted and unchecked, so each has to be a whole JSON
  // value. A compute of "null" gives a room that can be read but is refused by the compiler. The
  // default features repeat F1, which shows whether a reader drops repeats.
  return R"({"v3":{"features":)" + features + R"(,"consumes":)" + consumes + R"(,"compute":)" + compute + "}}";
}

}  // namespace tamric::lookalike_media::test
