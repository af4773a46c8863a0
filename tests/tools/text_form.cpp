// Prints the text form of one length-delimited message read from standard
// input, multi-line:
//
//   text_form data_room < room.bin
//   text_form commit < commit.bin
//
// Used by the demo and by tests that want to show what a compiled room holds.
// Exit status 1 with the decoder's error on standard error for bytes that do
// not decode, 2 for a wrong usage.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "proto/codec.h"
#include "proto/configuration_commit.h"
#include "proto/data_room.h"
#include "proto/text_form.h"

#include "driver/tool.h"

namespace text_form {
namespace {

template <typename M>
int print(const std::string& bytes) {
  auto message = tamric::proto::decode_length_delimited<M>(bytes);
  if (!message.has_value()) {
    std::cerr << message.error().text() << '\n';
    return 1;
  }
  std::cout << tamric::proto::debug_text(*message, tamric::proto::Layout::MultiLine) << '\n';
  return 0;
}

}  // namespace

TAMRIC_TEST_TOOL(text_form) {
  std::string_view kind = argc == 2 ? argv[1] : "";
  if (kind != "data_room" && kind != "commit") {
    std::cerr << "usage: text_form data_room|commit < message.bin\n";
    return 2;
  }
  std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  return kind == "data_room" ? print<tamric::proto::DataRoom>(bytes)
                             : print<tamric::proto::ConfigurationCommit>(bytes);
}

}  // namespace text_form
