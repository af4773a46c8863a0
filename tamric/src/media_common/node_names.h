// Node ids that the media compilers form from data set and node names, and
// the permission grants on their debug nodes. Each id must equal, byte for
// byte, the id under which the node's builder adds the node.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "proto/permission.h"

namespace tamric::media_common {

// <data set>_validation_report, the report node of a table validation.
std::string validation_report_node_id(std::string_view dataset_name);

// Which participant groups of an AB media or media insights room receive a
// permission.
struct ParticipantMarks {
  bool advertisers = false;
  bool publishers = false;
  bool observers = false;
  bool agencies = false;
  bool data_partners = false;
  bool model_quality = false;  // the built-in model-quality participant
  bool operator==(const ParticipantMarks&) const = default;
};

// The marks of the four roles of media insights and lookalike media rooms,
// in the order advertiser, publisher, observer, agency.
constexpr ParticipantMarks role_marks(bool advertisers, bool publishers, bool observers, bool agencies) {
  return {advertisers, publishers, observers, agencies, false, false};
}

struct PermissionGrant {
  proto::Permission permission;
  ParticipantMarks marks;
};

// For each node name N, in order: execute and retrieve on N_log, then
// execute and retrieve on N_timer_report; granted to every group except the
// model-quality participant.
std::vector<PermissionGrant> log_and_timer_report_grants(const std::vector<std::string>& node_names);

}  // namespace tamric::media_common
