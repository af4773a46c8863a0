/*
 * Maps data lab nodes and data types to node names through two constant tables, one indexed by
 * enumerator value and one searched by text.
 */
#include "data_lab_functions.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tamric::python::data_lab_functions {

namespace {

struct NodeNames {
  std::string_view media_name;
  std::string_view own_name;
};

// Indexed by the member's value minus one.
constexpr std::array<NodeNames, 5> kNodeNames = {{
    {"matching", "dataset_users"},
    {"segments", "dataset_segments"},
    {"demographics", "dataset_demographics"},
    {"embeddings", "dataset_embeddings"},
    {"publisher_data_statistics", "publisher_data_statistics"},
}};

struct DataTypeNode {
  std::string_view data_type;
  std::string_view node_name;
};

// The node names repeat the first four media names above, so the two tables have to change
// together. Statistics has no data type here.
constexpr std::array<DataTypeNode, 4> kDataTypeNodes = {{
    {"MATCHING_DATA", "matching"},
    {"SEGMENTS_DATA", "segments"},
    {"DEMOGRAPHICS_DATA", "demographics"},
    {"EMBEDDINGS_DATA", "embeddings"},
}};

}  // namespace

std::string get_data_lab_node_id(DataLabNode node, const std::vector<std::string>& flags) {
  // Users is 1 and reads row 0; Statistics is 5 and reads row 4. at() throws for a value outside 1
  // to 5.
  const NodeNames& names = kNodeNames.at(static_cast<std::size_t>(node) - 1);
  // The match is on the whole flag and is case-sensitive.
  const bool media_names = std::find(flags.begin(), flags.end(), "MDCR_DATA_NODE_NAMES") != flags.end();
  return std::string(media_names ? names.media_name : names.own_name);
}

std::string get_lookalike_media_node_names_from_data_lab_data_type(const std::string& input) {
  for (const auto& entry : kDataTypeNodes) {
    if (entry.data_type == input) return std::string(entry.node_name);
  }
  return "Unknown";
}

}  // namespace tamric::python::data_lab_functions
