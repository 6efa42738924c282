// The real editor in a pseudo-terminal, its output fed into libvterm and compared with
// the cells of the same session run on the console in this process.
#include <fstream>
#include <iterator>

#include "terminal/editor_in_pty.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the harness's names read best unqualified

TEST_F(RealTerminal, ShowsTheConsoleCellsInTheirTintsAndFollowsTheKeys) {
  ConsoleEditor console(folder_);
  EditorInPty editor(folder_, {});
  ExpectSameScreen(editor, console, "start");
  EXPECT_TRUE(editor.screen.OnAlternateScreen());
  EXPECT_TRUE(editor.ScreenShows("Your Selection:"));
  const struct {
    const char* bytes;
    Key key;
  } steps[] = {
      {"\x1b[B", testing::kDown},  {"\x1bOB", testing::kDown},  {"\x1b[A", testing::kUp},
      {"\x1b[6~", testing::kPgDn}, {"\x1b[5~", testing::kPgUp}, {"\r", testing::kEnter},
      {"\x1b[D", testing::kLeft},
  };
  for (const auto& step : steps) {
    console.Press(step.key);
    editor.Send(step.bytes);
    ExpectSameScreen(editor, console, step.bytes + 1);
  }
  editor.Send("x");
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ExpectTerminalGivenBack(editor);
  EXPECT_TRUE(editor.ScreenShows("entries to vaskfile.dat; the previous version is kept as"));
}

// A terminal that ignores the switch to the alternate screen (GNU screen with altscreen
// off) keeps the picture: the closing line must then start at column 1 of the last
// row, on its own, not in the selection box where the cursor stood. With an alternate
// screen the picture goes and the closing line is alone on the screen it gives back.
TEST_F(RealTerminal, TheClosingLineStandsOnItsOwnLineWithOrWithoutAnAlternateScreen) {
  for (const bool alternate : {true, false}) {
    SCOPED_TRACE(alternate ? "alternate screen" : "no alternate screen");
    fs::copy_file(AREAEDIT_EXAMPLE, folder_ / "vaskfile.dat", fs::copy_options::overwrite_existing);
    LaunchOptions options;
    options.alternateScreen = alternate;
    EditorInPty editor(folder_, options);
    ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
    ASSERT_TRUE(editor.InputTaken());
    editor.Send("x");
    const int status = editor.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    int row = 0;
    while (row < 25 && editor.screen.RowText(row).find("Saved ") == std::string::npos) ++row;
    ASSERT_LT(row, 25) << "no closing line";
    EXPECT_TRUE(editor.screen.RowText(row).starts_with("Saved 16 entries to vaskfile.dat"))
        << editor.screen.RowText(row);
    if (alternate) {
      EXPECT_EQ(row, 0) << "the screen given back held nothing before";
    } else {
      // The last row erased, the line written from there (two rows, as it names the
      // backup and the generation), and the picture as many rows up.
      EXPECT_EQ(row, 22);
      EXPECT_NE(editor.screen.RowText(23).find("as generation 2 in .vaskfile.history."),
                std::string::npos)
          << editor.screen.RowText(23);
      EXPECT_NE(editor.screen.RowText(20).find("Your Selection:"), std::string::npos);
      EXPECT_EQ(editor.screen.RowText(24).find_first_not_of(' '), std::string::npos);
    }
  }
}

// The terminal adds a carriage return to each line feed itself: the message's line
// break reaches it as one of each, not as "\r\r\n".
TEST_F(RealTerminal, ARunTimeErrorMessageEndsItsLineOnce) {
  fs::remove(folder_ / "vaskfile.dat");
  EditorInPty editor(folder_, {});
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_NE(editor.Written().find("Runtime error 002 at 0003:0010.\r\n"), std::string::npos)
      << editor.Written();
  EXPECT_EQ(editor.Written().find("\r\r\n"), std::string::npos) << editor.Written();
}

// Blanks erased (xterm's description has erasing in the background colour) or written
// out (screen's has not), and keys typed ahead, whose frames are skipped: after each
// step the screen is the console's, cell for cell.
TEST_F(RealTerminal, ErasedOrWrittenBlanksAndTypeAheadShowTheConsolesScreen) {
  const struct {
    const char* bytes;
    std::vector<std::vector<Key>> turns;  // the keys each turn of the loop reads
  } steps[] = {
      {"\x1b[B\x1b[B\r", {{kDown}, {kDown}, {kEnter}}},
      {"mq", {{Key::Char('m'), Key::Char('q')}}},
      {"\x1b[D\x1b[A", {{kLeft}, {kUp}}},
      {"dn", {{Key::Char('d'), Key::Char('n')}}},
  };
  for (const char* term : {"xterm-256color", "screen-256color"}) {
    SCOPED_TRACE(term);
    ConsoleEditor console(folder_);
    LaunchOptions options;
    options.term = term;
    EditorInPty editor(folder_, options);
    ExpectSameScreen(editor, console, "start");
    for (const auto& step : steps) {
      for (const std::vector<Key>& turn : step.turns) {
        console.terminal.Type({turn.begin(), turn.end() - 1});
        console.Press(turn.back());
      }
      editor.Send(step.bytes);
      ExpectSameScreen(editor, console, step.bytes);
    }
    editor.Send("\x03");
    EXPECT_NE(editor.WaitForEnd(), -1);
  }
}

// Keys typed ahead (here a paste of 300 Down keys) are not each followed by a frame:
// the frames between them would be overwritten unseen. One Down costs about 140 bytes.
TEST_F(RealTerminal, KeysTypedAheadSendOnlyTheFramesThatCanBeSeen) {
  ConsoleEditor console(folder_);
  EditorInPty editor(folder_, {});
  ExpectSameScreen(editor, console, "start");
  const size_t before = editor.Written().size();
  std::string paste;
  for (int i = 0; i < 300; ++i) {
    paste += "\x1b[B";
    console.Press(kDown);
  }
  editor.Send(paste);
  ASSERT_TRUE(editor.InputTaken());
  ExpectSameScreen(editor, console, "after the paste");
  EXPECT_LT(editor.Written().size() - before, 3000u);
  editor.Send("\x03");
  EXPECT_NE(editor.WaitForEnd(), -1);
}

// Leaving the alternate screen throws the last frame away, so it is not sent; where the
// terminal has no alternate screen (the Linux console) it stays to be seen, and is.
TEST_F(RealTerminal, TheLastFrameIsSentOnlyWhereItStaysToBeSeen) {
  for (const char* term : {"xterm-256color", "linux"}) {
    SCOPED_TRACE(term);
    LaunchOptions options;
    options.term = term;
    EditorInPty editor(folder_, options);
    ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
    ASSERT_TRUE(editor.InputTaken());
    const size_t before = editor.Written().size();
    editor.Send("x");  // the text mode set again: a blank last frame, its rows erased
    EXPECT_NE(editor.WaitForEnd(), -1);
    const bool frameSent = editor.Written().find("\x1b[K", before) != std::string::npos;
    EXPECT_EQ(frameSent, std::string_view(term) == "linux");
  }
}

TEST_F(RealTerminal, CtrlCLeavesAtOnceWithCaretC) {
  EditorInPty editor(folder_, {});
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
  editor.Send("\x03");
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
  ExpectTerminalGivenBack(editor);
  EXPECT_TRUE(editor.ScreenShows("^C")) << "on the normal screen";
  EXPECT_TRUE(editor.ScreenShows("Nothing was saved."));
}

TEST_F(RealTerminal, TerminationSignalsGiveTheTerminalBack) {
  for (int signal : {SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGXCPU}) {
    EditorInPty editor(folder_, {});
    ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
    kill(editor.Pid(), signal);
    const int status = editor.WaitForEnd();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    ExpectTerminalGivenBack(editor);
  }
}

// Keys typed while the terminal is too small are not acted on unseen.
TEST_F(RealTerminal, SmallTerminalAsksForRoomUntilItGrows) {
  ConsoleEditor console(folder_);
  LaunchOptions options;
  options.columns = 60;
  options.rows = 20;
  EditorInPty editor(folder_, options);
  ASSERT_TRUE(
      editor.PumpUntil([&] { return editor.ScreenShows("80x25") && editor.ScreenShows("60x20"); }));
  EXPECT_FALSE(editor.ScreenShows("Your Selection:"));
  editor.Send("\x1b[B");
  ASSERT_TRUE(editor.InputTaken());
  editor.Resize(100, 30);
  ExpectSameScreen(editor, console, "grown");
  for (int y = 0; y < 30; ++y) {
    for (int x = y < kScreenHeight ? kScreenWidth : 0; x < 100; ++x) {
      ASSERT_EQ(editor.screen.GlyphAt(x, y), U' ') << x << "," << y;
    }
  }
  editor.Resize(70, 25);
  EXPECT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("70x25"); }));
  editor.Resize(80, 25);
  ExpectSameScreen(editor, console, "grown again");
  editor.Send("\x03");
  EXPECT_NE(editor.WaitForEnd(), -1);
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Too small at any width down to 20 columns, the notice says in whole lines that the
// window must grow to 80x25 and that Ctrl-C leaves without saving; Ctrl-C does, and the
// file is as it was.
TEST_F(RealTerminal, TooSmallNoticeSaysHowToLeaveAtEveryWidth) {
  const std::string before = ReadWholeFile(folder_ / "vaskfile.dat");
  const struct {
    int columns;
    int rows;
  } sizes[] = {{79, 25}, {60, 20}, {45, 10}, {30, 8}, {24, 6}, {20, 25}, {20, 4}};
  for (const auto [columns, rows] : sizes) {
    SCOPED_TRACE(::testing::Message() << columns << "x" << rows);
    LaunchOptions options;
    options.columns = columns;
    options.rows = rows;
    EditorInPty editor(folder_, options);
    auto rowWith = [&](std::string_view text) {
      for (int y = 0; y < rows; ++y) {
        if (editor.screen.RowText(y, columns).find(text) != std::string::npos) return y;
      }
      return -1;
    };
    ASSERT_TRUE(editor.PumpUntil([&] { return rowWith("Ctrl-C") >= 0; }));
    EXPECT_GE(rowWith("80x25"), 0);
    EXPECT_TRUE(rowWith("without saving") >= 0 || rowWith("no save") >= 0);
    if (columns >= 24) {
      EXPECT_GE(rowWith(std::to_string(columns) + "x" + std::to_string(rows)), 0);
    }
    for (int y = 0; y < rows; ++y) {
      EXPECT_EQ(editor.screen.GlyphAt(columns - 1, y), U' ') << "row " << y << " runs on";
    }
    editor.Send("\x03");
    const int status = editor.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
  }
  EXPECT_EQ(ReadWholeFile(folder_ / "vaskfile.dat"), before);
}

TEST_F(RealTerminal, CtrlZStopsAndThePictureComesBackWhole) {
  ConsoleEditor console(folder_);
  LaunchOptions options;
  options.jobControl = true;
  EditorInPty editor(folder_, options);
  ExpectSameScreen(editor, console, "start");
  editor.Send("\x1a");
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("[stopped]"); }));
  ExpectTerminalGivenBack(editor);
  // Continued in the background it stops again before it touches the terminal.
  const size_t before = editor.Written().size();
  editor.Command(kBackground);
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.WroteSince(before, kTtyOutputNotice); }, 5s));
  EXPECT_EQ(editor.Written().substr(before), kTtyOutputNotice);
  ExpectTerminalGivenBack(editor);
  editor.Command(kForeground);
  ExpectSameScreen(editor, console, "resumed");
  EXPECT_TRUE(editor.screen.OnAlternateScreen());
  console.Press(testing::kDown);
  editor.Send("\x1b[B");
  ExpectSameScreen(editor, console, "after resuming");
  editor.Send("\x1b");  // a lone Esc leaves too
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ExpectTerminalGivenBack(editor);
}

// Started by a script that waits for it, Ctrl-Z stops the script too, as the terminal's
// own Ctrl-Z would: the job stops and the shell has the terminal again.
TEST_F(RealTerminal, CtrlZStopsTheScriptThatStartedItToo) {
  ConsoleEditor console(folder_);
  LaunchOptions options;
  options.jobControl = true;
  options.wrapped = true;
  EditorInPty editor(folder_, options);
  ExpectSameScreen(editor, console, "start");
  editor.Send("\x1a");
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("[stopped]"); }, 5s));
  ExpectTerminalGivenBack(editor);
  editor.Command(kForeground);
  ExpectSameScreen(editor, console, "resumed");
  console.Press(testing::kDown);
  editor.Send("\x1b[B");
  ExpectSameScreen(editor, console, "after resuming");
  editor.Send("x");
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ExpectTerminalGivenBack(editor);
}

// Started as a background job, the editor stops before it writes a byte or changes the
// mode (the shell would otherwise keep the editor's raw mode as its own), and takes the
// terminal when the shell brings it to the foreground.
TEST_F(RealTerminal, BackgroundStartWaitsForTheForeground) {
  ConsoleEditor console(folder_);
  LaunchOptions options;
  options.jobControl = true;
  options.background = true;
  EditorInPty editor(folder_, options);
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.WroteSince(0, kTtyOutputNotice); }, 5s))
      << "not stopped in the background; wrote " << editor.Written().size() << " bytes";
  EXPECT_EQ(editor.Written(), kTtyOutputNotice);
  EXPECT_EQ(editor.ModeDifference(), "");
  editor.Command(kBackground);
  ASSERT_TRUE(editor.PumpUntil(
      [&] { return editor.WroteSince(kTtyOutputNotice.size(), kTtyOutputNotice); }, 5s));
  EXPECT_EQ(editor.Written(), std::string(kTtyOutputNotice) + std::string(kTtyOutputNotice));
  EXPECT_EQ(editor.ModeDifference(), "");
  editor.Command(kForeground);
  ExpectSameScreen(editor, console, "in the foreground");
  EXPECT_TRUE(editor.screen.OnAlternateScreen());
  console.Press(testing::kDown);
  editor.Send("\x1b[B");
  ExpectSameScreen(editor, console, "a key");
  editor.Send("x");
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ExpectTerminalGivenBack(editor);
}

// SIGTERM to an editor that never had the terminal leaves it as it is.
TEST_F(RealTerminal, SigtermBeforeTheForegroundLeavesTheTerminalAlone) {
  LaunchOptions options;
  options.jobControl = true;
  options.background = true;
  EditorInPty editor(folder_, options);
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.WroteSince(0, kTtyOutputNotice); }, 5s))
      << "not stopped in the background; wrote " << editor.Written().size() << " bytes";
  editor.Command(kTerminate);
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_EQ(editor.Written(), kTtyOutputNotice);
  EXPECT_EQ(editor.ModeDifference(), "");
}

// SIGSTOP passes by the handlers, so the terminal is still in the editor's mode when the
// shell takes it. Continued in the background the editor stops again untouched; SIGTERM
// there gives the terminal back from the background, neither stopped nor refused.
TEST_F(RealTerminal, SigtermInTheBackgroundAfterSigstopGivesTheTerminalBack) {
  LaunchOptions options;
  options.jobControl = true;
  EditorInPty editor(folder_, options);
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
  const size_t picture = editor.Written().size();
  editor.StopForegroundJob();
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.WroteSince(picture, "[stopped]"); }));
  const size_t before = editor.Written().size();
  editor.Command(kBackground);
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.WroteSince(before, kTtyOutputNotice); }, 5s));
  EXPECT_EQ(editor.Written().substr(before), kTtyOutputNotice);
  editor.Command(kTerminate);
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  ExpectTerminalGivenBack(editor);
}

// Outside UTF-8 the terminal gets plain ASCII and its line-drawing set, never bytes
// it would show as something else.
TEST_F(RealTerminal, OutsideUtf8OnlyAsciiAndLineDrawing) {
  LaunchOptions options;
  options.lang = "C";
  EditorInPty editor(folder_, options);
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const char32_t glyph = editor.screen.GlyphAt(x, y);
      ASSERT_TRUE((glyph >= 0x20 && glyph < 0x7F) || glyph == U'\u2592') << x << "," << y;
    }
  }
  EXPECT_EQ(editor.screen.GlyphAt(0, 3), U'\u2592');
  editor.Send("\x03");
  EXPECT_NE(editor.WaitForEnd(), -1);
  ExpectTerminalGivenBack(editor);
}

// Saved with X, the version replaced is a generation that the closing line names; a
// read-only run reads nothing of the history and makes none.
TEST_F(RealTerminal, XKeepsAGenerationThatTheClosingLineNamesAndReadOnlyMakesNone) {
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "writable");
    fs::copy_file(AREAEDIT_EXAMPLE, folder_ / "vaskfile.dat", fs::copy_options::overwrite_existing);
    LaunchOptions options;
    if (readOnly) options.arguments = {"--read-only"};
    EditorInPty editor(folder_, options);
    ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
    editor.Send("x");
    const int status = editor.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(fs::exists(folder_ / ".vaskfile.history"), !readOnly);
    if (!readOnly) {
      EXPECT_TRUE(
          editor.ScreenShows("Saved 16 entries to vaskfile.dat; the previous version is kept as"));
      EXPECT_TRUE(editor.ScreenShows("generation 1 in .vaskfile.history."));
      EXPECT_TRUE(fs::exists(folder_ / ".vaskfile.history" / "changes.jsonl"));
    }
  }
}

}  // namespace
}  // namespace areaedit
