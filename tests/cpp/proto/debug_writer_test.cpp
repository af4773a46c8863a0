/*
 * Checks the text DebugWriter appends to a string, on one line and in an indented multi-line
 * layout. A value is described by a sequence of calls: a record takes a field call before each
 * value, while lists, optionals and variant cases wrap their content either through a callback or
 * through begin, item and end calls. The two demo functions show one style each, and the tests
 * render them alone and inside larger forms. Each rendering gets a new string and writer and must
 * leave nothing open. The last test covers call orders that panic.
 */
#include "proto/debug_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "error.h"

namespace tamric::proto {
namespace proto_debug_writer_test {
namespace {

using L = Layout;

// The template parameter accepts plain functions and capturing lambdas alike. complete() is
// checked before the text is returned, so a forgotten end call is reported as such and not just as
// a text mismatch.
template <typename F>
std::string render(Layout layout, F&& write) {
  std::string out;
  DebugWriter w(out, layout);
  write(w);
  EXPECT_TRUE(w.complete());
  return out;
}

// A data room with one leaf element, written the way a table walk would.
void write_demo_data_room(DebugWriter& w) {
  // Separators and indentation are not passed in: the writer places them from the nesting it
  // tracks, which is why one function can serve both layouts.
  w.begin_record("DataRoom");
  w.field("id");
  w.text("dr1");
  w.field("name");
  w.text("Demo");
  w.field("description");
  w.text("Demo");
  w.field("governance_protocol");
  w.some([&] {
    w.begin_record("GovernanceProtocol");
    w.field("policy");
    w.some([&] {
      // The case name and the record name are given separately, hence
      // StaticDataRoomPolicy(StaticDataRoomPolicy) in the output. A record closed without a field
      // prints as its bare name, with no braces.
      w.variant_case("StaticDataRoomPolicy", [&] {
        w.begin_record("StaticDataRoomPolicy");
        w.end_record();
      });
    });
    w.end_record();
  });
  w.field("initial_configuration");
  w.some([&] {
    w.begin_record("DataRoomConfiguration");
    w.field("elements");
    const std::vector<std::string> element_ids = {"users"};
    // list runs the function for each element and announces the elements itself, so the body
    // writes one value and makes no item call.
    w.list(element_ids, [&](const std::string& id) {
      w.begin_record("ConfigurationElement");
      w.field("id");
      w.text(id);
      w.field("element");
      w.some([&] {
        w.variant_case("ComputeNode", [&] {
          w.begin_record("ComputeNode");
          w.field("node_name");
          w.text("users");
          w.field("rate_limiting");
          w.none();
          w.field("node");
          w.some([&] {
            w.variant_case("Leaf", [&] {
              w.begin_record("ComputeNodeLeaf");
              w.field("is_required");
              w.boolean(true);
              w.end_record();
            });
          });
          w.end_record();
        });
      });
      w.end_record();
    });
    w.end_record();
  });
  w.end_record();
}

// The same kinds of nesting, opened and closed by hand. Inside a list, an optional or a case,
// item() announces the value that follows, the job field() does inside a record. The end calls
// come in the reverse order of the begin calls.
void write_demo_commit(DebugWriter& w) {
  w.begin_record("ConfigurationCommit");
  w.field("id");
  w.text("c1");
  w.field("name");
  w.text("add");
  w.field("data_room_id");
  // Ids stored as bytes print as a list of decimal numbers, [1, 2], not as quoted text.
  w.bytes(std::string("\x01\x02", 2));
  w.field("data_room_history_pin");
  w.bytes("");
  w.field("modifications");
  w.begin_list();
  w.item();
  w.begin_record("ConfigurationModification");
  w.field("modification");
  w.begin_some();
  w.item();
  w.begin_case("Delete");
  w.item();
  w.begin_record("DeleteModification");
  w.field("id");
  w.text("report");
  w.end_record();
  w.end_case();
  w.end_some();
  w.end_record();
  w.end_list();
  w.end_record();
}

TEST(DebugWriter, DataRoomSingleLine) {
  EXPECT_EQ(render(L::SingleLine, write_demo_data_room),
            R"(DataRoom { id: "dr1", name: "Demo", description: "Demo", governance_protocol: Some(GovernanceProtocol { policy: Some(StaticDataRoomPolicy(StaticDataRoomPolicy)) }), initial_configuration: Some(DataRoomConfiguration { elements: [ConfigurationElement { id: "users", element: Some(ComputeNode(ComputeNode { node_name: "users", rate_limiting: None, node: Some(Leaf(ComputeNodeLeaf { is_required: true })) })) }] }) })");
}

TEST(DebugWriter, DataRoomMultiLine) {
  // Each level adds four spaces, and each entry between brackets ends with a comma, the last one
  // included. Just the outermost closing brace has none, as nothing encloses it.
  EXPECT_EQ(render(L::MultiLine, write_demo_data_room),
            R"(DataRoom {
    id: "dr1",
    name: "Demo",
    description: "Demo",
    governance_protocol: Some(
        GovernanceProtocol {
            policy: Some(
                StaticDataRoomPolicy(
                    StaticDataRoomPolicy,
                ),
            ),
        },
    ),
    initial_configuration: Some(
        DataRoomConfiguration {
            elements: [
                ConfigurationElement {
                    id: "users",
                    element: Some(
                        ComputeNode(
                            ComputeNode {
                                node_name: "users",
                                rate_limiting: None,
                                node: Some(
                                    Leaf(
                                        ComputeNodeLeaf {
                                            is_required: true,
                                        },
                                    ),
                                ),
                            },
                        ),
                    ),
                },
            ],
        },
    ),
})");
}

TEST(DebugWriter, CommitSingleLine) {
  EXPECT_EQ(render(L::SingleLine, write_demo_commit),
            R"(ConfigurationCommit { id: "c1", name: "add", data_room_id: [1, 2], data_room_history_pin: [], modifications: [ConfigurationModification { modification: Some(Delete(DeleteModification { id: "report" })) }] })");
}

TEST(DebugWriter, CommitMultiLine) {
  EXPECT_EQ(render(L::MultiLine, write_demo_commit),
            R"(ConfigurationCommit {
    id: "c1",
    name: "add",
    data_room_id: [
        1,
        2,
    ],
    data_room_history_pin: [],
    modifications: [
        ConfigurationModification {
            modification: Some(
                Delete(
                    DeleteModification {
                        id: "report",
                    },
                ),
            ),
        },
    ],
})");
}

// The composite forms callers build from several messages: a list of commits
// and the pair of a data room and its commits.
TEST(DebugWriter, CompositeForms) {
  // item() comes before each whole commit; the writer then puts the comma between the two.
  const auto commits = [](DebugWriter& w) {
    w.begin_list();
    for (int i = 0; i < 2; ++i) {
      w.item();
      write_demo_commit(w);
    }
    w.end_list();
  };
  const std::string commit = render(L::SingleLine, write_demo_commit);
  const std::string room = render(L::SingleLine, write_demo_data_room);
  // Single-line text does not depend on depth, so a nested value reads the same as one rendered
  // alone and the expected text can be joined from pieces.
  EXPECT_EQ(render(L::SingleLine, commits), "[" + commit + ", " + commit + "]");
  EXPECT_EQ(render(L::SingleLine,
                   [&](DebugWriter& w) { w.pair([&] { write_demo_data_room(w); },
                                                [&] { commits(w); }); }),
            "(" + room + ", [" + commit + ", " + commit + "])");
  EXPECT_EQ(render(L::SingleLine, [&](DebugWriter& w) {
              w.pair([&] { write_demo_data_room(w); }, [&] { w.list(std::vector<int>{}, [](int) {}); });
            }),
            "(" + room + ", [])");

  // Multi-line: every line of a nested form is pushed one level deeper.
  std::string expected = "(\n";
  std::string nested_room = render(L::MultiLine, write_demo_data_room);
  std::size_t start = 0;
  // The last line has no line feed after it, so end falls back to the size, and start then becomes
  // size + 1, which ends the loop. Just that line gets a comma, because the comma follows the room
  // as a whole: the first line turns into four spaces and "DataRoom {", the last into four spaces
  // and "},".
  while (start <= nested_room.size()) {
    std::size_t end = nested_room.find('\n', start);
    if (end == std::string::npos) end = nested_room.size();
    expected += "    " + nested_room.substr(start, end - start) + (end == nested_room.size() ? ",\n" : "\n");
    start = end + 1;
  }
  // An empty list stays on one line in this layout too, with no break between its brackets.
  expected += "    [],\n)";
  EXPECT_EQ(render(L::MultiLine, [&](DebugWriter& w) {
              w.pair([&] { write_demo_data_room(w); }, [&] { w.begin_list(); w.end_list(); });
            }),
            expected);
}

TEST(DebugWriter, SmallValuesInBothLayouts) {
  // Static storage lets the captureless lambdas below use the table. enumeration prints the name
  // found for a number; numbers without an entry, such as 7 or -1, print as signed decimals.
  static constexpr std::array<EnumName, 2> kFormats = {{{0, "Raw"}, {1, "Zip"}}};
  struct Case {
    const char* what;
    // A plain function pointer, so the outer lambda of a row cannot capture: it builds the data it
    // needs itself or takes it from static storage.
    void (*write)(DebugWriter&);
    const char* single;
    const char* multi;
  };
  // A line feed in a text is escaped to a backslash and an n, so text cannot break the line
  // structure. Bytes count as unsigned, so ff prints as 255 and not -1. The byte values row passes
  // the length 3 because its literal starts with a zero byte, where a string built from the
  // pointer alone would end.
  const Case cases[] = {
      {"empty text", [](DebugWriter& w) { w.text(""); }, R"("")", R"("")"},
      {"text with a line feed stays on one line", [](DebugWriter& w) { w.text("a\nb"); },
       R"("a\nb")", R"("a\nb")"},
      {"empty message", [](DebugWriter& w) { w.begin_record("DryRunPermission"); w.end_record(); },
       "DryRunPermission", "DryRunPermission"},
      {"empty permission case",
       [](DebugWriter& w) {
         w.variant_case("DryRunPermission", [&] { w.begin_record("DryRunPermission"); w.end_record(); });
       },
       "DryRunPermission(DryRunPermission)", "DryRunPermission(\n    DryRunPermission,\n)"},
      {"empty byte string", [](DebugWriter& w) { w.bytes(""); }, "[]", "[]"},
      {"byte values", [](DebugWriter& w) { w.bytes(std::string("\x00\x7f\xff", 3)); },
       "[0, 127, 255]", "[\n    0,\n    127,\n    255,\n]"},
      {"absent optional", [](DebugWriter& w) { w.none(); }, "None", "None"},
      {"numbers", [](DebugWriter& w) {
         w.begin_record("ComputeNodeAirlock");
         w.field("quota_bytes");
         // This is 2^64 - 1, the largest unsigned 64-bit value; passing through a signed type
         // would print it as -1.
         w.number(18446744073709551615ull);
         w.field("airlocked_dependency");
         w.text("");
         w.end_record();
       },
       R"(ComputeNodeAirlock { quota_bytes: 18446744073709551615, airlocked_dependency: "" })",
       "ComputeNodeAirlock {\n    quota_bytes: 18446744073709551615,\n    airlocked_dependency: \"\",\n}"},
      {"zero", [](DebugWriter& w) { w.number(0); }, "0", "0"},
      {"false", [](DebugWriter& w) { w.boolean(false); }, "false", "false"},
      {"enum Raw", [](DebugWriter& w) { w.enumeration(0, kFormats); }, "Raw", "Raw"},
      {"enum Zip", [](DebugWriter& w) { w.enumeration(1, kFormats); }, "Zip", "Zip"},
      {"enum 7", [](DebugWriter& w) { w.enumeration(7, kFormats); }, "7", "7"},
      {"enum -1", [](DebugWriter& w) { w.enumeration(-1, kFormats); }, "-1", "-1"},
      {"enum min", [](DebugWriter& w) { w.enumeration(INT32_MIN, kFormats); }, "-2147483648",
       "-2147483648"},
      {"list of byte strings",
       [](DebugWriter& w) {
         const std::vector<std::string> chips = {"\x01\x02", "\x03"};
         w.list(chips, [&](const std::string& b) { w.bytes(b); });
       },
       "[[1, 2], [3]]", "[\n    [\n        1,\n        2,\n    ],\n    [\n        3,\n    ],\n]"},
      {"list of texts",
       [](DebugWriter& w) {
         const std::vector<std::string> deps = {"a", "b"};
         w.list(deps, [&](const std::string& t) { w.text(t); });
       },
       R"(["a", "b"])", "[\n    \"a\",\n    \"b\",\n]"},
      {"only the second of three optionals present",
       [](DebugWriter& w) {
         w.begin_record("AuthenticationMethod");
         w.field("personal_pki");
         w.none();
         w.field("pv_pki");
         w.some([&] {
           w.begin_record("PkiPolicy");
           w.field("root_certificate_pem");
           // A minus sign and a line feed, bytes 45 and 10: readable content in a byte field still
           // prints as numbers.
           w.bytes("-\n");
           w.end_record();
         });
         w.field("dcr_secret");
         w.none();
         w.end_record();
       },
       "AuthenticationMethod { personal_pki: None, pv_pki: Some(PkiPolicy { root_certificate_pem: "
       "[45, 10] }), dcr_secret: None }",
       "AuthenticationMethod {\n"
       "    personal_pki: None,\n"
       "    pv_pki: Some(\n"
       "        PkiPolicy {\n"
       "            root_certificate_pem: [\n"
       "                45,\n"
       "                10,\n"
       "            ],\n"
       "        },\n"
       "    ),\n"
       "    dcr_secret: None,\n"
       "}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(render(L::SingleLine, c.write), c.single) << c.what;
    EXPECT_EQ(render(L::MultiLine, c.write), c.multi) << c.what;
  }
}

// The writer must not leave a separator's blank ahead of a line break, nor end with a line feed,
// since an enclosing form puts its comma straight after the last character.
TEST(DebugWriter, MultiLineHasNoTrailingBlanks) {
  const std::string text = render(L::MultiLine, write_demo_data_room);
  EXPECT_EQ(text.find(" \n"), std::string::npos);
  EXPECT_NE(text.back(), '\n');
}

// One writer serves the whole test, so a call that panics must leave the state as it was: after
// the failed calls, field a still accepts its number and the record still closes.
TEST(DebugWriter, MisuseIsAPanic) {
  std::string out;
  DebugWriter w(out, Layout::SingleLine);
  EXPECT_THROW(w.item(), Panic);
  EXPECT_THROW(w.end_record(), Panic);
  w.begin_record("R");
  EXPECT_THROW(w.item(), Panic);
  // The end call has to match the innermost open form; a list end cannot close a record.
  EXPECT_THROW(w.end_list(), Panic);
  EXPECT_THROW(w.text("value without a field"), Panic);
  w.field("a");
  EXPECT_THROW(w.field("b"), Panic);  // a has no value yet
  EXPECT_THROW(w.end_record(), Panic);
  w.number(1);
  EXPECT_THROW(w.number(2), Panic);  // a second value for a
  w.end_record();
  EXPECT_TRUE(w.complete());
  // Another value may start at the top level after a finished one, and complete() is false again
  // while it is open.
  w.begin_list();
  EXPECT_FALSE(w.complete());
}

}  // namespace
}  // namespace proto_debug_writer_test
}  // namespace tamric::proto
