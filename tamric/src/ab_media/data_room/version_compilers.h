// The compiler of each compute version, in tag order, as compile_dcr calls
// them. An entry is `Pending` until its version's compiler lands; compile_dcr
// then fails that version with the interim unsupported-version error. Wiring
// a version vN: include its header here and replace the N-th `Pending{}` by
// `&vN::compile`, a function
//   Result<proto::DataRoom> compile(const AbMediaComputeVN&, feature::FeatureList,
//                                   media_common::ConsumerRequirements)
// which receives copies of the room's features and requirements (the room
// stays as it was). Included only by operations.cpp.
#pragma once

#include <tuple>

#include "ab_media/data_room/compute.h"
#include "ab_media/v0/compile.h"
#include "ab_media/v1/compile.h"

namespace tamric::ab_media::data_room {

struct Pending {};

inline constexpr std::tuple kVersionCompilers{
    &v0::compile,
    &v1::compile,
    Pending{},  // v2
    Pending{},  // v3
    Pending{},  // v4
    Pending{},  // v5
    Pending{},  // v6
    Pending{},  // v7
};

static_assert(std::tuple_size_v<decltype(kVersionCompilers)> == kComputeVersionCount);

}  // namespace tamric::ab_media::data_room
