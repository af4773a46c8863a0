// Commit verification with one side varied by the fuzzer: the input serves
// as the high-level JSON and as the encoded commit, against a compiled commit
// and the context before it. A value or an error, never a crash; whatever
// verifies is the commit that was given.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data_science_fuzz.h"
#include "driver/target.h"

namespace data_science_verify_commit_fuzz {

TAMRIC_FUZZ_TARGET(data_science_verify_commit_fuzz) {
  namespace ds = tamric::data_science;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const auto& fixture : ds::fuzz::fixtures()) {
    const auto& context = fixture.room.commit_context;
    auto as_json = ds::verify_configuration_commit(fixture.commit.commit, input, context.copy());
    if (as_json.has_value()) {
      auto given = ds::DataScienceCommit::from_json(input);
      if (!given.has_value() || !(*given == *as_json)) tamric::panic("verified commit differs from the given one");
    }
    (void)ds::verify_configuration_commit(input, fixture.commit.high_level, context.copy());
  }
  return 0;
}

}  // namespace data_science_verify_commit_fuzz
