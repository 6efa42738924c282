// Keys typed ahead: a turn whose key is waiting already and only moves the highlight is
// not drawn, and nothing the operator can see comes out otherwise. The same random
// sessions run once key by key and once with every key typed ahead; every frame that
// a terminal would show (the one before a key that is not a waiting movement key, and
// the last) must be the same in both.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/session.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: key names read best unqualified in scripts

// Twelve entries in the MainDirectory with names equal but for case, two of them
// directories that hold 22 and 3 entries: more than a screen, and a few.
void FillTree(EditorSession& session) {
  const char* const names[] = {"b", "B", "a", "Games", "games", "Zebra", "_notes", "A"};
  int slot = 1;
  for (int i = 0; i < 12; ++i) {
    session.Add(EntryIndex(slot++), names[i % 8], MainDirectory, i % 4 == 0, int16_t(i));
  }
  for (int i = 0; i < 22; ++i) session.Add(EntryIndex(slot++), names[i % 8], 1, i % 5 == 0, 3);
  for (int i = 0; i < 3; ++i) session.Add(EntryIndex(slot++), names[i], 5, false, 4);
}

bool OnlyMoves(Key key) {
  return key == kUp || key == kDown || key == kPgUp || key == kPgDn;
}

// Mostly movement, in runs as a held key gives them, among every other kind of key
// the loop knows but X and Esc (which would end the session).
std::vector<Key> RandomScript(std::mt19937& random) {
  const std::vector<std::vector<Key>> others = {
      {kEnter},
      {kLeft},
      {kRight},
      Keys({"e", kBackspace, "zz", kEnter}),
      Keys({"d", "y"}),
      Keys({"d", "n"}),
      Keys({"m", "l", "Racing", kEnter, "13", kEnter}),
      Keys({"m", "d", "b", kEnter}),
      Keys({"c", "7", kEnter}),
      Keys({"u"}),
      Keys({"r"}),
      Keys({"t"}),
      Keys({"p"}),
      Keys({Key::Extended(scan::F1), kDown}),
      Keys({"/", "a", kEnter}),
      Keys({"n"}),
  };
  const Key moves[] = {kUp, kDown, kPgUp, kPgDn};
  std::vector<Key> script;
  while (script.size() < 300) {
    if (random() % 3 != 0) {
      for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n) {
        script.push_back(moves[random() % 4]);
      }
    } else {
      const std::vector<Key>& keys = others[random() % others.size()];
      script.insert(script.end(), keys.begin(), keys.end());
    }
  }
  return script;
}

// The screen the terminal was last given after each turn, and after the last; and for
// each turn whether its frame would be seen: not when its one key only moved the
// highlight, since that key was waiting when the frame was made.
struct Screens {
  std::vector<ScreenBuffer> shown;
  std::vector<bool> seen;
};

Screens ShownScreens(const std::vector<Key>& script, bool typedAhead) {
  EditorSession session;
  FillTree(session);
  session.terminal.typedAhead = typedAhead;
  session.terminal.Type(script);
  Screens screens;
  try {
    while (session.terminal.KeysLeft() > 0) {
      const size_t before = session.terminal.KeysLeft();
      const Key first = script[script.size() - before];
      RunTurn(session.state);
      screens.shown.push_back(session.terminal.shownCells);
      screens.seen.push_back(before - session.terminal.KeysLeft() > 1 || !OnlyMoves(first));
    }
    session.Draw();
  } catch (const KeyScriptExhausted&) {
    // A command was left waiting for its answer: its prompt is the last screen.
  }
  ShowFrame();
  screens.shown.push_back(session.terminal.shownCells);
  screens.seen.push_back(true);
  return screens;
}

TEST(TypedAhead, WaitingMovementKeysLeaveOutOnlyFramesThatWouldNotBeShown) {
  std::mt19937 random(20261225);
  int framesLeftOut = 0;
  for (int session = 0; session < 20; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    const std::vector<Key> script = RandomScript(random);
    const Screens oneByOne = ShownScreens(script, false);
    const Screens typedAhead = ShownScreens(script, true);
    ASSERT_EQ(oneByOne.shown.size(), typedAhead.shown.size());
    for (size_t turn = 0; turn < oneByOne.shown.size(); ++turn) {
      const bool same = oneByOne.shown[turn] == typedAhead.shown[turn];
      if (oneByOne.seen[turn]) {
        ASSERT_TRUE(same) << "turn " << turn;
      } else if (!same) {
        ++framesLeftOut;  // the terminal was given an older frame, which it does not show
      }
    }
  }
  EXPECT_GT(framesLeftOut, 100) << "waiting movement keys were drawn after all";
}

}  // namespace
}  // namespace areaedit
