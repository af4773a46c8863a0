// Binding of fast-call arguments to parameters, and the argument kinds.
//
// Each kind converts one borrowed object into the value the core takes; on
// failure it leaves a Python error set and returns no value. The adapter
// then puts the parameter's name in front of a TypeError.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classes.h"

namespace tamric::python {

// Binds positional and keyword arguments to `count` required parameters.
// On success `bound` holds one borrowed object per parameter.
bool bind_arguments(const char* function, const char* const* parameters, Py_ssize_t count,
                    PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    PyObject** bound);

// A str (or subclass), as UTF-8. A lone surrogate gives UnicodeEncodeError.
struct Text {
  using type = std::string;
  static std::optional<type> convert(PyObject* object);
};

// The same, read in place: a view of the str's UTF-8 form, which the str
// holds (its own bytes when ASCII, else a cached copy) as long as it lives,
// and the caller holds the argument for the whole call. For large inputs
// that a core only reads.
struct TextView {
  using type = std::string_view;
  static std::optional<type> convert(PyObject* object);
};

// A bytes object (or subclass), read in place: the view lives as long as
// the call, since the caller holds the argument. bytearray is refused.
struct BytesObject {
  using type = std::string_view;
  static std::optional<type> convert(PyObject* object);
};

// Any sequence but a str whose elements are integers 0 to 255: bytes,
// bytearray, a list or tuple of integers.
struct ByteSequence {
  using type = std::string;
  static std::optional<type> convert(PyObject* object);
};

// Bytes that a core only reads, as ByteSequence takes them: a bytes object
// is read in place (it is immutable, and the caller holds it for the whole
// call), anything else is copied, since converting a later argument may run
// Python code that changes a bytearray or a list.
class ByteArgument {
 public:
  explicit ByteArgument(std::string_view borrowed) : borrowed_(borrowed) {}
  explicit ByteArgument(std::string owned) : owned_(std::move(owned)), is_owned_(true) {}

  std::string_view view() const { return is_owned_ ? std::string_view(owned_) : borrowed_; }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)

 private:
  std::string owned_;
  std::string_view borrowed_;
  bool is_owned_ = false;
};

struct ByteSequenceView {
  using type = ByteArgument;
  static std::optional<type> convert(PyObject* object);
};

// A sequence, not a str, of byte sequences.
struct ByteSequences {
  using type = std::vector<std::string>;
  static std::optional<type> convert(PyObject* object);
};

// A sequence, not a str, of str.
struct Texts {
  using type = std::vector<std::string>;
  static std::optional<type> convert(PyObject* object);
};

// A PyCommitCompileContext; the core gets a copy of its context.
struct Context {
  using type = data_science::CommitCompileContext;
  static std::optional<type> convert(PyObject* object);
};

// A DataLabNode member; the core gets its value.
struct Node {
  using type = DataLabNode;
  static std::optional<type> convert(PyObject* object);
};

}  // namespace tamric::python
