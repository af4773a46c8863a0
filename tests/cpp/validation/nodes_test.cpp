// The node appenders write worker configurations without the codec: their
// bytes must be the codec's own, byte for byte. And the element index must
// answer as a scan of the list does.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "proto/codec.h"
#include "proto/data_room.h"
#include "proto/worker_configuration.h"
#include "validation/shared/nodes.h"

namespace tamric {
namespace validation_nodes_test {
namespace {

using validation::shared::ContainerTask;
using validation::shared::Enclaves;
using Elements = std::vector<proto::ConfigurationElement>;

// The four values all differ, so a node given the wrong specification or the wrong version fails
// its test. Containers are expected with python-spec and 7, static content with static-spec and 3.
const Enclaves kEnclaves{"static-spec", 3, "python-spec", 7};

// std::get throws if the element holds another kind of node, which ends the test. The result
// refers into the element, so don't keep it once the list grows.
const proto::ComputeNodeBranch& branch_of(const proto::ConfigurationElement& element) {
  return std::get<proto::ComputeNodeBranch>(*std::get<proto::ComputeNode>(*element.element).node);
}

TEST(ValidationNodes, ContainerConfigurationIsTheCodecsEncoding) {
  // A varint carries seven bits per byte, so lengths above 127 need a second one: 200 is written
  // as C8 01.
  const std::string long_word(200, 'w');        // a two-byte length
  // Lengths above 16383 need a third byte. The last case puts this text in the command and in a
  // mount, so the lengths of the messages around it also take three bytes.
  const std::string very_long(20000, 'v');      // three-byte lengths, up to the task's
  struct Case {
    const char* name;
    ContainerTask task;
  };
  // The task's initialisers are positional: command, mounts, dependencies, logs on error, logs on
  // success. An empty word in the command is still an entry of a repeated field and must keep its
  // place, whereas an empty text in a mount adds no bytes.
  const std::vector<Case> cases{
      {"empty task, no logs", {{}, {}, {}, false, false}},
      {"both logs", {{"run"}, {}, {"a"}, true, true}},
      {"success log only", {{"run"}, {{"p", "d"}}, {}, false, true}},
      {"empty words are written", {{"", "x", ""}, {}, {}, true, false}},
      {"empty mount texts are left out", {{"run"}, {{"", "d"}, {"p", ""}, {"", ""}}, {"d"}, true, false}},
      {"long texts", {{long_word, very_long}, {{long_word, very_long}}, {very_long}, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Elements elements;
    validation::shared::append_container(elements, "node", c.task, kEnclaves);
    // Stops the test here if nothing was appended, before elements[0] is read.
    ASSERT_EQ(elements.size(), 1u);
    proto::ContainerTaskConfiguration task;
    task.command = c.task.command;
    task.mount_points = c.task.mount_points;
    // The task has no output path of its own, so the appender has to supply this fixed one.
    task.output_path = "/output";
    task.include_logs_on_error = c.task.include_logs_on_error;
    task.include_logs_on_success = c.task.include_logs_on_success;
    const proto::ContainerWorkerConfiguration expected{task};
    const proto::ComputeNodeBranch& branch = branch_of(elements[0]);
    EXPECT_EQ(branch.config, proto::encode_length_delimited(expected));
    // Dependencies sit on the branch and not in the encoded configuration, so the byte comparison
    // doesn't cover them.
    EXPECT_EQ(branch.dependencies, c.task.dependencies);
    EXPECT_EQ(branch.attestation_specification_id, "python-spec");
    EXPECT_EQ(branch.protocol->version, 7u);
    EXPECT_EQ(branch.output_format, proto::ComputeNodeFormat::Zip);
    EXPECT_EQ(elements[0].id, "node");
  }
}

// The static content nodes, given their content as a view or already written
// after the framing's headroom: lengths around each varint boundary of the
// content, the StaticContent and the configuration.
TEST(ValidationNodes, StaticContentConfigurationIsTheCodecsEncoding) {
  // The framing's own bytes move the boundaries below 128 and 16384. With 126 bytes of content,
  // its length still fits one byte, but a tag and that length make a message of at least 128,
  // whose length needs two. Likewise 16381 plus a tag and a two-byte length reaches 16384, which
  // needs three.
  for (std::size_t size : {0, 1, 124, 125, 126, 127, 128, 16379, 16380, 16381, 16383, 16384, 70000}) {
    SCOPED_TRACE(size);
    const std::string content(size, 'c');
    Elements elements;
    validation::shared::append_static_content(elements, "file", content, kEnclaves);
    // The content must start exactly at the headroom's end. The filler is not zero, so any of it
    // left in the finished configuration shows up in the comparison.
    std::string framed(validation::shared::kStaticContentHeadroom, '#');
    framed += content;
    validation::shared::append_static_content_framed(elements, "framed", std::move(framed), kEnclaves);
    ASSERT_EQ(elements.size(), 2u);
    const proto::StaticContentConfiguration expected{proto::StaticContent{content}};
    // Both ways of handing over the content must give the same node, so one set of expectations
    // serves both.
    for (const proto::ConfigurationElement& element : elements) {
      SCOPED_TRACE(element.id);
      const proto::ComputeNodeBranch& branch = branch_of(element);
      EXPECT_EQ(branch.config, proto::encode_length_delimited(expected));
      EXPECT_TRUE(branch.dependencies.empty());
      EXPECT_EQ(branch.attestation_specification_id, "static-spec");
      EXPECT_EQ(branch.protocol->version, 3u);
      EXPECT_EQ(branch.output_format, proto::ComputeNodeFormat::Raw);
    }
  }
}

// Adjacent literals join into one, so the thirteen uses below, with no commas between them, form a
// single word.
#define TAMRIC_TEN "0123456789"
// The array is a template argument of encoded_command, so it needs static storage and a constant
// value.
constexpr std::string_view kEncodedWords[] = {
    "python", "", TAMRIC_TEN TAMRIC_TEN TAMRIC_TEN TAMRIC_TEN TAMRIC_TEN TAMRIC_TEN TAMRIC_TEN TAMRIC_TEN TAMRIC_TEN
    TAMRIC_TEN TAMRIC_TEN TAMRIC_TEN TAMRIC_TEN};  // 130 bytes: a two-byte length
#undef TAMRIC_TEN
// One empty word is not the same as no words: its entry must still be written.
constexpr std::string_view kNoWords[] = {""};

// A command encoded at compile time is written as its words would be, also
// with words after it.
TEST(ValidationNodes, EncodedCommandsAreTheCodecsEncoding) {
  using validation::shared::Command;
  using validation::shared::Mount;
  const std::vector<std::string_view> more{"--flag", "value"};
  const Mount mounts[] = {{"input", "node"}};
  struct Case {
    const char* name;
    Command command;
    std::vector<std::string> words;
  };
  // The encoded part comes first in the output although the initialiser names the further words
  // first, as the second case shows. Calling data() for a whole word works because each view
  // covers a full literal, which ends in a null character.
  const std::vector<Case> cases{
      {"encoded", validation::shared::encoded_command<kEncodedWords>(),
       {kEncodedWords[0].data(), "", std::string(kEncodedWords[2])}},
      {"encoded, then words",
       {more, validation::shared::encoded_command<kEncodedWords>().encoded},
       {kEncodedWords[0].data(), "", std::string(kEncodedWords[2]), "--flag", "value"}},
      {"one empty word", validation::shared::encoded_command<kNoWords>(), {""}},
      {"words only", {more, {}}, {"--flag", "value"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Elements elements;
    // This overload takes the parts of a task separately. The two flags are logs on error, then
    // logs on success, so only the first is set in the expected task below.
    validation::shared::append_container(elements, "node", c.command, mounts, {"node"}, true, false, kEnclaves);
    proto::ContainerTaskConfiguration task;
    task.command = c.words;
    task.mount_points = {{"input", "node"}};
    task.output_path = "/output";
    task.include_logs_on_error = true;
    const proto::ContainerWorkerConfiguration expected{task};
    EXPECT_EQ(branch_of(elements.at(0)).config, proto::encode_length_delimited(expected));
  }
}

TEST(ValidationNodes, ElementIndexAnswersAsTheListDoes) {
  Elements elements;
  validation::shared::ElementIndex index;
  // The list is made once, while the test goes on changing the elements directly. The index is
  // never told, so each lookup must first bring it up to date.
  const validation::shared::ElementList list{elements, index};
  EXPECT_FALSE(list.contains(""));
  auto add = [&](std::string id) { elements.push_back(proto::ConfigurationElement{std::move(id), std::nullopt}); };
  // Short ids live inside their strings, which move as the list grows.
  for (int i = 0; i < 1000; ++i) {
    // Even numbers give short ids such as e8, odd ones the long form, so the index meets both.
    add(i % 2 == 0 ? "e" + std::to_string(i) : "a longer element id " + std::to_string(i));
    // Lookups come only every 97 elements, so the index has to take in many at once. The id that
    // must be missing is either added two steps later, as e2 is when i is 0, or never, as e99 when
    // i is 97, because odd numbers get the long form.
    if (i % 97 == 0) {
      EXPECT_TRUE(list.contains(elements.back().id));
      EXPECT_FALSE(list.contains("e" + std::to_string(i + 2)));
    }
  }
  for (int i = 0; i < 1000; i += 3) {
    const std::string id = i % 2 == 0 ? "e" + std::to_string(i) : "a longer element id " + std::to_string(i);
    EXPECT_TRUE(list.contains(id)) << id;
  }
  // Number 1 was added under its long id, and the loop ended at 999.
  EXPECT_FALSE(list.contains("e1"));
  EXPECT_FALSE(list.contains("e1000"));
  add("");
  EXPECT_TRUE(list.contains(""));
  // A list that was cut back is indexed afresh.
  elements.resize(10);
  // Positions 0 to 9 remain, so e8 stays, while e10 stood at position 10 and must be forgotten
  // although it was indexed before.
  EXPECT_TRUE(list.contains("e8"));
  EXPECT_FALSE(list.contains("e10"));
  add("e10");
  EXPECT_TRUE(list.contains("e10"));
}

}  // namespace
}  // namespace validation_nodes_test
}  // namespace tamric
