// The data science context that Python carries from one compilation to the
// next. The module only holds, copies and passes it whole.
//
// Stand-in: the data science core defines the real versioned record; until
// it lands this minimal struct keeps the module's classes and adapters
// buildable and testable. Replace this definition by an include of the core's
// header; the module relies only on copy() and on being movable.
#pragma once

#include <string>

namespace tamric::data_science {

struct CommitCompileContext {
  // Opaque to the module; the test module uses it to check that contexts
  // travel through Python unchanged.
  std::string state;

  // A field-by-field deep copy.
  CommitCompileContext copy() const { return *this; }
};

}  // namespace tamric::data_science
