// The routing of the five data science operations over a version table, for
// dispatch.cpp (the build's table) and for tests (tables of fake versions).
//
// A table is a class template Table<I> over the version index with:
//   documents      whether the room documents of index I are built;
//   built          whether compile_room, compile_commit and verify_commit
//                  exist (version_compiler.h gives the shapes; a room is
//                  verified by recompiling it with compile_room);
//   upgrade_built  whether upgrade(room) gives the room of index I + 1;
//   and, optionally, compile_consumed_room: compile_room for a caller that
//                  keeps only the outputs (the room's nodes may move into the
//                  context); a table without it compiles with compile_room.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data_science/dispatch.h"
#include "data_science/version_compiler.h"
#include "proto/codec.h"

namespace tamric::data_science::detail {

template <std::size_t I, typename T>
CommitCompileContext wrap_context(T&& context) {
  return CommitCompileContext{CommitCompileContext::Value(std::in_place_index<I>, std::forward<T>(context))};
}

template <std::size_t I, typename T>
DataScienceDataRoom wrap_room(T&& room) {
  return DataScienceDataRoom{DataScienceDataRoom::Value(std::in_place_index<I>, std::forward<T>(room))};
}

template <std::size_t I, typename T>
DataScienceCommit wrap_commit(T&& commit) {
  return DataScienceCommit{DataScienceCommit::Value(std::in_place_index<I>, std::forward<T>(commit))};
}

template <template <std::size_t> class Table>
struct Dispatcher {
  template <std::size_t I, typename Room>
  static auto compile_consumed(Room room) {
    if constexpr (requires { Table<I>::compile_consumed_room(std::move(room)); }) {
      return Table<I>::compile_consumed_room(std::move(room));
    } else {
      return Table<I>::compile_room(std::move(room));
    }
  }

  template <std::size_t I, typename Room>
  static Result<DataScienceDataRoom> upgrade_from(Room room) {
    if constexpr (I == kLatestVersionIndex) {
      if constexpr (Table<I>::documents) {
        return wrap_room<I>(std::move(room));
      } else {
        return fail(unsupported_version_message(I));
      }
    } else if constexpr (Table<I>::upgrade_built) {
      return upgrade_from<I + 1>(Table<I>::upgrade(std::move(room)));
    } else {
      // A room of a built version stops where the next version is missing.
      return fail(unsupported_version_message(Table<I>::documents ? I + 1 : I));
    }
  }

  static Result<DataScienceDataRoomCompileResult> compile_data_science_data_room(DataScienceDataRoom room) {
    // Written before anything is compiled; the writer has no failure path.
    std::string high_level = room.to_json();
    return std::visit(
        [&](auto& versioned) -> Result<DataScienceDataRoomCompileResult> {
          constexpr std::size_t I = std::decay_t<decltype(versioned)>::version_index;
          if constexpr (!Table<I>::built) {
            return fail(unsupported_version_message(I));
          } else {
            auto output = TRY(compile_consumed<I>(std::move(versioned)));
            DataScienceDataRoomCompileResult result;
            result.data_room = proto::encode_length_delimited_freeing(std::move(output.data_room));
            result.commits.reserve(output.commits.size());
            for (const auto& commit : output.commits) result.commits.push_back(proto::encode_length_delimited(commit));
            result.high_level = std::move(high_level);
            result.commit_context = wrap_context<I>(std::move(output.context));
            return result;
          }
        },
        room.value);
  }

  static Result<DataScienceDataRoom> upgrade_data_science_data_room_to_latest(DataScienceDataRoom room) {
    return std::visit(
        [](auto& versioned) -> Result<DataScienceDataRoom> {
          constexpr std::size_t I = std::decay_t<decltype(versioned)>::version_index;
          return upgrade_from<I>(std::move(versioned));
        },
        room.value);
  }

  // Verification recompiles the room first and compares the caller's bytes
  // with the encoding of the result: a room verified as compiled needs no
  // decoding at all. Our encoding is canonical and every text of a compiled
  // room is UTF-8, so equal bytes decode to equal messages. Otherwise the
  // given bytes are decoded and compared message by message, and the errors
  // come in the order of the checks: the given room's and commits' decoding,
  // the JSON, the compile, the comparison.
  static Result<DataScienceDataRoom, VerificationError> verify_data_room(std::string_view low_level_data_room,
                                                                         std::vector<std::string> low_level_commits,
                                                                         std::string_view high_level) {
    auto room = DataScienceDataRoom::from_json(high_level);
    if (!room.has_value()) {
      TRY(decode_given_room(low_level_data_room, low_level_commits));
      return VerificationError::message("Failed to decode input: " + room.error().debug());
    }
    return std::visit(
        [&](auto& versioned) -> Result<DataScienceDataRoom, VerificationError> {
          constexpr std::size_t I = std::decay_t<decltype(versioned)>::version_index;
          if constexpr (!Table<I>::built) {
            TRY(decode_given_room(low_level_data_room, low_level_commits));
            return VerificationError::message(unsupported_version_message(I));
          } else {
            auto recompiled = Table<I>::compile_room(std::move(versioned));
            if (recompiled.has_value() &&
                encodes_to(recompiled->data_room, recompiled->commits, low_level_data_room, low_level_commits)) {
              return wrap_room<I>(std::move(recompiled->room));
            }
            auto given = TRY(decode_given_room(low_level_data_room, low_level_commits));
            auto verified = TRY(verify_recompiled_room(given.first, given.second, std::move(recompiled)));
            return wrap_room<I>(std::move(verified));
          }
        },
        room->value);
  }

  static Result<DataScienceCommitCompileResult> compile_data_science_commit(DataScienceCommit commit,
                                                                            CommitCompileContext context) {
    // Written before the version check, so an unwritable commit is reported
    // whatever the context.
    std::string high_level = commit.to_json();
    if (commit.version_index() != context.version_index()) return fail("Incompatible compile context");
    return std::visit(
        [&](auto& versioned) -> Result<DataScienceCommitCompileResult> {
          constexpr std::size_t I = std::decay_t<decltype(versioned)>::version_index;
          if constexpr (!Table<I>::built) {
            return fail(unsupported_version_message(I));
          } else {
            auto output = TRY(Table<I>::compile_commit(std::move(versioned), std::move(std::get<I>(context.value))));
            DataScienceCommitCompileResult result;
            result.commit = output.encoded.empty() ? proto::encode_length_delimited(output.configuration_commit)
                                                   : std::move(output.encoded);
            result.high_level = std::move(high_level);
            result.commit_context = wrap_context<I>(std::move(output.context));
            return result;
          }
        },
        commit.value);
  }

  static Result<DataScienceCommit, VerificationError> verify_configuration_commit(std::string_view low_level,
                                                                                  std::string_view high_level,
                                                                                  CommitCompileContext context) {
    auto configuration_commit = proto::decode_length_delimited<proto::ConfigurationCommit>(low_level);
    if (!configuration_commit.has_value()) {
      return VerificationError::message("failed to decode ConfigurationCommit: " + configuration_commit.error().text());
    }
    auto commit = DataScienceCommit::from_json(high_level);
    if (!commit.has_value()) return format_input_header_decode_error(commit.error());
    if (commit->version_index() != context.version_index()) {
      return VerificationError::message("Incompatible commit version");
    }
    return std::visit(
        [&](auto& versioned) -> Result<DataScienceCommit, VerificationError> {
          constexpr std::size_t I = std::decay_t<decltype(versioned)>::version_index;
          if constexpr (!Table<I>::built) {
            return VerificationError::message(unsupported_version_message(I));
          } else {
            auto verified = TRY(Table<I>::verify_commit(std::move(*configuration_commit), std::move(versioned),
                                                        std::move(std::get<I>(context.value))));
            return wrap_commit<I>(std::move(verified));
          }
        },
        commit->value);
  }
};

}  // namespace tamric::data_science::detail
