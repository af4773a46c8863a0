// The special members of a one-variant record (a node kind's union), declared
// in its header and defined out of line once: generated inline, the visits
// over a dozen payloads were a large part of every unit that passes a node
// on. The record names its variant type `Value` and holds it as `value`.
#pragma once

#include <type_traits>
#include <utility>

// Inside the record's definition.
#define TAMRIC_UNION_MEMBERS_DECLARED(T)                                                     \
  T();                                                                                       \
  T(Value value);                                                                            \
  T(const T& other);                                                                         \
  T(T&& other) noexcept(std::is_nothrow_move_constructible_v<Value>);                        \
  T& operator=(const T& other);                                                              \
  T& operator=(T&& other) noexcept(std::is_nothrow_move_assignable_v<Value>);                \
  ~T();                                                                                      \
  bool operator==(const T& other) const

// In the one .cpp that compiles them, in the record's namespace.
#define TAMRIC_UNION_MEMBERS_DEFINED(T)                                                      \
  T::T() = default;                                                                          \
  T::T(Value value) : value(std::move(value)) {}                                             \
  T::T(const T& other) = default;                                                            \
  T::T(T&& other) noexcept(std::is_nothrow_move_constructible_v<Value>) = default;           \
  T& T::operator=(const T& other) = default;                                                 \
  T& T::operator=(T&& other) noexcept(std::is_nothrow_move_assignable_v<Value>) = default;   \
  T::~T() = default;                                                                         \
  bool T::operator==(const T& other) const { return value == other.value; }
