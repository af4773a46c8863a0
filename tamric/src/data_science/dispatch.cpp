#include "data_science/dispatch.h"

#include <cstddef>
#include <type_traits>
#include <utility>

#include "data_science/dispatcher.h"

// The compilers of the versions wired in the table below.
#include "data_science/v4/data_room.h"
#include "data_science/v5/data_room.h"
#include "data_science/v6/data_room.h"
#include "data_science/v7/data_room.h"
#include "data_science/v8/data_room.h"
#include "data_science/v9/data_room.h"
#include "data_science/v10/data_room.h"
#include "data_science/v11/data_room.h"
#include "data_science/v12/data_room.h"
#include "data_science/v13/data_room.h"
#include "data_science/v14/data_room.h"
#include "data_science/v15/data_room.h"
#include "data_science/v16/data_room.h"

namespace tamric::data_science {

namespace {

// The operations of format version index I (dispatcher.h says what a table
// entry holds). A version is wired by one line in the table below; an
// unwired version fails every operation with unsupported_version_message(I).
template <std::size_t I>
struct Versions {
  [[maybe_unused]] static constexpr bool documents = true;
  static constexpr bool built = false;
  static constexpr bool upgrade_built = false;
};

// The upgrade step of a version that has one: its room to the next
// version's. The latest version has none to name.
#define TAMRIC_DATA_SCIENCE_UPGRADE_true(ns)                                 \
  template <typename R>                                                      \
  static auto upgrade(R&& room) {                                            \
    return ns::data_room::upgrade(std::forward<R>(room));                    \
  }
#define TAMRIC_DATA_SCIENCE_UPGRADE_false(ns)

// Room compile, commit compile and verify, and the upgrade step to
// the next version, of namespace data_science::<ns> (version_compiler.h gives
// the signatures).
#define TAMRIC_DATA_SCIENCE_VERSION(index, ns, has_upgrade)                  \
  template <>                                                                \
  struct Versions<index> {                                                   \
    [[maybe_unused]] static constexpr bool documents = true;                 \
    static constexpr bool built = true;                                      \
    [[maybe_unused]] static constexpr bool upgrade_built = has_upgrade;      \
    template <typename... A>                                                 \
    static auto compile_room(A&&... a) {                                     \
      return ns::data_room::compile(std::forward<A>(a)...);                  \
    }                                                                        \
    template <typename R>                                                    \
    static auto compile_consumed_room(R&& room) {                            \
      return ns::data_room::compile_consumed(std::forward<R>(room));         \
    }                                                                        \
    TAMRIC_DATA_SCIENCE_UPGRADE_##has_upgrade(ns)                            \
    template <typename... A>                                                 \
    static auto compile_commit(A&&... a) {                                   \
      return ns::commit::compile(std::forward<A>(a)...);                     \
    }                                                                        \
    template <typename... A>                                                 \
    static auto verify_commit(A&&... a) {                                    \
      return ns::commit::verify(std::forward<A>(a)...);                      \
    }                                                                        \
  }

// --- the version table: one line per wired version (index = version - 4) --------------
// The third argument says whether <ns>::data_room::upgrade (to the next
// version's room) is wired too; the upgrade chain stops with the
// unsupported-version error at the first version without it.
//
TAMRIC_DATA_SCIENCE_VERSION(0, v4, true);
TAMRIC_DATA_SCIENCE_VERSION(1, v5, true);
TAMRIC_DATA_SCIENCE_VERSION(2, v6, true);
TAMRIC_DATA_SCIENCE_VERSION(3, v7, true);
TAMRIC_DATA_SCIENCE_VERSION(4, v8, true);
TAMRIC_DATA_SCIENCE_VERSION(5, v9, true);
TAMRIC_DATA_SCIENCE_VERSION(6, v10, true);
TAMRIC_DATA_SCIENCE_VERSION(7, v11, true);
TAMRIC_DATA_SCIENCE_VERSION(8, v12, true);
TAMRIC_DATA_SCIENCE_VERSION(9, v13, true);
TAMRIC_DATA_SCIENCE_VERSION(10, v14, true);
TAMRIC_DATA_SCIENCE_VERSION(11, v15, true);
TAMRIC_DATA_SCIENCE_VERSION(12, v16, false);

#undef TAMRIC_DATA_SCIENCE_VERSION
#undef TAMRIC_DATA_SCIENCE_UPGRADE_true
#undef TAMRIC_DATA_SCIENCE_UPGRADE_false

using Dispatch = detail::Dispatcher<Versions>;

}  // namespace

// The special members of the context, compiled here once.
CommitCompileContext::CommitCompileContext() = default;
CommitCompileContext::CommitCompileContext(Value value) : value(std::move(value)) {}
CommitCompileContext::CommitCompileContext(const CommitCompileContext& other) = default;
CommitCompileContext::CommitCompileContext(CommitCompileContext&& other) noexcept(
    std::is_nothrow_move_constructible_v<Value>) = default;
CommitCompileContext& CommitCompileContext::operator=(const CommitCompileContext& other) = default;
CommitCompileContext& CommitCompileContext::operator=(CommitCompileContext&& other) noexcept(
    std::is_nothrow_move_assignable_v<Value>) = default;
CommitCompileContext::~CommitCompileContext() = default;

Result<DataScienceDataRoomCompileResult> compile_data_science_data_room(DataScienceDataRoom room) {
  return Dispatch::compile_data_science_data_room(std::move(room));
}

Result<DataScienceDataRoom> upgrade_data_science_data_room_to_latest(DataScienceDataRoom room) {
  return Dispatch::upgrade_data_science_data_room_to_latest(std::move(room));
}

Result<DataScienceDataRoom, VerificationError> verify_data_room(std::string_view low_level_data_room,
                                                                std::vector<std::string> low_level_commits,
                                                                std::string_view high_level) {
  return Dispatch::verify_data_room(low_level_data_room, std::move(low_level_commits), high_level);
}

Result<DataScienceCommitCompileResult> compile_data_science_commit(DataScienceCommit commit,
                                                                   CommitCompileContext context) {
  return Dispatch::compile_data_science_commit(std::move(commit), std::move(context));
}

Result<DataScienceCommit, VerificationError> verify_configuration_commit(std::string_view low_level,
                                                                         std::string_view high_level,
                                                                         CommitCompileContext context) {
  return Dispatch::verify_configuration_commit(low_level, high_level, std::move(context));
}

VerificationError format_input_header_decode_error(const json::Error& error) {
  return VerificationError::message("Failed to decode input header: " + error.display());
}

}  // namespace tamric::data_science
