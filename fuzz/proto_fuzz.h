// The property every protobuf decoder entry point is fuzzed for: any input
// gives a value or an error, never a crash; a decoded value re-encodes to
// bytes that decode to an equal value and re-encode identically. A message
// with a text form also prints in both layouts, and the two agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "error.h"
#include "proto/codec.h"
#include "proto/text_form.h"
#include "proto/wire.h"

namespace tamric::proto::fuzz {

// Folds a multi-line text form back into the single-line one. Every line
// break of the layout follows an opening bracket or the "," after a
// component (texts hold no raw line break), and every closing bracket
// begins its line.
inline std::string fold_multi_line(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  bool first = true;
  while (true) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.empty()) panic("empty line in a multi-line text form");
    if (line.back() == ' ') panic("line ends in a blank in a multi-line text form");
    std::size_t blanks = line.find_first_not_of(' ');
    if (blanks == std::string_view::npos || blanks % 4 != 0) panic("bad indentation in a multi-line text form");
    line.remove_prefix(blanks);
    if (first) {
      out.append(line);
      first = false;
    } else {
      const char last = out.back();
      const char lead = line.front();
      if (lead == '}' || lead == ')' || lead == ']') {
        if (last != ',') panic("closing bracket after no component");
        out.pop_back();
        if (lead == '}') out += ' ';
      } else if (last == '{' || last == ',') {
        out += ' ';
      } else if (last != '(' && last != '[') {
        panic("line break inside a value of a multi-line text form");
      }
      out.append(line);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

template <typename M>
void check_text_forms(const M& message) {
  const std::string single = debug_text(message, Layout::SingleLine);
  const std::string multi = debug_text(message, Layout::MultiLine);
  if (!is_utf8(single) || !is_utf8(multi)) panic("text form is not UTF-8");
  if (single.find('\n') != std::string::npos) panic("line break in a single-line text form");
  if (fold_multi_line(multi) != single) panic("the two layouts of a text form disagree");
}

template <typename M>
void check_decoder(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto decoded = decode_length_delimited<M>(input);
  if (!decoded.has_value()) {
    if (decoded.error().text().empty()) panic("empty decode error");
    return;
  }
  std::string bytes = encode_length_delimited(*decoded);
  auto again = decode_length_delimited<M>(bytes);
  if (!again.has_value()) panic("re-encoded message does not decode: " + again.error().text());
  if (!(*again == *decoded)) panic("re-encoded message decodes to another value");
  if (encode_length_delimited(*again) != bytes) panic("encoding is not stable");
  // The bare body decodes to the same value too.
  std::string body;
  encode(*decoded, body);
  auto from_body = decode<M>(body);
  if (!from_body.has_value() || !(*from_body == *decoded)) panic("body does not decode to the same value");
  if constexpr (HasTextForm<M>) check_text_forms(*decoded);
}

}  // namespace tamric::proto::fuzz
