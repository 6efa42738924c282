// The real editor in a pseudo-terminal with the keys that reach across the tree: help,
// find and find next, take and put, undo and redo, each step's screen the same as the
// console's in this process, and the file written at the end the console's tree.
#include <fstream>
#include <iterator>

#include "storage/structure_format.hpp"
#include "terminal/editor_in_pty.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the harness's names read best unqualified

class EditorKeysRun : public RealTerminal {};

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(EditorKeysRun, HelpFindTakePutUndoAndRedoAsOnTheConsole) {
  ConsoleEditor console(folder_);
  EditorInPty editor(folder_, {});
  ExpectSameScreen(editor, console, "start");

  // Help stays until a key; that key is used up.
  editor.Send("\x1bOP");
  EXPECT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("T take    P put (move)"); }));
  EXPECT_TRUE(editor.ScreenShows("Press any key to go on."));

  const struct {
    const char* bytes;
    std::vector<Key> keys;  // one turn of the console's
    const char* step;
  } steps[] = {
      {"d", Keys({Key::Extended(scan::F1), "d"}), "help ended by d"},
      {"/arc\r", Keys({"/", "arc", kEnter}), "find"},
      {"n", Keys({"n"}), "find next"},
      {"t", Keys({"t"}), "take"},
      {"\x1b[D", {kLeft}, "back"},
      {"P", Keys({"P"}), "put"},
      {"u", Keys({"u"}), "undo"},
      {"R", Keys({"R"}), "redo"},
      {"/#40\r", Keys({"/", "#40", kEnter}), "find by list number"},
  };
  for (const auto& step : steps) {
    console.terminal.Type(step.keys);
    RunTurn(console.state);
    DrawTurn(console.state);
    editor.Send(step.bytes);
    ExpectSameScreen(editor, console, step.step);
  }
  EXPECT_EQ(console.terminal.bells, 0);
  EXPECT_NE(console.state.History.applied, 0u) << "the put is in the file";

  editor.Send("x");
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ExpectTerminalGivenBack(editor);
  EXPECT_EQ(FileBytes(folder_ / "vaskfile.dat"), EncodeStructure(*console.state.table));
}

// Nothing to undo, a put refused, nothing found: the real terminal hears each beep and
// the tree on disk is the one that was loaded.
TEST_F(EditorKeysRun, RefusalsBeepAndLeaveTheFileAsItWas) {
  const std::vector<uint8_t> loaded = FileBytes(folder_ / "vaskfile.dat");
  EditorInPty editor(folder_, {});
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
  const size_t start = editor.Written().size();
  editor.Send("U");
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.WroteSince(start, "\a"); }));
  editor.Send("t\r");  // 'Games' taken, then entered
  editor.Send("p");
  EXPECT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("An entry cannot be put"); }));
  editor.Send("q/nothing like it\r");
  EXPECT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("'nothing like it'"); }));
  editor.Send("qx");
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(FileBytes(folder_ / "vaskfile.dat"), loaded);
}

// Typing into and deleting from the name editor and the list number editor, where the
// terminal moves the rest of the editing line: after every key the screen is the
// console's, cell for cell.
TEST_F(EditorKeysRun, InlineEditorsShowTheConsolesScreenAfterEveryKey) {
  EditorInPty editor(folder_, {});
  const struct {
    const char* bytes;
    Key key;
  } steps[] = {
      {"e", Key::Char('e')},  {"a", Key::Char('a')},  {"b", Key::Char('b')}, {"b", Key::Char('b')},
      {"\x7f", Key::Char(8)}, {"\x7f", Key::Char(8)}, {" ", Key::Char(' ')}, {"\r", kEnter},
      {"c", Key::Char('c')},  {"4", Key::Char('4')},  {"2", Key::Char('2')}, {"\x7f", Key::Char(8)},
      {"7", Key::Char('7')},  {"\r", kEnter},
  };
  // A command reads its keys within one turn of the console's: each step runs a fresh
  // console through the keys so far, up to where it asks for the next one.
  std::vector<Key> keys;
  for (const auto& step : steps) {
    keys.push_back(step.key);
    ConsoleEditor console(folder_);
    console.terminal.Type(keys);
    try {
      while (console.terminal.KeysLeft() > 0) RunTurn(console.state);
      DrawTurn(console.state);
    } catch (const KeyScriptExhausted&) {
      // inside a command, at its next key
    }
    editor.Send(step.bytes);
    ExpectSameScreen(editor, console, "after " + std::to_string(keys.size()) + " keys");
  }
  EXPECT_NE(editor.Written().find("\x1b[@"), std::string::npos);
  ConsoleEditor console(folder_);  // from the file as it is before the editor saves
  console.terminal.Type(keys);
  while (console.terminal.KeysLeft() > 0) RunTurn(console.state);
  editor.Send("x");
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(FileBytes(folder_ / "vaskfile.dat"), EncodeStructure(*console.state.table));
}

}  // namespace
}  // namespace areaedit
