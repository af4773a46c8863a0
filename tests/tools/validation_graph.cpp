// Drives the oracle check of the validation sub-graphs
// (tests/python/test_validation_graph.py):
//
//   validation_graph VERSION   builds two tables ("t1" reading "t1_leaf", then
//                              "t2" reading "t2") with validation version
//                              VERSION (2 to 15) into an empty element
//                              list and prints the list as the hex of a
//                              length-delimited DataRoomConfiguration.
#include <cstdio>
#include <cstring>
#include <string>

#include "codec/hex.h"
#include "proto/codec.h"
#include "proto/data_room.h"
#include "validation/v10/mod.h"
#include "validation/v11/mod.h"
#include "validation/v12/mod.h"
#include "validation/v13/mod.h"
#include "validation/v14/mod.h"
#include "validation/v15/mod.h"
#include "validation/v2/mod.h"
#include "validation/v3/mod.h"
#include "validation/v4/mod.h"
#include "validation/v5/mod.h"
#include "validation/v6/mod.h"
#include "validation/v7/mod.h"
#include "validation/v8/mod.h"
#include "validation/v9/mod.h"
#include "validation_config/validation_config.h"

#include "driver/tool.h"

namespace validation_graph {
namespace {

using tamric::Status;
using Elements = std::vector<tamric::proto::ConfigurationElement>;
// One value-initialized configuration, passed to the builder on both calls whatever the version.
const tamric::validation_config::ValidationConfigV0 kConfig{};

// Picks the builder by exact text match on the version, so "2" selects v2 while "02" falls through
// to the error at the end. The builder works on the caller's list, and its status is returned
// unchanged.
Status build(const std::string& version, Elements& elements, std::string_view input, std::string_view table) {
  namespace v = tamric::validation;
  const char* s = "static-spec";
  const char* p = "python-spec";
  // Versions 2 to 8 are called one by one because their argument lists differ: 2 and 3 take no
  // trailing flags, 4 takes one, 5 to 7 take two and 8 takes three. They receive the table before
  // the input.
  if (version == "2") return v::v2::build_validation_node(elements, table, input, kConfig, s, 3, p, 7);
  if (version == "3") return v::v3::build_validation_node(elements, table, input, kConfig, s, 3, p, 7);
  if (version == "4") return v::v4::build_validation_node(elements, table, input, kConfig, s, 3, p, 7, true);
  if (version == "5") return v::v5::build_validation_node(elements, table, input, kConfig, s, 3, p, 7, true, true);
  if (version == "6") return v::v6::build_validation_node(elements, table, input, kConfig, s, 3, p, 7, true, true);
  if (version == "7") return v::v7::build_validation_node(elements, table, input, kConfig, s, 3, p, 7, true, true);
  if (version == "8") {
    return v::v8::build_validation_node(elements, table, input, kConfig, s, 3, p, 7, true, false, true);
  }
  using Shared = Status (*)(v::shared::ElementList, std::string_view, std::string_view, v::shared::ValidationConfigArg,
                            std::string_view, std::uint32_t, std::string_view, std::uint32_t, bool, bool, bool);
  // Versions 9 to 15 fit one function pointer type, so a builder whose signature changes no longer
  // compiles in this table. A call through the pointer cannot use default arguments, hence all
  // three flags are spelled out.
  const struct {
    const char* name;
    Shared build;
  } shared[] = {{"9", &v::v9::build_validation_node},   {"10", &v::v10::build_validation_node},
                {"11", &v::v11::build_validation_node}, {"12", &v::v12::build_validation_node},
                {"13", &v::v13::build_validation_node}, {"14", &v::v14::build_validation_node},
                {"15", &v::v15::build_validation_node}};
  for (const auto& entry : shared) {
    // Input comes before table here, the reverse of the calls above. Both are string views, so a
    // swap would still compile; only the first pair, "t1_leaf" and "t1", would reveal it, since
    // "t2" is both input and table.
    if (version == entry.name) return entry.build(elements, input, table, kConfig, s, 3, p, 7, true, false, true);
  }
  return tamric::fail("unknown validation version " + version);
}

}  // namespace

TAMRIC_TEST_TOOL(validation_graph) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: validation_graph VERSION\n");
    return 2;
  }
  tamric::proto::DataRoomConfiguration configuration;
  // Both passes share one element list, so the second build starts from what the first left there;
  // changing the order changes what the builders see.
  for (auto [input, table] : {std::pair<const char*, const char*>{"t1_leaf", "t1"}, {"t2", "t2"}}) {
    Status status = build(argv[1], configuration.elements, input, table);
    // A failure ends the run before anything reaches standard output. An unknown version such as
    // "16" stops here on the first pass with exit status 1.
    if (!status.has_value()) {
      std::fprintf(stderr, "%s\n", status.error().message.c_str());
      return 1;
    }
  }
  std::string hex = tamric::codec::hex_encode(tamric::proto::encode_length_delimited(configuration));
  std::printf("%s\n", hex.c_str());
  return 0;
}

}  // namespace validation_graph
