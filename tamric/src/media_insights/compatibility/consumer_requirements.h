// What a media insights room consumes, under the family's names; AB media
// rooms and the compatibility checks consume the same, so the types live in
// media_common.
#pragma once

#include "media_common/consumer_requirements.h"

namespace tamric::media_insights::compatibility {

using media_common::And;
using media_common::ConsumerRequirements;
using media_common::ExclusiveOr;
using media_common::FlagRefs;
using media_common::Or;
using media_common::RequirementExpression;

}  // namespace tamric::media_insights::compatibility
