// Table-driven read / write checks for the JSON records of the data science
// family.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"

namespace tamric::data_science::testing {

// One row: an input document and what reading it gives.
//   expected == "="      : reads, and is written back byte for byte;
//   expected == "!text"  : fails with "text at line L column C", where the
//                          position is that of the '^' marker in the input
//                          (the marker is removed before reading; the column
//                          counts the bytes of the line before it);
//   otherwise            : reads, and is written back as `expected`.
struct JsonCase {
  std::string input;
  std::string expected;
};

struct Prepared {
  std::string input;
  std::string error;  // with its position, empty unless the row expects one
};

inline Prepared prepare(const JsonCase& c) {
  Prepared p;
  std::size_t line = 1, column = 0;
  bool marked = false;
  for (char ch : c.input) {
    if (ch == '^' && !marked) {
      marked = true;
      continue;
    }
    p.input.push_back(ch);
    if (marked) continue;
    if (ch == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  if (!c.expected.empty() && c.expected[0] == '!') {
    p.error = c.expected.substr(1);
    if (marked) {
      p.error += " at line " + std::to_string(line) + " column " + std::to_string(column);
    }
  }
  return p;
}

template <typename T>
void check_cases(const std::vector<JsonCase>& cases) {
  for (const auto& c : cases) {
    const Prepared p = prepare(c);
    SCOPED_TRACE("input: " + p.input);
    auto read = json::from_str<T>(p.input);
    if (!p.error.empty()) {
      ASSERT_FALSE(read.has_value()) << "written: " << json::to_string(*read);
      EXPECT_EQ(read.error().display(), p.error);
      continue;
    }
    ASSERT_TRUE(read.has_value()) << read.error().display();
    const std::string written = json::to_string(*read);
    EXPECT_EQ(written, c.expected == "=" ? p.input : c.expected);
    // What is written reads back to the same text.
    auto again = json::from_str<T>(written);
    ASSERT_TRUE(again.has_value()) << again.error().display();
    EXPECT_EQ(json::to_string(*again), written);
  }
}

}  // namespace tamric::data_science::testing
