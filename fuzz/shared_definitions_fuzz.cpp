// The shared record readers over arbitrary text: a value or an error, the
// same outcome from the text reader and the parsed-value reader where both
// apply, and every value read writes to text that reads back to it.
//
// The text reader skips unknown members without converting them, so it may
// accept a record whose skipped parts the value reader cannot hold (a number
// out of range, nesting past the value reader's limit): the two readers are
// compared only where the value reader holds the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/enclave_specification.h"
#include "driver/target.h"
#include "error.h"
#include "feature/requirements.h"
#include "json/json.h"
#include "media_common/model_evaluation.h"
#include "media_common/consumer_requirements.h"
#include "validation_config/validation_config.h"

namespace shared_definitions_fuzz {

namespace {

using namespace tamric;

template <typename T>
void check(std::string_view text) {
  auto value = json::from_str<T>(text);
  if (!value.has_value()) return;
  std::string written = json::to_string(*value);
  auto again = json::from_str<T>(written);
  if (!again.has_value() || !(*again == *value)) panic("round trip: " + written);
  auto parsed = json::parse_value(text);
  if (!parsed.has_value()) return;
  auto from_value = json::from_value<T>(*parsed);
  // The parsed-value reader refuses surplus array elements by count, where
  // the text reader already refused them; both accept the same records.
  if (!from_value.has_value() || !(*from_value == *value)) panic("text and value readers differ: " + written);
}

void evaluate(std::string_view text) {
  auto consumer = json::from_str<media_common::ConsumerRequirements>(text);
  if (!consumer.has_value() || !consumer->required) return;
  media_common::FlagRefs flags(consumer->optional.begin(), consumer->optional.end());
  (void)consumer->required->is_satisfied_by(flags);
}

}  // namespace

TAMRIC_FUZZ_TARGET(shared_definitions_fuzz) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check<validation_config::ColumnValidationV0>(text);
  check<validation_config::TableValidationV0>(text);
  check<compiler::EnclaveSpecification>(text);
  check<media_common::ModelEvaluationConfig>(text);
  check<feature::Requirements>(text);
  check<media_common::ConsumerRequirements>(text);
  evaluate(text);
  return 0;
}

}  // namespace shared_definitions_fuzz
