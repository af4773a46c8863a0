// The special members of the node kinds' unions, compiled here once (see
// computation_kind.h).
#include "data_science/computation_kind.h"
#include "data_science/leaf.h"

#include <type_traits>
#include <utility>

namespace tamric::data_science {

LeafNodeKindV2::LeafNodeKindV2() = default;
LeafNodeKindV2::LeafNodeKindV2(Value value) : value(std::move(value)) {}
LeafNodeKindV2::LeafNodeKindV2(const LeafNodeKindV2& other) = default;
LeafNodeKindV2::LeafNodeKindV2(LeafNodeKindV2&& other) noexcept(std::is_nothrow_move_constructible_v<Value>) =
    default;
LeafNodeKindV2& LeafNodeKindV2::operator=(const LeafNodeKindV2& other) = default;
LeafNodeKindV2& LeafNodeKindV2::operator=(LeafNodeKindV2&& other) noexcept(std::is_nothrow_move_assignable_v<Value>) =
    default;
LeafNodeKindV2::~LeafNodeKindV2() = default;
bool LeafNodeKindV2::operator==(const LeafNodeKindV2& other) const { return value == other.value; }

ComputationNodeKindV2::ComputationNodeKindV2() = default;
ComputationNodeKindV2::ComputationNodeKindV2(Value value) : value(std::move(value)) {}
ComputationNodeKindV2::ComputationNodeKindV2(const ComputationNodeKindV2& other) = default;
ComputationNodeKindV2::ComputationNodeKindV2(ComputationNodeKindV2&& other)
    noexcept(std::is_nothrow_move_constructible_v<Value>) = default;
ComputationNodeKindV2& ComputationNodeKindV2::operator=(const ComputationNodeKindV2& other) = default;
ComputationNodeKindV2& ComputationNodeKindV2::operator=(ComputationNodeKindV2&& other)
    noexcept(std::is_nothrow_move_assignable_v<Value>) = default;
ComputationNodeKindV2::~ComputationNodeKindV2() = default;
bool ComputationNodeKindV2::operator==(const ComputationNodeKindV2& other) const { return value == other.value; }

ComputationNodeKindV6::ComputationNodeKindV6() = default;
ComputationNodeKindV6::ComputationNodeKindV6(Value value) : value(std::move(value)) {}
ComputationNodeKindV6::ComputationNodeKindV6(const ComputationNodeKindV6& other) = default;
ComputationNodeKindV6::ComputationNodeKindV6(ComputationNodeKindV6&& other)
    noexcept(std::is_nothrow_move_constructible_v<Value>) = default;
ComputationNodeKindV6& ComputationNodeKindV6::operator=(const ComputationNodeKindV6& other) = default;
ComputationNodeKindV6& ComputationNodeKindV6::operator=(ComputationNodeKindV6&& other)
    noexcept(std::is_nothrow_move_assignable_v<Value>) = default;
ComputationNodeKindV6::~ComputationNodeKindV6() = default;
bool ComputationNodeKindV6::operator==(const ComputationNodeKindV6& other) const { return value == other.value; }

ComputationNodeKindV9::ComputationNodeKindV9() = default;
ComputationNodeKindV9::ComputationNodeKindV9(Value value) : value(std::move(value)) {}
ComputationNodeKindV9::ComputationNodeKindV9(const ComputationNodeKindV9& other) = default;
ComputationNodeKindV9::ComputationNodeKindV9(ComputationNodeKindV9&& other)
    noexcept(std::is_nothrow_move_constructible_v<Value>) = default;
ComputationNodeKindV9& ComputationNodeKindV9::operator=(const ComputationNodeKindV9& other) = default;
ComputationNodeKindV9& ComputationNodeKindV9::operator=(ComputationNodeKindV9&& other)
    noexcept(std::is_nothrow_move_assignable_v<Value>) = default;
ComputationNodeKindV9::~ComputationNodeKindV9() = default;
bool ComputationNodeKindV9::operator==(const ComputationNodeKindV9& other) const { return value == other.value; }

}  // namespace tamric::data_science
