// The compiler of each compute version, in tag order, as compile_dcr calls
// them: a function
//   Result<proto::DataRoom> compile(const AbMediaComputeVN&, feature::FeatureList,
//                                   media_common::ConsumerRequirements)
// which receives copies of the room's features and requirements (the room
// stays as it was). Every version has one. Included only by operations.cpp.
#pragma once

#include <tuple>

#include "ab_media/data_room/compute.h"
#include "ab_media/v0/compile.h"
#include "ab_media/v1/compile.h"
#include "ab_media/v2/compile.h"
#include "ab_media/v3/compile.h"
#include "ab_media/v4/compile.h"
#include "ab_media/v5/compile.h"
#include "ab_media/v6/compile.h"
#include "ab_media/v7/compile.h"

namespace tamric::ab_media::data_room {

inline constexpr std::tuple kVersionCompilers{
    &v0::compile,
    &v1::compile,
    &v2::compile,
    &v3::compile,
    &v4::compile,
    &v5::compile,
    &v6::compile,
    &v7::compile,
};

static_assert(std::tuple_size_v<decltype(kVersionCompilers)> == kComputeVersionCount);

}  // namespace tamric::ab_media::data_room
