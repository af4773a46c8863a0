// _tamric_py_testhooks: the module frame with fake cores, one per function
// shape, so that argument kinds, result conversions, error mapping and aborts
// are tested through Python before the real cores exist. Test-only.
//
// A fake core reacts to its first text: "fail:M" fails with CompileError M,
// "panic:M" panics with M, "throw:M" throws a std::runtime_error M.
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "adapter.h"
#include "codec/hex.h"
#include "module_frame.h"

namespace tamric::testhooks {
namespace {

using data_science::CommitCompileContext;
using python::DataLabNode;

// The fake cores keep their state text as the only participant of a v16
// context.
CommitCompileContext make_context(std::string state) {
  data_science::CommitCompileContextV16 context;
  context.participants.push_back({std::move(state), {}});
  // The second member of the participant stays empty, since state_of reads just the user text
  // back.
  return CommitCompileContext{std::move(context)};
}

// Works on a v16 context with at least one participant. Another version makes std::get throw, and
// an empty list makes at(0) throw.
std::string state_of(const CommitCompileContext& context) {
  return std::get<data_science::CommitCompileContextV16>(context.value).participants.at(0).user;
}

// The tag must stand at the very start and is matched case-sensitively; other text, the empty one
// included, passes and lets the core go on.
Status react(std::string_view input) {
  // Called after starts_with has matched, so the input is at least as long as the tag and substr
  // cannot throw.
  auto rest = [&](std::string_view tag) { return std::string(input.substr(tag.size())); };
  if (input.starts_with("fail:")) return fail(rest("fail:"));
  if (input.starts_with("panic:")) panic(rest("panic:"));
  if (input.starts_with("throw:")) throw std::runtime_error(rest("throw:"));
  return ok();
}

// Keeps empty parts: "a,,b" gives "a", "", "b", a trailing comma adds an empty last part, and
// empty text gives one empty part, so the result has at least one element.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t comma = text.find(',', start);
    // At the last part comma is npos and the count is far too large, which substr cuts off at the
    // end of the text. For "a,b" the calls are substr(0, 1) and then substr(2, npos - 2).
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

Result<std::string> echo_bytes(std::string input) {
  TRY(react(input));
  return input;
}

Result<std::string> echo_text(const std::string& input) {
  TRY(react(input));
  return "echo:" + input;
}

Result<std::vector<std::string>> split_text(std::string_view input) {
  TRY(react(input));
  return split(std::string(input));
}

// The left text alone can trigger a reaction; a tag in the right one is merely compared.
Result<bool> same_texts(std::string left, std::string right) {
  TRY(react(left));
  return left == right;
}

// The bytes go into the result as hex, so they can be checked even when they are no text: "a" with
// the bytes 1 and 2 gives "a:0102".
Result<std::string> text_and_bytes(std::string input, std::string_view bytes) {
  TRY(react(input));
  return input + ":" + codec::hex_encode(bytes);
}

// "t" with the items "a" and "b" gives "t=a|b"; an empty list gives "t=".
Result<std::string> text_and_texts(std::string target, std::vector<std::string> items) {
  TRY(react(target));
  std::string out = target + "=";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? "|" : "") + items[i];
  return out;
}

Result<std::string> byte_sequences(std::string_view room, std::vector<std::string> commits,
                                   std::string_view high_level) {
  // The high-level text carries the tag here, as the other two arguments are bytes. Room byte 1,
  // commits 2 and 3 and the text "{}" give "01/02,03/{}".
  TRY(react(high_level));
  std::string out = codec::hex_encode(room) + "/";
  for (std::size_t i = 0; i < commits.size(); ++i) {
    out += (i > 0 ? "," : "") + codec::hex_encode(commits[i]);
  }
  out += '/';
  return out.append(high_level);
}

// A core result of its own type: the output conversion takes any struct with
// the four members.
struct RoomResult {
  std::string data_room;
  std::vector<std::string> commits;
  std::string high_level;
  CommitCompileContext commit_context;
};

// For "a,b" the room is "room:a,b", the commits are "a" and "b" and the context state is
// "ctx:a,b". The input can thus be recognised in each of the four members.
Result<RoomResult> compile_room(std::string input) {
  TRY(react(input));
  return RoomResult{"room:" + input, split(input), "{\"room\":\"" + input + "\"}",
                    make_context("ctx:" + input)};
}

Result<python::CommitCompileOutput> compile_commit(std::string input, CommitCompileContext context) {
  TRY(react(input));
  // Such a state comes from compile_room with an input starting with "other", which gives Python a
  // way to make a context that is refused. react runs first, so a tag in the input wins over this
  // error.
  if (state_of(context).starts_with("ctx:other")) return fail("Incompatible compile context");
  // The state grows with each commit: "ctx:a" and input "b" give "ctx:a+b". Passing the new
  // context on to the next call shows that the chain is kept in order.
  std::string state = state_of(context) + "+" + input;
  return python::CommitCompileOutput{"commit:" + input, "{\"commit\":\"" + input + "\"}",
                                     make_context(state)};
}

// Plain results: a core that cannot fail.
std::string context_state(CommitCompileContext context) { return state_of(context); }

// Returns the enum's number, so a test sees which node the argument was converted to. The flag
// counts wherever it stands in the list, and unknown flags have no effect.
std::string node_name(DataLabNode node, std::vector<std::string> flags) {
  bool short_names = false;
  for (const auto& flag : flags) short_names = short_names || flag == "MDCR_DATA_NODE_NAMES";
  return std::to_string(static_cast<int>(node)) + (short_names ? ":short" : ":long");
}

Result<std::string> verify_commit(std::string_view low_level, std::string_view high_level,
                                  CommitCompileContext context) {
  TRY(react(high_level));
  std::string out = codec::hex_encode(low_level) + "/";
  out.append(high_level);
  return out + "/" + state_of(context);
}

// A body with steps of their own prefixes, as the data science functions have.
Result<std::string, python::OsError> steps(std::string input) {
  // Text without a leading brace fails in the first step. Otherwise the rest goes to echo_bytes:
  // "{abc" gives "compiled:abc", and "{fail:x" reaches the failure of the second step.
  if (!input.starts_with("{")) {
    return python::OsError{"Failed to decode input: " +
                           python::json_debug_form("expected value", 1, 1)};
  }
  auto compiled = TRY(python::prefixed("Failed to compile: ", echo_bytes(input.substr(1))));
  return "compiled:" + compiled;
}

// The numbers arrive as text because the shape used has text arguments. std::stoull throws on text
// that does not start with a number or is too large.
std::string debug_form(std::string message, std::string line, std::string column) {
  return python::json_debug_form(message, std::stoull(line), std::stoull(column));
}

std::string display_form(std::string message, std::string line, std::string column) {
  return python::json_display_form(message, std::stoull(line), std::stoull(column));
}

std::string verification_compile_text(std::string message) {
  return python::verification_compile_text(CompileError(message));
}

// Text that is no UTF-8: making the str result fails, which aborts the call.
std::string not_utf8(std::string input) { return input + "\xff"; }

using namespace python;  // NOLINT: the table reads better with bare shape names

// An entry gives the Python name, the argument and result shape, the core, the error prefix and
// the argument names in order. The prefix is empty for cores that cannot fail or that set their
// own. The end marker must stay last, since the table is passed on without a length.
PyMethodDef g_functions[] = {
    function<"text_to_bytes", TextToBytes, &echo_bytes, "Failed to echo: ", "input">(),
    function<"text_to_str", TextToStr, &echo_text, "Failed to echo text: ", "input">(),
    function<"text_to_str_list", TextToStrList, &split_text, "Failed to split: ", "input">(),
    function<"two_texts_to_bool", TwoTextsToBool, &same_texts, "Failed to compare: ", "left",
             "right">(),
    function<"text_and_bytes_to_str", TextAndBytesToStr, &text_and_bytes, "Failed to join: ",
             "input", "user_auth_serialized">(),
    function<"text_and_texts_to_str", TextAndTextsToStr, &text_and_texts, "Failed to join: ",
             "target_ref", "audiences">(),
    function<"byte_sequences_to_str", DataRoomVerifyShape, &byte_sequences, "Failed to verify: ",
             "low_level_data_room", "low_level_commits", "high_level">(),
    function<"compile_room", TextToDataRoomOutput, &compile_room, "Failed to compile: ",
             "input">(),
    function<"compile_commit", TextAndContextToCommitOutput, &compile_commit,
             "Failed to compile: ", "input", "context">(),
    function<"verify_commit", CommitVerifyShape, &verify_commit, "Failed to verify: ",
             "low_level", "high_level", "context">(),
    function<"context_state", Str(Context), &context_state, "", "context">(),
    function<"node_name", NodeAndTextsToStr, &node_name, "", "input", "flags">(),
    function<"steps", TextToStr, &steps, "", "input">(),
    function<"debug_form", Str(Text, Text, Text), &debug_form, "", "message", "line",
             "column">(),
    function<"display_form", Str(Text, Text, Text), &display_form, "", "message", "line",
             "column">(),
    function<"verification_compile_text", TextToStr, &verification_compile_text, "",
             "message">(),
    function<"not_utf8", TextToStr, &not_utf8, "", "input">(),
    // A small adaptation of a core can be written in place.
    function<"lambda_core", TextToStrList,
             [](std::string input) -> Result<std::vector<std::string>> {
               // An error from react becomes the lambda's own error. On success the input is
               // returned twice, so "a" gives a list of two equal texts.
               if (auto reacted = react(input); !reacted) return reacted.error();
               return std::vector<std::string>{input, input};
             },
             "Failed in place: ", "input">(),
    end_of_functions(),
};

// The method slot stays null because the functions go to create_module as a separate argument. The
// size 0 means that the module has no state of its own in the interpreter.
PyModuleDef g_definition = {
    PyModuleDef_HEAD_INIT, "_tamric_py_testhooks", "", 0, nullptr, nullptr, nullptr, nullptr,
    nullptr,
};

// Has static storage, as the definition and the function table do, because create_module receives
// a reference to it and the module outlives the init call.
python::ModuleRecord g_record;

}  // namespace
}  // namespace tamric::testhooks

// Python finds this function by its name, PyInit_ followed by the module name, so the two must
// change together.
PyMODINIT_FUNC PyInit__tamric_py_testhooks() {
  return tamric::python::create_module(&tamric::testhooks::g_definition,
                                       tamric::testhooks::g_record,
                                       tamric::testhooks::g_functions);
}
