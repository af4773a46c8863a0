// Compiles a v4 to v13 data science room and prints its encodings for the
// python3-protobuf oracle: "room <hex>" then "commit <hex>" per commit, each
// length-delimited as the module hands them out. "v9-nodes" compiles each
// node of a static v9 room with the version 9 node compiler and prints
// "element <hex>" per element, each length-delimited.
//
//   ds_v4_rooms v4|v5|v6|v7|v8|v9|v10|v11|v12|v13|v9-nodes FILE
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "codec/hex.h"
#include "data_science/v4/data_room.h"
#include "data_science/v5/data_room.h"
#include "data_science/v6/data_room.h"
#include "data_science/v7/data_room.h"
#include "data_science/v8/data_room.h"
#include "data_science/v9/data_room.h"
#include "data_science/v10/data_room.h"
#include "data_science/v11/data_room.h"
#include "data_science/v12/data_room.h"
#include "data_science/v13/data_room.h"
#include "data_science/shared/enclave_specification.h"
#include "data_science/v9/shared/node.h"
#include "json/json.h"
#include "proto/codec.h"
#include "support/versioned_document.h"

#include "driver/tool.h"

namespace ds_v4_rooms {
namespace {

// A version's room is read through the versioned document, whose reader
// the library compiles once.
template <typename Room>
std::optional<Room> read_room(const std::string& text) {
  // The caller names Room, as it appears in the result alone and cannot be deduced from the text.
  auto read = tamric::data_science::testing::read_version<Room>(text);
  if (!read.has_value()) {
    std::cerr << read.error().display() << "\n";
    return std::nullopt;
  }
  return std::move(*read);
}

// Reading and compiling both finish before the first line is printed, so a failure leaves standard
// output empty, puts the message on standard error and returns 1.
template <typename Room, typename Compile>
int run(const std::string& text, Compile compile) {
  auto room = read_room<Room>(text);
  if (!room.has_value()) return 1;
  // The room is moved into the compiler and must not be used after this line.
  auto out = compile(std::move(*room));
  if (!out.has_value()) {
    std::cerr << out.error().message << "\n";
    return 1;
  }
  // The length prefix is part of the hex, so the reader of these lines has to strip or parse it
  // before the message itself.
  std::cout << "room " << tamric::codec::hex_encode(tamric::proto::encode_length_delimited(out->data_room)) << "\n";
  for (const auto& c : out->commits) {
    std::cout << "commit " << tamric::codec::hex_encode(tamric::proto::encode_length_delimited(c)) << "\n";
  }
  return 0;
}

int v9_nodes(const std::string& text) {
  namespace ds = tamric::data_science;
  auto room = read_room<ds::DataScienceDataRoomV9>(text);
  if (!room.has_value()) return 1;
  // Alternative 0 is the kind of room this mode handles; std::get throws if the document holds
  // another one.
  const auto& configuration = std::get<0>(room->value);
  ds::v9::shared::Elements elements;
  ds::v9::shared::WorkerProtocols protocols;
  // Specifications go first: compile_node takes the elements and protocols gathered here, so the
  // nodes can be compiled only after this loop.
  for (const auto& specification : configuration.enclave_specifications) {
    auto added = ds::shared::add_enclave_specification(specification, elements, protocols);
    if (!added.has_value()) {
      std::cerr << added.error().message << "\n";
      return 1;
    }
  }
  // The table is complete before the first node is compiled, so a node can be looked up by id even
  // if it comes later in the list. Where an id repeats, insert_or_assign keeps the last node.
  ds::v9::shared::NodeTableV9 nodes;
  for (const auto& node : configuration.nodes) nodes.insert_or_assign(node.id, node);
  for (const auto& node : configuration.nodes) {
    auto compiled = ds::v9::shared::compile_node(node, elements, protocols, nodes,
                                                 configuration.enable_force_spark_validation);
    if (!compiled.has_value()) {
      std::cerr << compiled.error().message << "\n";
      return 1;
    }
  }
  // Printed once the loops above have succeeded, so the output covers the whole list and not a
  // part of it.
  for (const auto& element : elements) {
    std::cout << "element " << tamric::codec::hex_encode(tamric::proto::encode_length_delimited(element)) << "\n";
  }
  return 0;
}

}  // namespace

TAMRIC_TEST_TOOL(ds_v4_rooms) {
  // Counts the tool name, the version and the file. The count is the same when the driver is given
  // the tool as its first argument, because it drops its own name. Status 2 marks wrong usage, 1 a
  // room that was not read or compiled.
  if (argc != 3) {
    std::cerr << "usage: ds_v4_rooms v4|v5|v6|v7|v8|v9|v10|v11|v12|v13|v9-nodes FILE\n";
    return 2;
  }
  // Binary mode hands the bytes over without line-end conversion, so positions in read errors
  // match the file.
  std::ifstream file(argv[2], std::ios::binary);
  std::stringstream buffer;
  buffer << file.rdbuf();
  const std::string version = argv[1];
  // The room type is a template argument and cannot be picked at run time, hence one branch per
  // version. The type and the compile function in a branch must be of the same version.
  if (version == "v4") {
    return run<tamric::data_science::v4::DataScienceDataRoomV4>(buffer.str(), tamric::data_science::v4::data_room::compile);
  }
  if (version == "v6") {
    return run<tamric::data_science::v6::DataScienceDataRoomV6>(buffer.str(), tamric::data_science::v6::data_room::compile);
  }
  if (version == "v7") {
    return run<tamric::data_science::v7::DataScienceDataRoomV7>(buffer.str(), tamric::data_science::v7::data_room::compile);
  }
  if (version == "v9-nodes") return v9_nodes(buffer.str());
  if (version == "v10") {
    return run<tamric::data_science::v10::DataScienceDataRoomV10>(buffer.str(), tamric::data_science::v10::data_room::compile);
  }
  if (version == "v11") {
    return run<tamric::data_science::v11::DataScienceDataRoomV11>(buffer.str(), tamric::data_science::v11::data_room::compile);
  }
  if (version == "v12") {
    return run<tamric::data_science::v12::DataScienceDataRoomV12>(buffer.str(), tamric::data_science::v12::data_room::compile);
  }
  if (version == "v13") {
    return run<tamric::data_science::v13::DataScienceDataRoomV13>(buffer.str(), tamric::data_science::v13::data_room::compile);
  }
  if (version == "v9") {
    return run<tamric::data_science::v9::DataScienceDataRoomV9>(buffer.str(), tamric::data_science::v9::data_room::compile);
  }
  if (version == "v8") {
    return run<tamric::data_science::v8::DataScienceDataRoomV8>(buffer.str(), tamric::data_science::v8::data_room::compile);
  }
  return run<tamric::data_science::v5::DataScienceDataRoomV5>(buffer.str(), tamric::data_science::v5::data_room::compile);
}

}  // namespace ds_v4_rooms
