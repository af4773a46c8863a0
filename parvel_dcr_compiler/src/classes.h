// The module's four classes, and how instances are made from C++ values.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <optional>
#include <string>
#include <vector>

#include "commit_compile_context.h"

namespace tamric::python {

// The members of the DataLabNode enumeration, with their Python values.
enum class DataLabNode : int { Users = 1, Segments = 2, Demographics = 3, Embeddings = 4, Statistics = 5 };

// What a DataScienceDataRoomCompileOutput holds. The adapter also takes any
// core result with these four members, so a core may return its own struct.
struct DataRoomCompileOutput {
  std::string data_room;             // length-delimited DataRoom
  std::vector<std::string> commits;  // length-delimited ConfigurationCommits, in order
  std::string high_level;            // JSON text of the room as the core wrote it
  data_science::CommitCompileContext commit_context;
};

// What a DataScienceCommitCompileOutput holds (same rule as above).
struct CommitCompileOutput {
  std::string commit;      // length-delimited ConfigurationCommit
  std::string high_level;  // JSON text of the commit as the core wrote it
  data_science::CommitCompileContext commit_context;
};

// Adds the four classes to the module, creating their type objects on first
// use. Returns false with a Python error set.
bool add_classes(PyObject* module);

// New instances (new references). A failed allocation gives nullptr with the
// interpreter's MemoryError set.
PyObject* new_commit_compile_context(data_science::CommitCompileContext context);
PyObject* new_data_room_compile_output(DataRoomCompileOutput output);
PyObject* new_commit_compile_output(CommitCompileOutput output);
// The member object of the class (a new reference to the shared instance).
PyObject* data_lab_node_member(DataLabNode node);

// The context held by a PyCommitCompileContext; nullptr for other objects.
const data_science::CommitCompileContext* context_of(PyObject* object);
// The value of a DataLabNode member; none for other objects.
std::optional<DataLabNode> node_of(PyObject* object);

}  // namespace tamric::python
