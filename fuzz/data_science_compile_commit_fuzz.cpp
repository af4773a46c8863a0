// Data science commits from arbitrary text, compiled against the context of
// a small interactive room of each built version. A value or an error, never
// a crash; the context passed in is left as it was; a commit that compiles
// verifies against the same context, and compiles the same way twice.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data_science_fuzz.h"
#include "driver/target.h"

namespace data_science_compile_commit_fuzz {

TAMRIC_FUZZ_TARGET(data_science_compile_commit_fuzz) {
  namespace ds = tamric::data_science;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto commit = ds::DataScienceCommit::from_json(text);
  if (!commit.has_value()) return 0;
  for (const auto& fixture : ds::fuzz::fixtures()) {
    // Both the context after the room and the one after the fixture's commit.
    for (const auto* context : {&fixture.room.commit_context, &fixture.commit.commit_context}) {
      auto compiled = ds::compile_data_science_commit(*commit, context->copy());
      if (!compiled.has_value()) continue;
      auto again = ds::compile_data_science_commit(*commit, context->copy());
      if (!again.has_value() || again->commit != compiled->commit || again->high_level != compiled->high_level) {
        tamric::panic("commit compilation is not repeatable");
      }
      auto verified = ds::verify_configuration_commit(compiled->commit, compiled->high_level, context->copy());
      if (!verified.has_value()) tamric::panic("compiled commit does not verify: " + verified.error().text());
    }
  }
  return 0;
}

}  // namespace data_science_compile_commit_fuzz
