// Frames paced to the link: while the terminal has not answered the status request sent
// with a frame, the frames after it wait and gather into one. The terminal here "reads"
// nothing while the keys are typed (a stalled link), then all at once.
#include <sys/ioctl.h>

#include <algorithm>
#include <thread>

#include "terminal/editor_in_pty.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the harness's names read best unqualified

constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kStatusRequest = "\x1b[5n";
// The example's top directory holds 5 entries, and Down wraps: a number of Downs that
// does not come back to where they began, so that the screen cannot match too early.
constexpr int kHeld = 19;

size_t Count(std::string_view text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class SlowLink : public RealTerminal {
 protected:
  // Keys as a held key sends them, 10 ms apart, with the terminal reading none of the
  // editor's output meanwhile; then the screen must come to the console's.
  static void HoldDown(EditorInPty& editor, ConsoleEditor& console, int keys) {
    for (int i = 0; i < keys; ++i) {
      editor.Send(kDown);
      console.Press(Key::Extended(scan::Down));
      std::this_thread::sleep_for(10ms);
    }
  }
  static size_t StartAndSettle(EditorInPty& editor) {
    EXPECT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
    EXPECT_TRUE(editor.InputTaken());
    return editor.Written().size();
  }
};

// The held key's frames gather: far fewer bytes than the same keys one by one, and the
// last screen is the console's. Keys typed one by one never carry a request.
TEST_F(SlowLink, AHeldKeySendsItsLastScreenNotEveryFrame) {
  size_t oneByOne = 0;
  {
    EditorInPty editor(folder_, {});
    ConsoleEditor console(folder_);
    const size_t start = StartAndSettle(editor);
    for (int i = 0; i < kHeld; ++i) {
      editor.Send(kDown);
      console.Press(Key::Extended(scan::Down));
      ExpectSameScreen(editor, console, "Down " + std::to_string(i + 1));
      std::this_thread::sleep_for(250ms);  // as a person presses keys
    }
    oneByOne = editor.Written().size() - start;
    EXPECT_EQ(Count(editor.Written(), kStatusRequest), 0u);
  }
  EditorInPty editor(folder_, {});
  ConsoleEditor console(folder_);
  const size_t start = StartAndSettle(editor);
  HoldDown(editor, console, kHeld);
  ExpectSameScreen(editor, console, "after the held key");
  const size_t held = editor.Written().size() - start;
  EXPECT_LT(held * 3, oneByOne) << held << " bytes held, " << oneByOne << " one by one";
  EXPECT_GE(Count(editor.Written(), kStatusRequest), 1u);
}

// A terminal that never answers still gets the last screen (after the hold's limit),
// and is asked once only.
TEST_F(SlowLink, ATerminalThatNeverAnswersIsAskedOnce) {
  LaunchOptions options;
  options.answersStatus = false;
  EditorInPty editor(folder_, options);
  ConsoleEditor console(folder_);
  StartAndSettle(editor);
  for (int burst = 1; burst <= 2; ++burst) {
    HoldDown(editor, console, 6);
    ExpectSameScreen(editor, console, "burst " + std::to_string(burst));
  }
  EXPECT_EQ(Count(editor.Written(), kStatusRequest), 1u);
}

// Answers are no keys: one that comes unasked, alone or split across reads, runs
// nothing (Esc would save and end the program).
TEST_F(SlowLink, AStrayAnswerIsNoKey) {
  EditorInPty editor(folder_, {});
  ConsoleEditor console(folder_);
  StartAndSettle(editor);
  editor.Send("\x1b[0n");
  editor.Send("\x1b[3n\x1b");
  std::this_thread::sleep_for(10ms);
  editor.Send("[0n");
  ASSERT_TRUE(editor.InputTaken());
  editor.Send(kDown);
  console.Press(Key::Extended(scan::Down));
  ExpectSameScreen(editor, console, "the answers did nothing");
}

// The answer's Esc may come long before its rest (a lost segment sent again): while
// the answer is due that Esc waits for the rest, and the answer is no key. A real Esc
// then still saves and ends the program, once the answer's wait is over.
TEST_F(SlowLink, AnAnswerSplitOnTheWayIsNoKeyAndEscStillWorks) {
  LaunchOptions options;
  options.answersStatus = false;  // the test answers, in parts
  for (const bool realEsc : {false, true}) {
    EditorInPty editor(folder_, options);
    ConsoleEditor console(folder_);
    StartAndSettle(editor);
    HoldDown(editor, console, 6);
    ASSERT_TRUE(editor.PumpUntil([&] { return Count(editor.Written(), kStatusRequest) == 1; }));
    editor.Send("\x1b");
    // Past the Esc wait (50 ms here), within the answer's.
    editor.PumpUntil([] { return false; }, 200ms);
    if (realEsc) {
      const int status = editor.WaitForEnd();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      continue;
    }
    editor.Send("[0n");
    ASSERT_TRUE(editor.InputTaken());
    EXPECT_FALSE(fs::exists(folder_ / "vaskfile.bak")) << "the Esc saved";
    editor.Send(kDown);
    console.Press(Key::Extended(scan::Down));
    ExpectSameScreen(editor, console, "after the split answer");
  }
}

// An answer still on its way when the editor ends would land on the shell's line: the
// editor waits for it before it gives the terminal back.
TEST_F(SlowLink, NoAnswerIsLeftForTheShell) {
  EditorInPty editor(folder_, {});
  ConsoleEditor console(folder_);
  StartAndSettle(editor);
  HoldDown(editor, console, 5);
  editor.Send("\x03");  // Ctrl-Break: ends without a save
  // Long enough for the editor to end, had it not waited; the link then delivers.
  std::this_thread::sleep_for(300ms);
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_GE(Count(editor.Written(), kStatusRequest), 1u);
  EXPECT_EQ(editor.UnreadInput(), 0);
}

}  // namespace
}  // namespace areaedit
