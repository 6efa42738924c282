// Pasted text through the pseudo-terminal, marked as the terminal marks it: typed into
// the line inputs, and nowhere else taken for keys.
#include <fstream>
#include <iterator>

#include "storage/structure_format.hpp"
#include "terminal/editor_in_pty.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the harness's names read best unqualified

class PasteRun : public RealTerminal {
 protected:
  std::vector<uint8_t> FileBytes() {
    std::ifstream in(folder_ / "vaskfile.dat", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::string Pasted(std::string_view text) {
    return "\x1b[200~" + std::string(text) + "\x1b[201~";
  }
  static void ExpectEnd(EditorInPty& editor, int code) {
    const int status = editor.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == code) << status;
  }
};

constexpr std::string_view kNotice = " Pastes go only into M and /";

// The paste that deleted Games with its three entries: "dy" in the selection loop. In
// every place that asks for no text a paste beeps once and says where pasting works,
// and the keys typed after it act as before.
TEST_F(PasteRun, APasteIsNoKeyWhereNoTextIsAsked) {
  const std::vector<uint8_t> loaded = FileBytes();
  const struct {
    const char* where;
    const char* before;  // the keys that open the place
    const char* prompt;  // what the screen shows there
    const char* after;   // keys that leave it without a change
  } places[] = {
      {"selection loop", "", "Your Selection:", ""},
      {"delete confirmation", "d", "[Y]es/[N]o:", "n"},
      {"kind question", "m", "[L]ist or [D]irectory?", "q"},
      {"help", "\x1bOP", "Press any key to go on.", "q"},
      {"name editor", "e", "Edit the name.", "\r"},
      {"list number editor", "\x1b[Bc", "Edit the list number.", "\r"},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.where);
    EditorInPty editor(folder_, {});
    ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
    EXPECT_NE(editor.Written().find("\x1b[?2004h"), std::string::npos) << "pastes are marked";
    editor.Send(place.before);
    ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows(place.prompt); }));
    const size_t start = editor.Written().size();
    editor.Send(Pasted("dyxe\rDY\x1b[A"));
    ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows(kNotice); }));
    EXPECT_TRUE(editor.ScreenShows(place.prompt)) << "the paste did not leave the place";
    ASSERT_TRUE(editor.InputTaken());
    std::string since = editor.Written().substr(start);
    EXPECT_EQ(std::count(since.begin(), since.end(), '\a'), 1) << "one beep";
    editor.Send(std::string(place.after) + "x");
    ExpectEnd(editor, 0);
    EXPECT_EQ(FileBytes(), loaded);
    EXPECT_NE(editor.Written().rfind("\x1b[?2004l"), std::string::npos);
  }
}

// M's name and /'s text take a paste as typed text, without its control bytes and up
// to the field's length; a paste that runs on past the end of the line is not Enter.
TEST_F(PasteRun, ANamePromptTakesThePasteAsText) {
  EditorInPty editor(folder_, {});
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
  editor.Send("md");
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Enter dir description:"); }));
  editor.Send(Pasted("Door\tgames\r\nand more than twenty-five characters"));
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Doorgamesand more than tw"); }));
  EXPECT_TRUE(editor.ScreenShows("Enter dir description:")) << "the paste ended no line";
  editor.Send("\r/");
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Find"); }));
  editor.Send(Pasted("\x1b[Bgames\r") + "\r");
  ASSERT_TRUE(editor.InputTaken());
  // The paste is in the line as "[Bgames", which nothing holds: it was found as text.
  EXPECT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("'[Bgames'"); }));
  editor.Send("qx");
  ExpectEnd(editor, 0);
  const std::vector<uint8_t> saved = FileBytes();
  EntryTable table;
  DecodeStructure(saved, table);
  bool found = false;
  for (int i = 1; i <= kSlotCount; ++i) {
    found |= table[i].InUse != 0 && table[i].Name.View() == "Doorgamesand more than tw";
  }
  EXPECT_TRUE(found);
}

// Copied text may carry the end mark itself, and the terminal passes it on: what the
// pasted text holds after that mark is still pasted text, up to the terminal's own end
// mark, the last of the burst. "dy" after the carried mark deleted Games; in a name
// prompt the whole copied text (without its Esc) is typed.
TEST_F(PasteRun, AnEndMarkInsideThePastedTextEndsNoPaste) {
  const std::vector<uint8_t> loaded = FileBytes();
  EditorInPty editor(folder_, {});
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
  size_t start = editor.Written().size();
  editor.Send(Pasted("abc\x1b[201~dy\x1b[201~my"));
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows(kNotice); }));
  ASSERT_TRUE(editor.InputTaken());
  std::string since = editor.Written().substr(start);
  EXPECT_EQ(std::count(since.begin(), since.end(), '\a'), 1) << "one beep";
  EXPECT_TRUE(editor.ScreenShows("Your Selection:"));
  EXPECT_FALSE(editor.ScreenShows("[Y]es/[N]o:"));
  editor.Send("md");
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Enter dir description:"); }));
  editor.Send(Pasted("ab\x1b[201~\rcd"));
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("ab[201~cd"); }));
  EXPECT_TRUE(editor.ScreenShows("Enter dir description:")) << "the paste ended no line";
  editor.Send("\rx");
  ExpectEnd(editor, 0);
  EntryTable before;
  EntryTable after;
  DecodeStructure(loaded, before);
  DecodeStructure(FileBytes(), after);
  int added = 0;
  for (int i = 1; i <= kSlotCount; ++i) {
    if (before[i].InUse != 0) {
      EXPECT_NE(after[i].InUse, 0) << before[i].Name.View() << " was deleted";
    } else if (after[i].InUse != 0) {
      EXPECT_EQ(after[i].Name.View(), "ab[201~cd");
      ++added;
    }
  }
  EXPECT_EQ(added, 1);
}

// A paste whose end mark never comes is taken as ended after a pause, with one beep:
// its text acts as no key, and the keys typed after the pause act again.
TEST_F(PasteRun, APasteThatLostItsEndMarkEndsAfterAPause) {
  const std::vector<uint8_t> loaded = FileBytes();
  EditorInPty editor(folder_, {});
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
  editor.Send("\x1b[200~dyx");
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows(kNotice); }, 10s));
  editor.Send("x");
  ExpectEnd(editor, 0);
  EXPECT_EQ(FileBytes(), loaded);
}

// Marked pastes are the editor's only while it has the terminal: off for a stop, on
// again when it goes on, off at the end.
TEST_F(PasteRun, MarkingIsOffWhileStopped) {
  LaunchOptions options;
  options.jobControl = true;
  EditorInPty editor(folder_, options);
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
  const size_t start = editor.Written().size();
  editor.Send("\x1a");
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.WroteSince(start, "[stopped]"); }));
  const std::string stop = editor.Written().substr(start);
  EXPECT_LT(stop.find("\x1b[?2004l"), stop.find("[stopped]"));
  const size_t stopped = editor.Written().size();
  editor.Command(kForeground);
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.WroteSince(stopped, "\x1b[?2004h"); }));
  editor.Send("\x1b");
  ExpectEnd(editor, 0);
}

}  // namespace
}  // namespace areaedit
