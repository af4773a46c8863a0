/*
 * Binds the arguments of a Python call to parameter slots and converts each bound object to the
 * C++ value a core takes. bind_arguments runs first and leaves borrowed pointers; each kind's
 * convert then checks the type and either copies the data or gives a view into the Python object.
 * Failure is a false or empty return with a Python exception pending, so callers can return at
 * once. The sequence kinds share one precheck and build on the converters for single items.
 */
#include "arguments.h"

#include <string>

#include "py_ref.h"

namespace tamric::python {
namespace {

// "'a'", "'a' and 'b'", "'a', 'b', and 'c'": the interpreter's own listing.
std::string quoted_list(const std::vector<const char*>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      if (names.size() > 2) out += ',';
      out += (i + 1 == names.size()) ? " and " : " ";
    }
    out += '\'';
    out += names[i];
    out += '\'';
  }
  return out;
}

void type_mismatch(PyObject* object, const char* expected) {
  PyRef name = PyRef::steal(PyType_GetName(Py_TYPE(object)));
  // If the name can't be had, the interpreter's own error stays pending, so the caller still fails
  // with an exception.
  if (!name) return;
  PyErr_Format(PyExc_TypeError, "'%U' object cannot be converted to '%s'", name.get(), expected);
}

void str_refused() {
  PyErr_SetString(PyExc_TypeError, "a 'str' cannot be extracted into a sequence");
}

// The checks that every sequence kind shares: no str, and a sequence.
bool sequence_precheck(PyObject* object) {
  // A str is itself a sequence, so this test must come first; otherwise Texts would read "ab" as
  // the two texts "a" and "b".
  if (PyUnicode_Check(object)) {
    str_refused();
    return false;
  }
  if (!PySequence_Check(object)) {
    type_mismatch(object, "Sequence");
    return false;
  }
  return true;
}

}  // namespace

bool bind_arguments(const char* function, const char* const* parameters, Py_ssize_t count,
                    PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    PyObject** bound) {
  if (nargs > count) {
    PyErr_Format(PyExc_TypeError, "%s() takes %zd positional argument%s but %zd %s given",
                 function, count, count == 1 ? "" : "s", nargs, nargs == 1 ? "was" : "were");
    return false;
  }
  // Null marks a slot as unfilled; the checks for duplicate and missing arguments below both rely
  // on it. The pointers are borrowed from the caller's args.
  for (Py_ssize_t i = 0; i < count; ++i) bound[i] = i < nargs ? args[i] : nullptr;
  Py_ssize_t keywords = kwnames != nullptr ? PyTuple_GET_SIZE(kwnames) : 0;
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* key = PyTuple_GET_ITEM(kwnames, k);
    Py_ssize_t index = 0;
    while (index < count && PyUnicode_CompareWithASCIIString(key, parameters[index]) != 0) {
      ++index;
    }
    if (index == count) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%S'", function, key);
      return false;
    }
    // The slot was filled by position or by an earlier keyword: for f(a), the call f(1, a=2) finds
    // bound[0] already set.
    if (bound[index] != nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", function,
                   parameters[index]);
      return false;
    }
    // In the fastcall convention keyword values follow the positional ones in args, in the order
    // of kwnames: with nargs = 1, the second keyword's value is args[2].
    bound[index] = args[nargs + k];
  }
  std::vector<const char*> missing;
  for (Py_ssize_t i = 0; i < count; ++i) {
    if (bound[i] == nullptr) missing.push_back(parameters[i]);
  }
  if (!missing.empty()) {
    PyErr_Format(PyExc_TypeError, "%s() missing %zd required positional argument%s: %s", function,
                 static_cast<Py_ssize_t>(missing.size()), missing.size() == 1 ? "" : "s",
                 quoted_list(missing).c_str());
    return false;
  }
  return true;
}

std::optional<std::string> Text::convert(PyObject* object) {
  auto view = TextView::convert(object);
  if (!view) return std::nullopt;
  // The copy frees the text from the lifetime of the Python object, which Texts needs because it
  // drops each item after converting it.
  return std::string(*view);
}

std::optional<std::string_view> TextView::convert(PyObject* object) {
  if (!PyUnicode_Check(object)) {
    type_mismatch(object, "str");
    return std::nullopt;
  }
  Py_ssize_t size = 0;
  // The buffer is cached inside the str object, so the view holds as long as that object lives. A
  // str with lone surrogates has no UTF-8 form and fails here with the interpreter's error.
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (data == nullptr) return std::nullopt;
  return std::string_view(data, static_cast<std::size_t>(size));
}

std::optional<std::string_view> BytesObject::convert(PyObject* object) {
  if (!PyBytes_Check(object)) {
    type_mismatch(object, "bytes");
    return std::nullopt;
  }
  // This is a view without a copy, so the bytes object must outlive it.
  return std::string_view(PyBytes_AS_STRING(object),
                          static_cast<std::size_t>(PyBytes_GET_SIZE(object)));
}

std::optional<std::string> ByteSequence::convert(PyObject* object) {
  if (!sequence_precheck(object)) return std::nullopt;
  if (PyBytes_Check(object)) {
    return std::string(PyBytes_AS_STRING(object), static_cast<std::size_t>(PyBytes_GET_SIZE(object)));
  }
  if (PyByteArray_Check(object)) {
    return std::string(PyByteArray_AS_STRING(object),
                       static_cast<std::size_t>(PyByteArray_GET_SIZE(object)));
  }
  // Any other sequence is read item by item as integers, so [104, 105] gives "hi". The size is
  // read once: if an item's __index__ shrinks the sequence, a later PySequence_GetItem fails
  // instead of reading past the end.
  Py_ssize_t size = PySequence_Size(object);
  if (size < 0) return std::nullopt;
  std::string out;
  out.reserve(static_cast<std::size_t>(size));
  for (Py_ssize_t i = 0; i < size; ++i) {
    PyRef item = PyRef::steal(PySequence_GetItem(object, i));
    if (!item) return std::nullopt;
    PyRef number = PyRef::steal(PyNumber_Index(item.get()));
    if (!number) return std::nullopt;
    int overflow = 0;
    long value = PyLong_AsLongAndOverflow(number.get(), &overflow);
    // -1 is both a real value and the error mark, so the pending error decides. An integer too big
    // for long also gives -1 but sets overflow without an exception, and falls to the range check
    // below.
    if (value == -1 && PyErr_Occurred()) return std::nullopt;
    if (overflow != 0 || value < 0 || value > 255) {
      PyErr_SetString(PyExc_OverflowError, "out of range integral type conversion attempted");
      return std::nullopt;
    }
    // Going through unsigned char keeps the bit pattern for 128 to 255 where char is signed.
    out += static_cast<char>(static_cast<unsigned char>(value));
  }
  return out;
}

std::optional<ByteArgument> ByteSequenceView::convert(PyObject* object) {
  // A bytes object can't change, so it is viewed in place; anything else is copied into a string
  // that the ByteArgument owns.
  if (PyBytes_Check(object)) {
    return ByteArgument(std::string_view(PyBytes_AS_STRING(object),
                                         static_cast<std::size_t>(PyBytes_GET_SIZE(object))));
  }
  auto copied = ByteSequence::convert(object);
  if (!copied) return std::nullopt;
  return ByteArgument(std::move(*copied));
}

std::optional<std::vector<std::string>> ByteSequences::convert(PyObject* object) {
  if (!sequence_precheck(object)) return std::nullopt;
  Py_ssize_t size = PySequence_Size(object);
  if (size < 0) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(size));
  for (Py_ssize_t i = 0; i < size; ++i) {
    PyRef item = PyRef::steal(PySequence_GetItem(object, i));
    if (!item) return std::nullopt;
    // Each element may be bytes, a bytearray or a sequence of integers. It is copied because item
    // gives up its reference at the end of the pass.
    auto bytes = ByteSequence::convert(item.get());
    if (!bytes) return std::nullopt;
    out.push_back(std::move(*bytes));
  }
  return out;
}

std::optional<std::vector<std::string>> Texts::convert(PyObject* object) {
  if (!sequence_precheck(object)) return std::nullopt;
  Py_ssize_t size = PySequence_Size(object);
  if (size < 0) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(size));
  for (Py_ssize_t i = 0; i < size; ++i) {
    PyRef item = PyRef::steal(PySequence_GetItem(object, i));
    if (!item) return std::nullopt;
    auto text = Text::convert(item.get());
    if (!text) return std::nullopt;
    out.push_back(std::move(*text));
  }
  return out;
}

std::optional<data_science::CommitCompileContext> Context::convert(PyObject* object) {
  const data_science::CommitCompileContext* context = context_of(object);
  if (context == nullptr) {
    type_mismatch(object, "PyCommitCompileContext");
    return std::nullopt;
  }
  // The core gets its own copy, which it can consume while the Python object keeps its context.
  return context->copy();
}

std::optional<DataLabNode> Node::convert(PyObject* object) {
  auto node = node_of(object);
  if (!node) type_mismatch(object, "DataLabNode");
  return node;
}

}  // namespace tamric::python
