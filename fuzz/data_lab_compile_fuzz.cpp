// Data lab compilation over arbitrary document text: a document that
// compiles gives the same bytes when compiled again, and those bytes are one
// length-delimited DataRoom that decodes and encodes back to them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data_lab/compiler/compile.h"
#include "driver/target.h"
#include "error.h"
#include "proto/codec.h"
#include "proto/data_room.h"

namespace data_lab_compile_fuzz {

TAMRIC_FUZZ_TARGET(data_lab_compile_fuzz) {
  using namespace tamric;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto first = data_lab::compiler::compile_data_lab_serialized(text);
  auto second = data_lab::compiler::compile_data_lab_serialized(text);
  if (first.has_value() != second.has_value()) panic("compiled once but not twice");
  if (!first.has_value()) {
    if (first.error().message != second.error().message) panic("two errors for one document");
    return 0;
  }
  if (*first != *second) panic("compiled twice to different bytes");
  auto room = proto::decode_length_delimited<proto::DataRoom>(*first);
  if (!room.has_value()) panic("the room does not decode: " + room.error().text());
  if (proto::encode_length_delimited(*room) != *first) panic("the room encodes differently");
  return 0;
}

}  // namespace data_lab_compile_fuzz
