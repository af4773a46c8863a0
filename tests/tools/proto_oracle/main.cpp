// Drives the protobuf oracle test (tests/python/test_proto_oracle.py):
//
//   proto_oracle schema    the message tables as JSON, for comparison with
//                          the .proto files
//   proto_oracle samples   sample messages: their length-delimited
//                          encodings and their values as JSON
//   proto_oracle decode    reads lines "MessageName HEX" (a length-delimited
//                          encoding) and answers each with a JSON line: the
//                          decoded value and its re-encoding, or the error
//
// To cover more messages: add their top-level messages to a group in
// registry_*.cpp (messages they embed are found through the tables) and a
// few rich samples to a samples_*.cpp file.
#include <iostream>
#include <string>

#include "driver/tool.h"
#include "oracle.h"

namespace tamric::proto::oracle {
namespace {

Registry registry() {
  Registry r;
  add_room_messages(r);
  add_worker_messages(r);
  add_request_messages(r);
  add_response_messages(r);
  return r;
}

void add_samples(Samples& s) {
  add_room_samples(s);
  add_worker_samples(s);
  add_sink_samples(s);
  add_request_samples(s);
  add_response_samples(s);
}

int run(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  Registry registry = oracle::registry();
  if (command == "schema") {
    std::cout << "[";
    for (std::size_t i = 0; i < registry.schemas.size(); ++i) std::cout << (i ? ",\n" : "") << registry.schemas[i];
    std::cout << "]\n";
    return 0;
  }
  if (command == "samples") {
    Samples samples;
    add_samples(samples);
    std::cout << "[";
    for (std::size_t i = 0; i < samples.lines.size(); ++i) std::cout << (i ? ",\n" : "") << samples.lines[i];
    std::cout << "]\n";
    return 0;
  }
  if (command == "decode") {
    std::string line;
    while (std::getline(std::cin, line)) {
      auto space = line.find(' ');
      std::string name = line.substr(0, space);
      auto it = registry.decoders.find(name);
      if (it == registry.decoders.end()) {
        std::cerr << "unknown message " << name << "\n";
        return 2;
      }
      auto bytes = codec::hex_decode(space == std::string::npos ? "" : line.substr(space + 1));
      if (!bytes.has_value()) {
        std::cerr << "bad hex: " << bytes.error().message << "\n";
        return 2;
      }
      std::cout << it->second(*bytes) << "\n";
    }
    return 0;
  }
  std::cerr << "usage: proto_oracle schema | samples | decode\n";
  return 2;
}


}  // namespace
}  // namespace tamric::proto::oracle

TAMRIC_TEST_TOOL(proto_oracle) { return tamric::proto::oracle::run(argc, argv); }
