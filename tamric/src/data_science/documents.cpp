/*
 * Both documents pass whole to the json library in each direction, and the json_schema overloads
 * in the header fix the layout used for reading and for writing.
 */
#include "data_science/documents.h"

namespace tamric::data_science {

json::Result<DataScienceDataRoom> DataScienceDataRoom::from_json(std::string_view text) {
  return json::from_str<DataScienceDataRoom>(text);
}

std::string DataScienceDataRoom::to_json() const { return json::to_string(*this); }

json::Result<DataScienceCommit> DataScienceCommit::from_json(std::string_view text) {
  return json::from_str<DataScienceCommit>(text);
}

std::string DataScienceCommit::to_json() const { return json::to_string(*this); }

}  // namespace tamric::data_science
