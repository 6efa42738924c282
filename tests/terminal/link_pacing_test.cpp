#include "terminal/link_pacing.hpp"

#include <gtest/gtest.h>

namespace areaedit {
namespace {

using namespace std::chrono_literals;
using Time = LinkPacing::Clock::time_point;

// Time from an arbitrary start, in milliseconds.
Time At(int milliseconds) {
  return Time{} + 1h + std::chrono::milliseconds(milliseconds);
}

// A key at `key`, its frame sent at once: whether the frame carried a request.
bool KeyAndFrame(LinkPacing& pacing, int key) {
  NoteKeys(pacing, At(key));
  const bool ask = AskWithFrame(pacing, At(key));
  NoteFrameSent(pacing, ask, At(key));
  return ask;
}

TEST(LinkPacing, KeysTypedOneByOneNeverAsk) {
  LinkPacing pacing;
  for (int key = 0; key < 10'000; key += 200) EXPECT_FALSE(KeyAndFrame(pacing, key)) << key;
}

// A held key: its second frame asks, later ones wait for the answer (no longer than the
// limit), and no second request goes out while one is unanswered.
TEST(LinkPacing, FastKeysAskAndHoldUntilTheAnswerOrTheLimit) {
  LinkPacing pacing;
  EXPECT_FALSE(KeyAndFrame(pacing, 0)) << "the first key after a pause";
  EXPECT_TRUE(KeyAndFrame(pacing, 33));
  NoteKeys(pacing, At(66));
  EXPECT_EQ(HoldMilliseconds(pacing, At(66)), 967);
  EXPECT_EQ(HoldMilliseconds(pacing, At(33 + 1000)), 0) << "a terminal that never answers";
  EXPECT_FALSE(AskWithFrame(pacing, At(1100)));
  pacing.FrameHeld = true;
  NoteKeys(pacing, At(1180));
  NoteAnswer(pacing, At(1200));
  EXPECT_EQ(HoldMilliseconds(pacing, At(1200)), 0);
  EXPECT_TRUE(KeyAndFrame(pacing, 1210)) << "after a late answer, asked again";
}

// An answer that came before any frame waited: the link keeps up, and no request goes
// out for a while; one that kept a frame waiting: the next fast frame asks again.
TEST(LinkPacing, ALinkThatKeepsUpIsLeftAlone) {
  LinkPacing pacing;
  KeyAndFrame(pacing, 0);
  ASSERT_TRUE(KeyAndFrame(pacing, 33));
  NoteAnswer(pacing, At(40));
  for (int key = 66; key < 1040; key += 33) EXPECT_FALSE(KeyAndFrame(pacing, key)) << key;
  EXPECT_TRUE(KeyAndFrame(pacing, 1056));
  NoteKeys(pacing, At(1089));
  pacing.FrameHeld = true;
  NoteAnswer(pacing, At(1100));
  EXPECT_TRUE(KeyAndFrame(pacing, 1122));
}

// Once an answer took long, keys slower than anyone's held key but quicker than the
// link count as fast; a stray answer changes nothing; a frame without a new key (a
// resize) asks nothing.
TEST(LinkPacing, ASlowLinkWidensWhatCountsAsFast) {
  LinkPacing pacing;
  KeyAndFrame(pacing, 0);
  ASSERT_TRUE(KeyAndFrame(pacing, 33));
  pacing.FrameHeld = true;
  NoteAnswer(pacing, At(333));
  NoteAnswer(pacing, At(340));
  EXPECT_EQ(HoldMilliseconds(pacing, At(340)), 0);
  EXPECT_FALSE(KeyAndFrame(pacing, 340)) << "307 ms after the key before";
  EXPECT_TRUE(KeyAndFrame(pacing, 540)) << "200 ms after the key before, the link took 300";
  pacing.FrameHeld = true;
  NoteAnswer(pacing, At(600));
  EXPECT_FALSE(AskWithFrame(pacing, At(610))) << "no key since the last frame";
  EXPECT_FALSE(KeyAndFrame(pacing, 700))
      << "160 ms: slower than a held key, and the link took 60 ms now";
}

}  // namespace
}  // namespace areaedit
