// The compiler of each compute version, in tag order, as the compile
// dispatcher calls them: for vN a function
//   Result<proto::DataRoom> compile(const DataLabComputeVN&, const FeatureSet&,
//                                   const feature::Requirements&)
// (by-value parameters work too: the dispatcher hands over what it owns).
// Included only by compile.cpp.
#pragma once

#include <tuple>

#include "data_lab/compute.h"
#include "data_lab/v0/compile.h"
#include "data_lab/v1/compile.h"
#include "data_lab/v2/compile.h"
#include "data_lab/v3/compile.h"
#include "data_lab/v4/compile.h"
#include "data_lab/v5/compile.h"
#include "data_lab/v6/compile.h"
#include "data_lab/v7/compile.h"
#include "data_lab/v8/compile.h"
#include "data_lab/v9/compile.h"
#include "data_lab/v10/compile.h"
#include "data_lab/v11/compile.h"
#include "data_lab/v12/compile.h"
#include "data_lab/v13/compile.h"
#include "data_lab/v14/compile.h"
#include "data_lab/v15/compile.h"

namespace tamric::data_lab::compiler {

inline constexpr std::tuple kVersionCompilers{
    &v0::compile,  // v0
    &v1::compile,  // v1
    &v2::compile,  // v2
    &v3::compile,  // v3
    &v4::compile,  // v4
    &v5::compile,  // v5
    &v6::compile,  // v6
    &v7::compile,  // v7
    &v8::compile,  // v8
    &v9::compile,  // v9
    &v10::compile,  // v10
    &v11::compile,  // v11
    &v12::compile,  // v12
    &v13::compile,  // v13
    &v14::compile,  // v14
    &v15::compile,  // v15
};

static_assert(std::tuple_size_v<decltype(kVersionCompilers)> == kComputeVersionCount);

}  // namespace tamric::data_lab::compiler
