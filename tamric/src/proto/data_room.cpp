// The codec of DataRoom, compiled here once for every unit that
// encodes, decodes or compares it.
#include "proto/data_room.h"

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tamric::proto {

TAMRIC_PROTO_COMPILE(DataRoom);

std::string encode_length_delimited_freeing(DataRoom&& room) {
  // The configuration is the last field in wire order, so it is written
  // first: its elements back to front as its table would, each freed once
  // written; then the other fields before it, by the table.
  static_assert(std::get<4>(schema<DataRoom>.entries).number == 5 &&
                std::tuple_size_v<std::decay_t<decltype(schema<DataRoom>.entries)>> == 5);
  const std::size_t n = detail::body_size(room);
  std::string out;
  out.resize(varint_size(n) + n);
  char* end = out.data() + out.size();
  if (room.initial_configuration) {
    std::vector<ConfigurationElement>& elements = room.initial_configuration->elements;
    char* const configuration_end = end;
    while (!elements.empty()) {
      end = detail::write_value_back<kind::Message<ConfigurationElement>>(end, 1, elements.back());
      elements.pop_back();
    }
    end = write_varint_back(end, static_cast<std::size_t>(configuration_end - end));
    end = write_varint_back(end, field_key(5, WireType::LengthDelimited));
    room.initial_configuration.reset();
  }
  end = detail::write_body_back(end, room);
  if (end != out.data() + varint_size(n)) panic("protobuf encoder wrote another size than it computed");
  write_varint(out.data(), n);
  return out;
}

}  // namespace tamric::proto
