/*
 * Takes a document's JSON text to an encoded DataRoom: the text becomes a DataLab, the compiler of
 * its version builds the room, and the first failure ends the chain.
 */
#include "data_lab/compiler/compile.h"

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

#include "data_lab/compiler/version_compilers.h"
#include "proto/codec.h"

namespace tamric::data_lab::compiler {

Result<proto::DataRoom> compile(DataLab data_lab) {
  DataLabV0& document = data_lab.v0();
  // Repeated names collapse here: features "B", "A", "B" reach the version compiler as the set {A,
  // B}.
  FeatureSet features = document.feature_set();
  if (!document.compute.known) return fail(std::string(kUnknownComputeVersion));
  return std::visit(
      [&](auto& payload) -> Result<proto::DataRoom> {
        // A compile-time index, so each payload type gets a call to its own compiler: v3 takes
        // entry 3.
        constexpr std::size_t version = std::decay_t<decltype(payload)>::version;
        return std::invoke(std::get<version>(kVersionCompilers), std::move(payload), std::move(features),
                           std::move(document.provides));
      },
      document.compute.known->value);
}

Result<std::string> compile_data_lab_serialized(std::string_view input) {
  DataLab data_lab = TRY(DataLab::from_json(input));
  proto::DataRoom room = TRY(compile(std::move(data_lab)));
  return proto::encode_length_delimited(room);
}

}  // namespace tamric::data_lab::compiler
