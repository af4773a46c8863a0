/*
 * Wraps C++ results and an enumeration as Python heap types, and unwraps them again for calls into
 * the core. add_classes has to run first: it fills the global type pointers that the new_...
 * functions and data_lab_node_member use without a check. A maker moves its value to the heap
 * behind a new Python object, getters build a fresh Python object on each read, and deallocation
 * deletes the value. Node members differ: they store a plain int and are created once, with their
 * class. context_of and node_of lead back from Python objects to C++ values.
 */
#include "classes.h"

#include <cstring>
#include <memory>
#include <utility>

#include "module_frame.h"
#include "py_ref.h"

namespace tamric::python {
namespace {

// Instances keep their C++ value behind a pointer, so the value's type may be
// anything movable and the Python object stays a plain C struct.
template <typename Value>
struct Holder {
  // The object header must stay the first member, because instances are cast between PyObject* and
  // this struct.
  PyObject_HEAD
  Value* value;
};

using ContextObject = Holder<data_science::CommitCompileContext>;
using DataRoomOutputObject = Holder<DataRoomCompileOutput>;
using CommitOutputObject = Holder<CommitCompileOutput>;

struct NodeObject {
  PyObject_HEAD
  int value;
};

// Each pointer is null until add_classes creates its type, and then keeps one reference that
// nothing here releases. The type checks and the makers depend on these exact objects.
PyTypeObject* g_context_type = nullptr;
PyTypeObject* g_commit_output_type = nullptr;
PyTypeObject* g_data_room_output_type = nullptr;
PyTypeObject* g_node_type = nullptr;

// Instances exist only as results of the module's functions and attributes.
PyObject* no_constructor(PyTypeObject* type, PyObject*, PyObject*) {
  // tp_name is the bare class name set by create_type, so the message reads, for example, "No
  // constructor defined for DataLabNode".
  PyErr_Format(PyExc_TypeError, "No constructor defined for %s", type->tp_name);
  return nullptr;
}

template <typename Object>
void holder_dealloc(PyObject* self) {
  // The type is read before tp_free because the instance's memory is gone afterwards. An instance
  // of a heap type owns a reference to its type, taken by tp_alloc, so it is given back last;
  // without that the type's count would grow with each object.
  PyTypeObject* type = Py_TYPE(self);
  delete reinterpret_cast<Object*>(self)->value;
  type->tp_free(self);
  Py_DECREF(type);
}

void node_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  type->tp_free(self);
  Py_DECREF(type);
}

template <typename Value>
PyObject* new_holder(PyTypeObject* type, Value value) {
  // The value is moved into a unique_ptr before the Python object is allocated, so a failed
  // tp_alloc frees it on return. Ownership passes to the object only at release(), and from then
  // on holder_dealloc deletes it.
  auto owned = std::make_unique<Value>(std::move(value));
  PyObject* self = type->tp_alloc(type, 0);
  if (self == nullptr) return nullptr;
  reinterpret_cast<Holder<Value>*>(self)->value = owned.release();
  return self;
}

PyObject* bytes_of(const std::string& bytes) {
  return PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
}

PyObject* list_of_bytes(const std::vector<std::string>& items) {
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
  if (!list) return nullptr;
  for (std::size_t i = 0; i < items.size(); ++i) {
    PyObject* item = bytes_of(items[i]);
    // Returning early releases the partly filled list through PyRef. Slots not yet set are null,
    // which list deallocation accepts.
    if (item == nullptr) return nullptr;
    // PyList_SET_ITEM takes over the reference to item, so item must not be released here as well.
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item);
  }
  return list.release();
}

// Gives a reference into the instance, with no type check: Object must match the class whose
// getter table holds the caller.
template <typename Object>
auto& value_of(PyObject* self) {
  return *reinterpret_cast<Object*>(self)->value;
}

// --- DataScienceDataRoomCompileOutput -----------------------------------------

PyObject* get_data_room(PyObject* self, void*) {
  return bytes_of(value_of<DataRoomOutputObject>(self).data_room);
}
PyObject* get_commits(PyObject* self, void*) {
  return list_of_bytes(value_of<DataRoomOutputObject>(self).commits);
}
PyObject* get_room_high_level(PyObject* self, void*) {
  return bytes_of(value_of<DataRoomOutputObject>(self).high_level);
}
PyObject* get_room_commit_context(PyObject* self, void*) {
  // The new Python object owns its own copy, so it stays valid after the output is gone, and each
  // read of the attribute gives a separate object.
  return new_commit_compile_context(value_of<DataRoomOutputObject>(self).commit_context.copy());
}

// The null setters make the attributes read-only, and the all-null row ends the table.
PyGetSetDef g_data_room_output_getset[] = {
    {"data_room", get_data_room, nullptr, nullptr, nullptr},
    {"commits", get_commits, nullptr, nullptr, nullptr},
    {"high_level", get_room_high_level, nullptr, nullptr, nullptr},
    {"commit_context", get_room_commit_context, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// --- DataScienceCommitCompileOutput -------------------------------------------

PyObject* get_commit(PyObject* self, void*) {
  return bytes_of(value_of<CommitOutputObject>(self).commit);
}
PyObject* get_commit_high_level(PyObject* self, void*) {
  return bytes_of(value_of<CommitOutputObject>(self).high_level);
}
PyObject* get_commit_commit_context(PyObject* self, void*) {
  return new_commit_compile_context(value_of<CommitOutputObject>(self).commit_context.copy());
}

PyGetSetDef g_commit_output_getset[] = {
    {"commit", get_commit, nullptr, nullptr, nullptr},
    {"high_level", get_commit_high_level, nullptr, nullptr, nullptr},
    {"commit_context", get_commit_commit_context, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// --- DataLabNode --------------------------------------------------------------

struct NodeMember {
  DataLabNode node;
  const char* name;
  const char* repr;
};

// Drives member creation, repr and lookup by value. A new enumerator needs a row here and, in the
// same position, one in kNodeNames of the data lab functions, which is indexed by value.
constexpr NodeMember kNodeMembers[] = {
    {DataLabNode::Users, "Users", "DataLabNode.Users"},
    {DataLabNode::Segments, "Segments", "DataLabNode.Segments"},
    {DataLabNode::Demographics, "Demographics", "DataLabNode.Demographics"},
    {DataLabNode::Embeddings, "Embeddings", "DataLabNode.Embeddings"},
    {DataLabNode::Statistics, "Statistics", "DataLabNode.Statistics"},
};

int node_value(PyObject* self) { return reinterpret_cast<NodeObject*>(self)->value; }

PyObject* node_repr(PyObject* self) {
  for (const NodeMember& member : kNodeMembers) {
    if (static_cast<int>(member.node) == node_value(self)) return PyUnicode_FromString(member.repr);
  }
  // Reached only for a value that has no row in the table.
  return PyUnicode_FromFormat("DataLabNode(%d)", node_value(self));
}

PyObject* node_int(PyObject* self) { return PyLong_FromLong(node_value(self)); }

// Equality with members and with anything that converts to an integer;
// no ordering. Without a hash slot the interpreter sets __hash__ to None.
PyObject* node_richcompare(PyObject* self, PyObject* other, int op) {
  if (op != Py_EQ && op != Py_NE) Py_RETURN_NOTIMPLEMENTED;
  // Members are tested first because the type fills nb_int but not nb_index, so PyIndex_Check
  // would turn them away below.
  if (PyObject_TypeCheck(other, g_node_type)) {
    bool equal = node_value(self) == node_value(other);
    // One expression serves both operators: for Py_NE on different values, false == false gives
    // true.
    return PyBool_FromLong((op == Py_EQ) == equal);
  }
  // Both sides are compared as Python integers, so a huge operand cannot overflow a C int.
  // Segments == 2 is true, and so is Users == True, since a bool is an index. A float has no
  // __index__ and falls through to NotImplemented.
  if (PyIndex_Check(other)) {
    PyRef index = PyRef::steal(PyNumber_Index(other));
    if (!index) return nullptr;
    PyRef mine = PyRef::steal(PyLong_FromLong(node_value(self)));
    if (!mine) return nullptr;
    return PyObject_RichCompare(mine.get(), index.get(), op);
  }
  Py_RETURN_NOTIMPLEMENTED;
}

// --- type objects -------------------------------------------------------------

// Immutable: the module's objects are shared read-only between threads, so
// neither instances nor the classes can be changed from Python.
constexpr unsigned kFlags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE;

// There is no getset slot, so Python can hold a context and pass it back but cannot look inside
// it.
PyType_Slot g_context_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(no_constructor)},
    {Py_tp_dealloc, reinterpret_cast<void*>(holder_dealloc<ContextObject>)},
    {0, nullptr},
};
PyType_Spec g_context_spec = {"_tamric_py.PyCommitCompileContext", sizeof(ContextObject), 0, kFlags,
                              g_context_slots};

PyType_Slot g_commit_output_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(no_constructor)},
    {Py_tp_dealloc, reinterpret_cast<void*>(holder_dealloc<CommitOutputObject>)},
    {Py_tp_getset, g_commit_output_getset},
    {0, nullptr},
};
PyType_Spec g_commit_output_spec = {"_tamric_py.DataScienceCommitCompileOutput", sizeof(CommitOutputObject),
                                    0, kFlags, g_commit_output_slots};

PyType_Slot g_data_room_output_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(no_constructor)},
    {Py_tp_dealloc, reinterpret_cast<void*>(holder_dealloc<DataRoomOutputObject>)},
    {Py_tp_getset, g_data_room_output_getset},
    {0, nullptr},
};
PyType_Spec g_data_room_output_spec = {"_tamric_py.DataScienceDataRoomCompileOutput",
                                       sizeof(DataRoomOutputObject), 0, kFlags,
                                       g_data_room_output_slots};

PyType_Slot g_node_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(no_constructor)},
    {Py_tp_dealloc, reinterpret_cast<void*>(node_dealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(node_repr)},
    {Py_nb_int, reinterpret_cast<void*>(node_int)},
    {Py_tp_richcompare, reinterpret_cast<void*>(node_richcompare)},
    {0, nullptr},
};
PyType_Spec g_node_spec = {"_tamric_py.DataLabNode", sizeof(NodeObject), 0, kFlags, g_node_slots};

// The spec names carry the module so that the classes get a __module__ (a
// spec name without one draws a DeprecationWarning at import, and leaves
// __module__ unreadable). The type name itself is the bare class name: in
// 3.11 a heap type's tp_name only borrows the spec's string, so it may point
// at the part after the dot.
PyTypeObject* create_type(PyType_Spec* spec) {
  // On failure the null goes back to the caller with the Python error already set. Otherwise
  // "_tamric_py.DataLabNode" leaves tp_name at "DataLabNode".
  auto* type = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(spec));
  if (type != nullptr) {
    const char* dot = std::strrchr(spec->name, '.');
    if (dot != nullptr) type->tp_name = dot + 1;
  }
  return type;
}

// The members are made once, with the class, and live in its dictionary.
bool add_node_members(PyTypeObject* type) {
  for (const NodeMember& member : kNodeMembers) {
    // tp_alloc is called directly because the type's tp_new refuses every call. The dictionary
    // takes its own reference, so PyRef can drop this one at the end of each round.
    PyRef object = PyRef::steal(type->tp_alloc(type, 0));
    if (!object) return false;
    reinterpret_cast<NodeObject*>(object.get())->value = static_cast<int>(member.node);
    if (PyDict_SetItemString(type->tp_dict, member.name, object.get()) < 0) return false;
  }
  // The dictionary was written directly, since an immutable type refuses normal attribute
  // assignment; cached attribute lookups must therefore be invalidated by hand.
  PyType_Modified(type);
  return true;
}

PyTypeObject* node_type() {
  if (g_node_type != nullptr) return g_node_type;
  PyTypeObject* type = create_type(&g_node_spec);
  if (type == nullptr) return nullptr;
  g_node_type = type;
  if (!add_node_members(type)) {
    // A class with only some of its members must not stay reachable, so the pointer is cleared and
    // the reference dropped; a later call then starts again.
    g_node_type = nullptr;
    Py_DECREF(type);
    return nullptr;
  }
  return type;
}

PyTypeObject* ensure(PyTypeObject*& slot, PyType_Spec* spec) {
  // A failed creation leaves the slot null, so the next call tries again. A type that exists is
  // reused, which keeps the type checks valid if the classes are added to a module more than once.
  if (slot == nullptr) slot = create_type(spec);
  return slot;
}

bool add_class(PyObject* module, PyTypeObject* type) {
  if (type == nullptr) return false;
  return add_object(module, reinterpret_cast<PyObject*>(type));
}

}  // namespace

bool add_classes(PyObject* module) {
  // The chain stops at the first failure and leaves that Python error set. Types created before it
  // stay in their slots for a later attempt.
  return add_class(module, ensure(g_context_type, &g_context_spec)) &&
         add_class(module, ensure(g_commit_output_type, &g_commit_output_spec)) &&
         add_class(module, ensure(g_data_room_output_type, &g_data_room_output_spec)) &&
         add_class(module, node_type());
}

PyObject* new_commit_compile_context(data_science::CommitCompileContext context) {
  return new_holder(g_context_type, std::move(context));
}

PyObject* new_data_room_compile_output(DataRoomCompileOutput output) {
  return new_holder(g_data_room_output_type, std::move(output));
}

PyObject* new_commit_compile_output(CommitCompileOutput output) {
  return new_holder(g_commit_output_type, std::move(output));
}

PyObject* data_lab_node_member(DataLabNode node) {
  for (const NodeMember& member : kNodeMembers) {
    if (member.node == node) {
      // The lookup goes through the class attribute, so the caller gets the one shared instance
      // rather than an equal copy.
      return PyObject_GetAttrString(reinterpret_cast<PyObject*>(g_node_type), member.name);
    }
  }
  PyErr_SetString(PyExc_ValueError, "no such DataLabNode member");
  return nullptr;
}

const data_science::CommitCompileContext* context_of(PyObject* object) {
  // Before the classes exist no object can be an instance, so the null test comes first. The
  // pointer returned below is borrowed from the object and is valid only while that object lives;
  // take a copy to keep the context longer.
  if (g_context_type == nullptr || !PyObject_TypeCheck(object, g_context_type)) return nullptr;
  return reinterpret_cast<ContextObject*>(object)->value;
}

std::optional<DataLabNode> node_of(PyObject* object) {
  if (g_node_type == nullptr || !PyObject_TypeCheck(object, g_node_type)) return std::nullopt;
  // The cast back is exact because instances get their value only from kNodeMembers.
  return static_cast<DataLabNode>(node_value(object));
}

}  // namespace tamric::python
