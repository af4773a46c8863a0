// The data lab document over arbitrary text: what reads writes to a text
// that reads back to the same value and is written again byte for byte; the
// enclave specification update on every document that reads either refuses
// an Unknown compute or gives a document that reads back with the new
// specifications; the feature report is the stored list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "data_lab/compiler/compile.h"
#include "data_lab/compiler/maintenance.h"
#include "data_lab/document.h"
#include "driver/target.h"
#include "error.h"

namespace data_lab_document_fuzz {

namespace {

using namespace tamric;

constexpr std::string_view kDriver = R"({"id":"driver","attestationProtoBase64":"QQ==","workerProtocol":2})";
constexpr std::string_view kPython = R"({"id":"python","attestationProtoBase64":"Qg==","workerProtocol":3})";

void check_update(const data_lab::DataLab& lab, std::string_view text) {
  auto updated = data_lab::compiler::update_data_lab_enclave_specifications_serialized(text, kDriver, kPython, "pem");
  if (!lab.v0().compute.known) {
    if (updated.has_value() || updated.error().message != data_lab::compiler::kUnknownComputeVersion) {
      panic("an Unknown compute was updated");
    }
    return;
  }
  if (!updated.has_value()) panic("update failed: " + updated.error().message);
  auto again = data_lab::DataLab::from_json(*updated);
  if (!again.has_value() || !again->v0().compute.known) panic("the updated document does not read back");
  if (again->v0().features != lab.v0().features || !(again->v0().provides == lab.v0().provides) ||
      again->v0().compute.known->version() != lab.v0().compute.known->version()) {
    panic("the update changed more than the specifications");
  }
  std::visit(
      [](const auto& payload) {
        if (payload.driver_enclave_specification.id != "driver" || payload.python_enclave_specification.id != "python" ||
            payload.authentication_root_certificate_pem != "pem") {
          panic("the update did not replace the specifications");
        }
      },
      again->v0().compute.known->value);
}

}  // namespace

TAMRIC_FUZZ_TARGET(data_lab_document_fuzz) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto lab = data_lab::DataLab::from_json(text);
  auto features = data_lab::compiler::get_data_lab_features_serialized(text);
  if (!lab.has_value()) {
    if (features.has_value()) panic("features of a document that does not read");
    return 0;
  }
  if (!features.has_value() || *features != lab->v0().features) panic("features differ from the document's");
  const std::string written = lab->to_json();
  auto again = data_lab::DataLab::from_json(written);
  if (!again.has_value() || !(*again == *lab)) panic("round trip: " + written);
  if (again->to_json() != written) panic("written twice differently: " + written);
  check_update(*lab, text);
  (void)data_lab::compiler::compile_data_lab_serialized(text);
  return 0;
}

}  // namespace data_lab_document_fuzz
