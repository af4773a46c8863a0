// Data lab creation over arbitrary text: every request that reads is
// created; the document written reads back to the same data lab, with the
// compute version of the request and the feature report of its features.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data_lab/compiler/create.h"
#include "data_lab/compiler/maintenance.h"
#include "data_lab/create_request.h"
#include "data_lab/document.h"
#include "driver/target.h"
#include "error.h"

namespace data_lab_create_fuzz {

TAMRIC_FUZZ_TARGET(data_lab_create_fuzz) {
  using namespace tamric;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto request = data_lab::CreateDataLabCompute::from_json(text);
  auto serialized = data_lab::compiler::create_data_lab_serialized(text);
  if (!request.has_value()) {
    if (serialized.has_value() || serialized.error().message != request.error().display()) {
      panic("creation and the request reader disagree");
    }
    return 0;
  }
  const std::size_t version = request->version();
  auto lab = data_lab::compiler::create_data_lab(std::move(*request));
  if (!lab.has_value()) panic("a request that reads was not created: " + lab.error().message);
  if (!serialized.has_value() || *serialized != lab->to_json()) panic("creation wrote another document");
  auto again = data_lab::DataLab::from_json(*serialized);
  if (!again.has_value() || !(*again == *lab)) panic("the created document does not read back: " + *serialized);
  if (!again->v0().compute.known || again->v0().compute.known->version() != version) {
    panic("the created compute has another version");
  }
  auto features = data_lab::compiler::get_data_lab_features_serialized(*serialized);
  if (!features.has_value() || *features != lab->v0().features) panic("features differ");
  return 0;
}

}  // namespace data_lab_create_fuzz
