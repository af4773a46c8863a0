// v4 to v8 data science rooms from arbitrary text: read, compile, verify
// against their own compilation, upgrade. A value or an error, never a crash;
// a room that compiles always verifies against itself, and its written form
// compiles to the same room.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data_science/v4/data_room.h"
#include "data_science/v5/data_room.h"
#include "data_science/v6/data_room.h"
#include "data_science/v7/data_room.h"
#include "data_science/v8/data_room.h"
#include "data_science/shared/enclave_specification.h"
#include "data_science/v9/shared/node.h"
#include "driver/target.h"
#include "error.h"
#include "json/json.h"

namespace data_science_v4_fuzz {

namespace {

template <typename Room, typename Compile, typename Verify>
void check(std::string_view text, Compile compile, Verify verify) {
  auto read = tamric::json::from_str<Room>(text);
  if (!read.has_value()) return;
  // The claims below hold for a room that has been written once: an infinite
  // optional ratio (a number beyond f32) is written as null, which reads back
  // as "not set".
  auto room = tamric::json::from_str<Room>(tamric::json::to_string(*read));
  if (!room.has_value()) tamric::panic("written room does not read back");
  auto compiled = compile(*room);
  auto rewritten = tamric::json::from_str<Room>(tamric::json::to_string(*room));
  if (!rewritten.has_value()) tamric::panic("written room does not read back");
  auto again = compile(std::move(*rewritten));
  if (compiled.has_value() != again.has_value()) tamric::panic("written room compiles differently");
  if (!compiled.has_value()) return;
  if (!(compiled->data_room == again->data_room) || !(compiled->commits == again->commits)) {
    tamric::panic("compilation is not repeatable");
  }
  if (!verify(compiled->data_room, compiled->commits, std::move(*room)).has_value()) {
    tamric::panic("compiled room does not verify");
  }
}

// Compiles every node of a v9 configuration with the version 9 node
// compiler, stopping at the first failure.
template <typename Configuration>
std::pair<std::vector<tamric::proto::ConfigurationElement>, std::string> compile_v9_nodes(
    const Configuration& configuration) {
  namespace ds = tamric::data_science;
  ds::v9::shared::Elements elements;
  ds::v9::shared::WorkerProtocols protocols;
  for (const auto& specification : configuration.enclave_specifications) {
    auto added = ds::shared::add_enclave_specification(specification, elements, protocols);
    if (!added.has_value()) return {std::move(elements), added.error().message};
  }
  ds::v9::shared::NodeTableV9 nodes;
  for (const auto& node : configuration.nodes) nodes.insert_or_assign(node.id, node);
  for (const auto& node : configuration.nodes) {
    auto compiled = ds::v9::shared::compile_node(node, elements, protocols, nodes,
                                                 configuration.enable_force_spark_validation);
    if (!compiled.has_value()) return {std::move(elements), compiled.error().message};
  }
  return {std::move(elements), ""};
}

constexpr std::string_view kSparkFlag = ",\"enableForceSparkValidation\":false";

}  // namespace

TAMRIC_FUZZ_TARGET(data_science_v4_fuzz) {
  namespace ds = tamric::data_science;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check<ds::v4::DataScienceDataRoomV4>(text, ds::v4::data_room::compile, ds::v4::data_room::verify);
  check<ds::v5::DataScienceDataRoomV5>(text, ds::v5::data_room::compile, ds::v5::data_room::verify);
  check<ds::v6::DataScienceDataRoomV6>(text, ds::v6::data_room::compile, ds::v6::data_room::verify);
  check<ds::v7::DataScienceDataRoomV7>(text, ds::v7::data_room::compile, ds::v7::data_room::verify);
  check<ds::v8::DataScienceDataRoomV8>(text, ds::v8::data_room::compile, ds::v8::data_room::verify);
  if (auto room = tamric::json::from_str<ds::v4::DataScienceDataRoomV4>(text); room.has_value()) {
    auto v9 = ds::v8::data_room::upgrade(ds::v7::data_room::upgrade(
        ds::v6::data_room::upgrade(ds::v5::data_room::upgrade(ds::v4::data_room::upgrade(std::move(*room))))));
    (void)tamric::json::to_string(v9);
  }
  if (auto room = tamric::json::from_str<ds::v9::DataScienceDataRoomV9>(text); room.has_value()) {
    // The v9 node compiler is repeatable on any configuration it reads.
    const auto& configuration = room->value.index() == 0 ? std::get<0>(room->value)
                                                         : std::get<1>(room->value).initial_configuration;
    if (compile_v9_nodes(configuration) != compile_v9_nodes(configuration)) {
      tamric::panic("v9 node compilation is not repeatable");
    }
  }
  if (auto room = tamric::json::from_str<ds::v8::DataScienceDataRoomV8>(text); room.has_value()) {
    // The upgraded room reads back as version 9 and writes the same text,
    // and never forces Spark.
    const auto v9 = ds::v8::data_room::upgrade(*room);
    const std::string written = tamric::json::to_string(v9);
    auto read = tamric::json::from_str<ds::v9::DataScienceDataRoomV9>(written);
    if (!read.has_value() || tamric::json::to_string(*read) != written) {
      tamric::panic("upgraded room does not read back as version 9");
    }
    if (written.find("\"enableForceSparkValidation\":true") != std::string::npos) {
      tamric::panic("upgraded room forces Spark");
    }
  }
  if (auto room = tamric::json::from_str<ds::v6::DataScienceDataRoomV6>(text); room.has_value()) {
    // Upgrading only moves members: the version 8 text is the version 6 text
    // with the spark flag added.
    const std::string before = tamric::json::to_string(*room);
    const std::string after = tamric::json::to_string(ds::v7::data_room::upgrade(ds::v6::data_room::upgrade(*room)));
    if (after.size() != before.size() + kSparkFlag.size()) {
      tamric::panic("upgrade changed more than the spark flag");
    }
  }
  return 0;
}

}  // namespace data_science_v4_fuzz
