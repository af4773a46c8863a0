// Error values of the core: CompileError, Result<T>, and panic for violated
// invariants.
#pragma once

#include <cassert>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace tamric {

namespace proto {
enum class Layout;  // proto/debug_writer.h
}

// The error of every fallible operation: one human-readable message.
struct CompileError {
  std::string message;

  CompileError() = default;
  explicit CompileError(std::string msg) : message(std::move(msg)) {}

  bool operator==(const CompileError&) const = default;

  // The message exactly as stored: what users see behind an operation's prefix.
  std::string display_text() const { return message; }
  void write_display(std::string& out) const { out += message; }

  // CompileError("escaped message") in the given layout; defined with the
  // text forms (proto/debug_writer.cpp).
  std::string debug_text(proto::Layout layout) const;
  void write_debug(std::string& out, proto::Layout layout) const;
};

// Thrown by panic(); only the Python module boundary catches it.
class Panic : public std::runtime_error {
 public:
  explicit Panic(const std::string& message) : std::runtime_error(message) {}
};

// Aborts the current call because an internal invariant does not hold.
[[noreturn]] void panic(const std::string& message);

// For a caller to whom `error` means a broken invariant: panics with
// context + ": " + the single-line debug form of the error.
[[noreturn]] void panic_on_error(std::string_view context, const CompileError& error);

// Tag to construct a Result holding an error.
template <typename E>
struct Unexpected {
  E error;
};

inline Unexpected<CompileError> fail(std::string message) {
  return Unexpected<CompileError>{CompileError(std::move(message))};
}

// A small expected-like type: either a value or an error (CompileError by
// default).
template <typename T, typename E = CompileError>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(const T& value) : data_(std::in_place_index<0>, value) {}  // NOLINT
  Result(T&& value) : data_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  template <typename U,
            typename = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                        !std::is_same_v<std::decay_t<U>, T> &&
                                        !std::is_same_v<std::decay_t<U>, Result>>>
  Result(U&& value) : data_(std::in_place_index<0>, T(std::forward<U>(value))) {}  // NOLINT
  template <typename G>
  Result(Unexpected<G> err) : data_(std::in_place_index<1>, std::move(err.error)) {}  // NOLINT
  Result(const E& err) : data_(std::in_place_index<1>, err) {}  // NOLINT
  Result(E&& err) : data_(std::in_place_index<1>, std::move(err)) {}  // NOLINT

  bool has_value() const { return data_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(value()); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  T& value() & {
    if (!has_value()) panic("Result::value on an error: " + describe_error());
    return std::get<0>(data_);
  }
  const T& value() const& {
    if (!has_value()) panic("Result::value on an error: " + describe_error());
    return std::get<0>(data_);
  }
  T&& value() && { return std::move(value()); }

  E& error() & {
    if (has_value()) panic("Result::error on a value");
    return std::get<1>(data_);
  }
  const E& error() const& {
    if (has_value()) panic("Result::error on a value");
    return std::get<1>(data_);
  }
  E&& error() && { return std::move(error()); }

 private:
  std::string describe_error() const {
    if constexpr (std::is_same_v<E, CompileError>) {
      return std::get<1>(data_).message;
    } else {
      return "error";
    }
  }
  std::variant<T, E> data_;
};

// Result of an operation that yields nothing on success.
struct Unit {
  bool operator==(const Unit&) const = default;
};
using Status = Result<Unit>;
inline Status ok() { return Unit{}; }

}  // namespace tamric

// Propagates the error of a Result expression, else yields its value.
// Usage: auto x = TRY(parse(...));
#define TAMRIC_TRY_CONCAT_(a, b) a##b
#define TAMRIC_TRY_CONCAT(a, b) TAMRIC_TRY_CONCAT_(a, b)
#define TRY(expr)                                                    \
  ({                                                                 \
    auto TAMRIC_TRY_CONCAT(tamric_try_, __LINE__) = (expr);          \
    if (!TAMRIC_TRY_CONCAT(tamric_try_, __LINE__).has_value())       \
      return ::tamric::Unexpected<std::decay_t<decltype(             \
          TAMRIC_TRY_CONCAT(tamric_try_, __LINE__).error())>>{       \
          std::move(TAMRIC_TRY_CONCAT(tamric_try_, __LINE__)).error()}; \
    std::move(TAMRIC_TRY_CONCAT(tamric_try_, __LINE__)).value();     \
  })
