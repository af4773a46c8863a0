/*
 * Reads a stored document and either hands out its feature names or swaps the enclave parts of its
 * payload. Both paths start at DataLab::from_json and run no version compiler; compile.h serves
 * only for the message about an unknown compute version.
 */
#include "data_lab/compiler/maintenance.h"

#include <utility>
#include <variant>

#include "data_lab/compiler/compile.h"
#include "json/json.h"

namespace tamric::data_lab::compiler {

Result<std::vector<std::string>> get_data_lab_features_serialized(std::string_view input) {
  DataLab data_lab = TRY(DataLab::from_json(input));
  return std::move(data_lab.v0().features);
}

Result<DataLab> update_enclave_specifications(DataLab data_lab, tamric::compiler::EnclaveSpecification driver_spec,
                                              tamric::compiler::EnclaveSpecification python_spec,
                                              std::string root_certificate_pem) {
  // A reference into data_lab, so the changes below land in the document that is returned, while
  // features and provides stay as they were.
  auto& compute = data_lab.v0().compute.known;
  if (!compute) return fail(std::string(kUnknownComputeVersion));
  // Calls the lambda once, for the alternative held, so each captured parameter is moved from a
  // single time.
  std::visit(
      [&](auto& payload) {
        payload.driver_enclave_specification = std::move(driver_spec);
        payload.python_enclave_specification = std::move(python_spec);
        payload.authentication_root_certificate_pem = std::move(root_certificate_pem);
      },
      compute->value);
  return data_lab;
}

Result<std::string> update_data_lab_enclave_specifications_serialized(std::string_view data_lab,
                                                                      std::string_view driver_spec,
                                                                      std::string_view python_spec,
                                                                      std::string root_certificate_pem) {
  // Each TRY returns at the first failure: if both the document and the driver specification are
  // malformed, the caller gets the document's error.
  DataLab document = TRY(DataLab::from_json(data_lab));
  auto driver = TRY(json::from_str<tamric::compiler::EnclaveSpecification>(driver_spec));
  auto python = TRY(json::from_str<tamric::compiler::EnclaveSpecification>(python_spec));
  DataLab updated =
      TRY(update_enclave_specifications(std::move(document), std::move(driver), std::move(python),
                                        std::move(root_certificate_pem)));
  return updated.to_json();
}

}  // namespace tamric::data_lab::compiler
