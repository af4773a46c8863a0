// The collections a commit compile context shares between its copies: a copy
// changed afterwards must never change the original, whatever the layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "data_science/shared/node_map.h"
#include "data_science/shared/participants.h"
#include "data_science/shared/shared_list.h"

namespace tamric::data_science {
namespace data_science_shared_collections_test {
namespace {

// Hashes that collide on purpose: in every bit, or in all but the top four
// (the last level), so that ids meet as deep as the trie goes.
struct SameHash {
  std::size_t operator()(std::string_view) const { return 42; }
};
struct TopBitsDiffer {
  std::size_t operator()(std::string_view id) const {
    return static_cast<std::size_t>(id.size() % 16) << 60;
  }
};

template <typename Map>
void expect_same(const Map& map, const std::map<std::string, int>& expected) {
  ASSERT_EQ(map.size(), expected.size());
  for (const auto& [id, value] : expected) {
    ASSERT_TRUE(map.contains(id)) << id;
    EXPECT_EQ(map.at(id), value) << id;
    EXPECT_EQ(map.find(id)->first, id);
  }
}

template <typename Map>
void exercise(const std::string& label) {
  SCOPED_TRACE(label);
  Map map;
  std::map<std::string, int> expected;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = "n" + std::to_string(i * 7919 % 2003);
    map.insert_or_assign(id, i);
    expected.insert_or_assign(id, i);
  }
  expect_same(map, expected);
  // Built by emplace, the same map; a second emplace of an id keeps the
  // entry and leaves the node given as it was.
  Map emplaced;
  for (int i = 0; i < 2000; ++i) {
    const std::string id = "n" + std::to_string(i * 7919 % 2003);
    auto [entry, added] = emplaced.emplace(id, i);
    ASSERT_TRUE(added) << id;
    EXPECT_EQ(entry, emplaced.find(id));
  }
  expect_same(emplaced, expected);
  std::string node = "kept";
  shared::NodeMap<std::string, typename Map::hasher> texts;
  EXPECT_TRUE(texts.emplace("a", std::string("first")).second);
  const auto [text, text_added] = texts.emplace("a", std::move(node));
  EXPECT_FALSE(text_added);
  EXPECT_EQ(text->second, "first");
  EXPECT_EQ(node, "kept");
  EXPECT_EQ(map.find("absent"), map.end());
  EXPECT_FALSE(map.contains(""));
  EXPECT_THROW(map.at("absent"), std::out_of_range);

  // A copy changed in every way leaves the original as it was.
  const Map original = map;
  Map copy = map;
  auto [kept, added] = copy.emplace("n5", -1);
  EXPECT_FALSE(added);
  EXPECT_EQ(kept->second, expected.at("n5"));
  copy.insert_or_assign("n5", -5);
  EXPECT_TRUE(copy.emplace("fresh", 9).second);
  for (int i = 0; i < 300; ++i) copy.insert_or_assign("more" + std::to_string(i), i);
  EXPECT_EQ(copy.at("n5"), -5);
  EXPECT_EQ(copy.size(), expected.size() + 301);
  expect_same(original, expected);
  expect_same(map, expected);

  // And the original changed afterwards leaves the copy as it was.
  map.insert_or_assign("fresh", 1);
  EXPECT_EQ(copy.at("fresh"), 9);
  EXPECT_FALSE(original.contains("fresh"));
}

TEST(NodeMap, LooksUpReplacesAndSharesWithoutChangingCopies) {
  exercise<shared::NodeMap<int>>("std::hash");
  exercise<shared::NodeMap<int, SameHash>>("every id collides");
  exercise<shared::NodeMap<int, TopBitsDiffer>>("ids differ in the last level only");
}

TEST(NodeMap, ListInitialisationKeepsTheLaterOfTwoIds) {
  const shared::NodeMap<int> map{{"a", 1}, {"b", 2}, {"a", 3}};
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("a"), 3);
  EXPECT_TRUE(shared::NodeMap<int>().empty());
}

TEST(SharedList, ChangesThroughACopyStayInTheCopy) {
  shared::SharedList<std::string> list(std::vector<std::string>{"a", "b"});
  const auto original = list;
  auto copy = list;
  copy[0] += "!";
  copy.replace(1, "c");
  copy.push_back("d");
  EXPECT_EQ(std::vector<std::string>(copy.begin(), copy.end()), (std::vector<std::string>{"a!", "c", "d"}));
  EXPECT_EQ(std::vector<std::string>(original.begin(), original.end()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.back(), "b");
  EXPECT_EQ(list.at(0), "a");
  // A list that holds its element alone changes it in place.
  list = shared::SharedList<std::string>(std::vector<std::string>{"x"});
  const std::string* before = &std::as_const(list)[0];
  list[0] += "y";
  EXPECT_EQ(&std::as_const(list)[0], before);
  EXPECT_EQ(list[0], "xy");
}

TEST(ParticipantsByUser, SharesTheListsParticipants) {
  shared::ParticipantList participants(std::vector<Participant>{{"a@x", {}}, {"b@x", {}}, {"a@x", {{ManagerPermission{}}}}});
  shared::ParticipantsByUser index;
  shared::index_participants_by_user(participants, index);
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(&index.at("a@x"), &std::as_const(participants)[2]);
  EXPECT_EQ(index.find("c@x"), nullptr);
  // Replacing a participant in the list leaves the index's one as it was.
  participants.replace(2, Participant{"a@x", {}});
  EXPECT_EQ(index.at("a@x").permissions.size(), 1u);
  EXPECT_THROW(index.at("c@x"), std::out_of_range);
}

}  // namespace
}  // namespace data_science_shared_collections_test
}  // namespace tamric::data_science
