// Escaping of texts inside the human-readable forms of messages and errors.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tamric::proto {

// Appends `utf8` to `out` between double quotes. NUL, tab, line feed, carriage
// return, backslash and double quote become \0 \t \n \r \\ \"; the single quote
// stays as itself; grapheme-extending characters from U+0300 on and characters
// that are not printable become \u{hex} (lowercase, no leading zeros); every
// other character is copied as is.
//
// The input is expected to be valid UTF-8 (protobuf strings are checked when
// decoded). Should it not be, each maximal ill-formed subsequence (as Unicode
// defines it for U+FFFD substitution) is written as the replacement character
// U+FFFD, so the output is always valid UTF-8 and holds no raw line break.
void escape_text(std::string_view utf8, std::string& out);

// The same, returning the quoted text.
std::string escaped_text(std::string_view utf8);

namespace unicode {

// An inclusive range of code points.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

// Unicode 16.0 character data (generated into unicode_tables.cpp).
// Printable: every code point except U+0000..U+001F and those of general
// category Zs (other than U+0020), Zl, Zp, Cc, Cf, Cs, Co or Cn; code points
// beyond U+10FFFF are not printable.
bool is_printable(char32_t cp);
bool is_grapheme_extend(char32_t cp);

// The sorted, disjoint ranges behind the two predicates (for tests and tools).
std::span<const CodePointRange> not_printable_ranges();
std::span<const CodePointRange> grapheme_extend_ranges();

}  // namespace unicode

}  // namespace tamric::proto
