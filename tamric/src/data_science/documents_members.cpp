// The special members of the two documents, compiled here once, apart from
// the readers and writers in documents.cpp, which cost about as much.
#include "data_science/documents.h"

#include <type_traits>
#include <utility>

namespace tamric::data_science {

// Default construction of a variant builds its first alternative, so an empty document is a V4
// room with version_index() 0, not a document without a version.
DataScienceDataRoom::DataScienceDataRoom() = default;
// The parameter hides the member of the same name: the outer `value` is the member, the inner one
// the parameter. Taking it by value lets a temporary be moved all the way in without a copy.
DataScienceDataRoom::DataScienceDataRoom(Value value) : value(std::move(value)) {}
DataScienceDataRoom::DataScienceDataRoom(const DataScienceDataRoom& other) = default;
// Defaulting outside the class makes this a user-provided function, so its body is generated in
// this unit alone.
DataScienceDataRoom::DataScienceDataRoom(DataScienceDataRoom&& other) noexcept(
    std::is_nothrow_move_constructible_v<Value>) = default;
DataScienceDataRoom& DataScienceDataRoom::operator=(const DataScienceDataRoom& other) = default;
DataScienceDataRoom& DataScienceDataRoom::operator=(DataScienceDataRoom&& other) noexcept(
    std::is_nothrow_move_assignable_v<Value>) = default;
DataScienceDataRoom::~DataScienceDataRoom() = default;
bool DataScienceDataRoom::operator==(const DataScienceDataRoom& other) const { return value == other.value; }

// Starts as a V4 commit, for the same reason as the room.
DataScienceCommit::DataScienceCommit() = default;
DataScienceCommit::DataScienceCommit(Value value) : value(std::move(value)) {}
DataScienceCommit::DataScienceCommit(const DataScienceCommit& other) = default;
DataScienceCommit::DataScienceCommit(DataScienceCommit&& other) noexcept(
    std::is_nothrow_move_constructible_v<Value>) = default;
DataScienceCommit& DataScienceCommit::operator=(const DataScienceCommit& other) = default;
DataScienceCommit& DataScienceCommit::operator=(DataScienceCommit&& other) noexcept(
    std::is_nothrow_move_assignable_v<Value>) = default;
DataScienceCommit::~DataScienceCommit() = default;
// Commits of different versions compare unequal whatever they hold.
bool DataScienceCommit::operator==(const DataScienceCommit& other) const { return value == other.value; }

}  // namespace tamric::data_science
