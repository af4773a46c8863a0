// The operations on a stored data lab document that need no version
// compiler: its feature report and the replacement of its enclave
// specifications and authentication root.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/enclave_specification.h"
#include "data_lab/document.h"
#include "error.h"

namespace tamric::data_lab::compiler {

// The "features" list as stored: order and repetitions kept; the compute
// part is not looked at.
Result<std::vector<std::string>> get_data_lab_features_serialized(std::string_view input);

// The same document with the two enclave specifications and the root
// certificate (taken as given, not parsed) replaced in its payload,
// whatever its compute version; the version stays. Fails for an Unknown
// compute.
Result<DataLab> update_enclave_specifications(DataLab data_lab, tamric::compiler::EnclaveSpecification driver_spec,
                                              tamric::compiler::EnclaveSpecification python_spec,
                                              std::string root_certificate_pem);

// Reads the document, then each specification as a whole text, and only
// then looks at the compute; writes the updated document.
Result<std::string> update_data_lab_enclave_specifications_serialized(std::string_view data_lab,
                                                                      std::string_view driver_spec,
                                                                      std::string_view python_spec,
                                                                      std::string root_certificate_pem);

}  // namespace tamric::data_lab::compiler
