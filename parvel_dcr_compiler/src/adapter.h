// The generic adapter between a Python function and its core.
//
// A function is declared by one entry in the module's function table:
//
//   python::function<"compile_data_lab_serialized", Bytes(Text),
//                    &data_lab::compiler::compile_data_lab_serialized,
//                    "Failed to compile DataLab: ", "input">()
//
// The shape `Bytes(Text)` names the result conversion and the kind of each
// parameter; the parameter names follow the prefix, one per kind. The adapter
// binds the arguments (position or keyword), converts them in order, calls
// the core, and turns its result into a Python object:
// - a core returning Result<T, CompileError> fails with OSError(prefix + message);
// - a core returning Result<T, OsError> fails with OSError(message) and takes
//   an empty prefix (bodies with several steps build their own messages);
// - a core returning Result<T, E> for another error type E fails with
//   OSError(prefix + error_text(e)), error_text found next to E;
// - a core returning a plain value cannot fail;
// - tamric::Panic (and any other C++ exception) becomes the abort exception.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "arguments.h"
#include "classes.h"
#include "error.h"
#include "errors.h"
#include "py_ref.h"

namespace tamric::python {

// A string literal usable as a template argument.
template <std::size_t N>
struct Literal {
  char text[N];
  constexpr Literal(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT
  static constexpr std::size_t size = N - 1;
};

// --- result conversions -----------------------------------------------------
// Failing to create a bytes, str or list result aborts the call; failing to
// allocate an instance of a class raises the interpreter's MemoryError.

namespace detail {
PyObject* result_or_abort(const char* function, PyObject* result);
}

struct Bytes {
  template <typename T>
  static PyObject* make(const char* function, const T& value) {
    std::string_view bytes(reinterpret_cast<const char*>(std::data(value)), std::size(value));
    return detail::result_or_abort(
        function, PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
  }
};

struct Str {
  static PyObject* make(const char* function, std::string_view text) {
    return detail::result_or_abort(
        function, PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
  }
};

struct Bool {
  static PyObject* make(const char*, bool value) { return PyBool_FromLong(value); }
};

struct StrList {
  static PyObject* make(const char* function, const std::vector<std::string>& texts) {
    PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(texts.size())));
    if (!list) return detail::result_or_abort(function, nullptr);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      PyObject* item = Str::make(function, texts[i]);
      if (item == nullptr) return nullptr;
      PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item);
    }
    return list.release();
  }
};

// Takes a DataRoomCompileOutput, or any struct with the same four members.
struct DataRoomOutput {
  template <typename T>
  static PyObject* make(const char*, T&& value) {
    if constexpr (std::is_same_v<std::decay_t<T>, DataRoomCompileOutput>) {
      return new_data_room_compile_output(std::forward<T>(value));
    } else {
      return new_data_room_compile_output(DataRoomCompileOutput{
          std::move(value.data_room), std::move(value.commits), std::move(value.high_level),
          std::move(value.commit_context)});
    }
  }
};

// Takes a CommitCompileOutput, or any struct with the same three members.
struct CommitOutput {
  template <typename T>
  static PyObject* make(const char*, T&& value) {
    if constexpr (std::is_same_v<std::decay_t<T>, CommitCompileOutput>) {
      return new_commit_compile_output(std::forward<T>(value));
    } else {
      return new_commit_compile_output(CommitCompileOutput{
          std::move(value.commit), std::move(value.high_level), std::move(value.commit_context)});
    }
  }
};

// --- shapes -------------------------------------------------------------------
// A shape is a function type: result conversion(parameter kinds...).

using TextToBytes = Bytes(Text);
using TextToStr = Str(Text);
using TextToStrList = StrList(Text);
using TwoTextsToBool = Bool(Text, Text);
using TextAndBytesToBytes = Bytes(Text, BytesObject);
using TextAndBytesToStr = Str(Text, BytesObject);
using FourTextsToStr = Str(Text, Text, Text, Text);
using TextAndTextsToStr = Str(Text, Texts);
using TextAndTextsToStrList = StrList(Text, Texts);
using TextAndTextsToBool = Bool(Text, Texts);
using NodeAndTextsToStr = Str(Node, Texts);
using TextToDataRoomOutput = DataRoomOutput(Text);
using TextViewToDataRoomOutput = DataRoomOutput(TextView);
using TextAndContextToCommitOutput = CommitOutput(Text, Context);
using DataRoomVerifyShape = Str(ByteSequenceView, ByteSequences, ByteSequenceView);
using CommitVerifyShape = Str(ByteSequenceView, ByteSequenceView, Context);

namespace detail {

template <typename Shape>
struct ShapeOf;
template <typename R, typename... Kinds>
struct ShapeOf<R(Kinds...)> {
  using Return = R;
  using Parameters = std::tuple<Kinds...>;
  static constexpr std::size_t arity = sizeof...(Kinds);
};

template <typename T>
struct IsResult : std::false_type {};
template <typename T, typename E>
struct IsResult<Result<T, E>> : std::true_type {};

// The docstring is the text signature: "name(a, b)\n--\n\n".
template <Literal Name, Literal... Params>
struct Signature {
  static constexpr std::size_t length = [] {
    std::size_t n = Name.size + 2 + 5;
    ((n += Params.size + 2), ...);
    return sizeof...(Params) > 0 ? n - 2 : n;
  }();
  static constexpr std::array<char, length + 1> text = [] {
    std::array<char, length + 1> out{};
    std::size_t at = 0;
    auto put = [&](const char* s, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) out[at++] = s[i];
    };
    put(Name.text, Name.size);
    put("(", 1);
    std::size_t index = 0;
    ((put(", ", index++ > 0 ? 2 : 0), put(Params.text, Params.size)), ...);
    put(")\n--\n\n", 6);
    return out;
  }();
  // "name()", where an abort happened.
  static std::string_view place() { return std::string_view(text.data(), Name.size + 2); }
};

template <typename Kind>
bool convert_into(const char* parameter, PyObject* object,
                  std::optional<typename Kind::type>& slot) {
  slot = Kind::convert(object);
  if (!slot) name_parameter_in_type_error(parameter);
  return slot.has_value();
}

template <typename Return, Literal Prefix, typename Value>
PyObject* finish(const char* function, Value&& value) {
  if constexpr (IsResult<std::decay_t<Value>>::value) {
    using Error = typename std::decay_t<Value>::error_type;
    if (!value.has_value()) {
      if constexpr (std::is_same_v<Error, OsError>) {
        static_assert(Prefix.size == 0, "a body returning OsError builds its own message");
        raise_os_error(value.error().message);
      } else {
        std::string message(Prefix.text, Prefix.size);
        message += error_text(value.error());
        raise_os_error(message);
      }
      return nullptr;
    }
    return Return::make(function, std::move(value).value());
  } else {
    return Return::make(function, std::forward<Value>(value));
  }
}

template <Literal Name, typename Shape, auto Core, Literal Prefix, Literal... Params,
          std::size_t... I>
PyObject* call(PyObject* const* bound, std::index_sequence<I...>) {
  using Kinds = typename ShapeOf<Shape>::Parameters;
  static constexpr const char* names[] = {Params.text...};
  std::tuple<std::optional<typename std::tuple_element_t<I, Kinds>::type>...> values;
  if (!(convert_into<std::tuple_element_t<I, Kinds>>(names[I], bound[I], std::get<I>(values)) &&
        ...)) {
    return nullptr;
  }
  return finish<typename ShapeOf<Shape>::Return, Prefix>(
      Name.text, std::invoke(Core, std::move(*std::get<I>(values))...));
}

template <Literal Name, typename Shape, auto Core, Literal Prefix, Literal... Params>
PyObject* entry(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  constexpr std::size_t arity = sizeof...(Params);
  static constexpr const char* names[] = {Params.text..., nullptr};
  PyObject* bound[arity + 1] = {};
  if (!bind_arguments(Name.text, names, static_cast<Py_ssize_t>(arity), args, nargs, kwnames,
                      bound)) {
    return nullptr;
  }
  // A C++ exception must not cross into the interpreter: a panic, or any other
  // exception escaping a core, is an abort of this call only.
  try {
    return call<Name, Shape, Core, Prefix, Params...>(bound, std::make_index_sequence<arity>{});
  } catch (const Panic& error) {
    raise_abort(Signature<Name>::place(), error.what());
  } catch (const std::exception& error) {
    raise_abort(Signature<Name>::place(), error.what());
  } catch (...) {
    raise_abort(Signature<Name>::place(), "unknown C++ exception");
  }
  return nullptr;
}

}  // namespace detail

// The method table entry of one function; see the top of this file.
template <Literal Name, typename Shape, auto Core, Literal Prefix, Literal... Params>
constexpr PyMethodDef function() {
  static_assert(detail::ShapeOf<Shape>::arity == sizeof...(Params),
                "one parameter name per kind of the shape");
  return PyMethodDef{
      Name.text,
      reinterpret_cast<PyCFunction>(
          reinterpret_cast<void (*)()>(&detail::entry<Name, Shape, Core, Prefix, Params...>)),
      METH_FASTCALL | METH_KEYWORDS, detail::Signature<Name, Params...>::text.data()};
}

// The zeroed entry that ends a function table.
constexpr PyMethodDef end_of_functions() { return PyMethodDef{nullptr, nullptr, 0, nullptr}; }

}  // namespace tamric::python
