// The two naming functions of the data lab family. They have no core: each
// is a fixed table here, and neither can fail once its arguments converted.
#pragma once

#include <string>
#include <vector>

#include "classes.h"

namespace tamric::python::data_lab_functions {

// The id of a data lab's data node: the names that media data rooms use
// when any flag is exactly "MDCR_DATA_NODE_NAMES", else the data lab's own.
std::string get_data_lab_node_id(DataLabNode node, const std::vector<std::string>& flags);

// The lookalike media node that holds a data lab data type ("SEGMENTS_DATA"
// gives "segments"); "Unknown" for any other text, which is a result, not
// an error.
std::string get_lookalike_media_node_names_from_data_lab_data_type(const std::string& input);

}  // namespace tamric::python::data_lab_functions
