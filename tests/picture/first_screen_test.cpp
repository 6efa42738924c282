/*
 * Checks the SVG drawn from a structure file against the screen the running editor shows for the
 * same file. One side calls the drawing function directly; the other runs the editor on scripted
 * keys until they run out and turns its last frame into SVG, so the two can be compared as
 * strings. Each test works on a fresh copy of the example file in a temporary folder, which also
 * lets it check that drawing leaves the file and the folder untouched.
 */
#include "picture/first_screen.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <sstream>
#include <string>

#include "application/editor.hpp"
#include "console/console.hpp"
#include "picture/svg_frame.hpp"
#include "storage/storage_support.hpp"
#include "storage/structure_format.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

struct Picture {
  int exitCode = 0;
  std::string out;
  std::string err;
};

// An empty directory draws the main directory, the same picture as "@0".
Picture Draw(const std::string& path, const std::string& directory = "") {
  Picture picture;
  picture.exitCode = WriteFirstScreenSvg({path, directory}, picture.out, picture.err);
  return picture;
}

// What the real editor, started on the file in this folder, shows when it waits for
// the key after the given ones: the frame it sent last, as SVG.
std::string ScreenAfter(std::initializer_list<KeyItem> keys) {
  // The session has to be there before StartUp and last until the return, since its terminal holds
  // the cells that are read at the end.
  ConsoleSession session(Keys(keys));
  EditorState state;
  StartUp(state);
  // Running out of keys is the expected way out of the loop: the exception comes when the editor
  // asks for one more key, with the screen for the earlier ones already sent.
  EXPECT_THROW(RunSelectionLoop(state), KeyScriptExhausted);
  // The loop was left by an exception, so the table and the list are released here.
  delete state.table;
  delete state.list;
  return FrameToSvg({session.terminal.shownCells, 1, 1, ColourRegisterValues()});
}

// The ASCII glyphs of the picture's text elements on cell row y, each at its cell.
std::string RowText(const std::string& svg, int y) {
  // The 15 is the text's baseline within its cell: with cells 20 high, row 22 is looked for at y
  // 455. A character written as an entity is longer than one glyph and does not match, so its
  // place stays blank in the row.
  const std::regex text("<text x=\"(\\d+)\" y=\"" + std::to_string(y * kSvgCellHeight + 15) +
                        "\" fill=\"#[0-9a-f]{6}\">([ -~])</text>");
  std::string row(kScreenWidth, ' ');
  // The division drops the offset of the glyph within its cell: with cells 10 wide, x 35 is column
  // 3.
  for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it)
    row.at(std::stoi((*it)[1]) / kSvgCellWidth) = (*it)[2].str()[0];
  return row;
}

struct FirstScreen : InTemporaryFolder {
  void SetUp() override {
    InTemporaryFolder::SetUp();
    WriteFile("vaskfile.dat", ReadFile(AREAEDIT_EXAMPLE));
  }
};

TEST_F(FirstScreen, IsWhatTheEditorShowsAtItsFirstKey) {
  const Picture picture = Draw("vaskfile.dat");
  ASSERT_EQ(picture.exitCode, 0) << picture.err;
  EXPECT_EQ(picture.err, "");
  EXPECT_EQ(picture.out, ScreenAfter({}));
  // Two equal pictures could both be blank, so this looks for text that the first screen must
  // hold.
  EXPECT_NE(RowText(picture.out, 22).find("Your Selection:"), std::string::npos);
  EXPECT_EQ(picture.out.find("Read-only"), std::string::npos);
}

// The example's main directory lists Games, New uploads, Programming, Sysop's picks,
// Utilities; Utilities lists Archivers, Communications, Disk tools.
TEST_F(FirstScreen, ShowsTheNamedDirectoryAsTheEditorShowsItThere) {
  // Games is the first entry listed, so Enter alone opens it.
  EXPECT_EQ(Draw("vaskfile.dat", "Games").out, ScreenAfter({kEnter}));
  // PgDn goes to the last entry, Utilities, and Down inside it to the second, Communications. That
  // entry sits in slot 10, hence "@10" below.
  const std::string communications = ScreenAfter({kPgDn, kEnter, kDown, kEnter});
  EXPECT_EQ(Draw("vaskfile.dat", "Utilities/Communications").out, communications);
  EXPECT_EQ(Draw("vaskfile.dat", "@10").out, communications);
  EXPECT_EQ(Draw("vaskfile.dat", "@0").out, Draw("vaskfile.dat").out);
}

TEST_F(FirstScreen, OpensTheFileForReadingOnlyAndWritesNothing) {
  const std::string before = Draw("vaskfile.dat").out;
  struct stat old {};
  ASSERT_EQ(stat("vaskfile.dat", &old), 0);
  // Where the permission cannot be taken away, drawing would prove nothing about how the file is
  // opened.
  if (!MakeReadOnly("vaskfile.dat")) GTEST_SKIP() << "cannot make a file read-only here";
  const Picture picture = Draw("vaskfile.dat");
  // Restored before the assertion below, which can leave the test early.
  MakeWritable("vaskfile.dat");
  EXPECT_EQ(picture.exitCode, 0) << picture.err;
  EXPECT_EQ(picture.out, before);
  struct stat now {};
  ASSERT_EQ(stat("vaskfile.dat", &now), 0);
  // The nanoseconds are compared too, since a write within the same second would leave tv_sec
  // unchanged.
  EXPECT_EQ(now.st_mtim.tv_nsec, old.st_mtim.tv_nsec);
  EXPECT_EQ(now.st_mtim.tv_sec, old.st_mtim.tv_sec);
  EXPECT_EQ(ReadFile("vaskfile.dat"), ReadFile(AREAEDIT_EXAMPLE));
  EXPECT_EQ(OtherNames({"vaskfile.dat"}), std::vector<std::string>{});  // no backup, no lock
}

TEST_F(FirstScreen, SaysWhyItCannotDrawAndDrawsNothing) {
  // Two directories of one name side by side, so that a path by name is ambiguous and the message
  // has to offer their slots.
  EntryTable twins{};
  for (int slot : {1, 3}) {
    twins[slot].Name.Assign("Games");
    twins[slot].InUse = 1;
    twins[slot].IsDirectory = 1;
  }
  const std::vector<uint8_t> bytes = EncodeStructure(twins);
  WriteFile("twins.dat", bytes);
  // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(mkfifo("fifo.dat", 0666), 0);
  // For a file that cannot be opened, the exit code is the number in the runtime error; for a
  // directory that cannot be settled it is 1. The escape byte in a path must come out as a
  // question mark, so that the message cannot send control sequences to the terminal.
  const struct {
    const char* path;
    const char* directory;
    int exitCode;
    const char* err;
  } cases[] = {
      {"missing.dat", "", 2, "Runtime error 002 at 0003:0010.\n"},
      {"fifo.dat", "", 5, "Runtime error 005 at 0003:0010.\n"},  // at once, not waiting
      {"vaskfile.dat", "Nowhere", 1,
       "areaedit: --directory Nowhere: no such entry in vaskfile.dat\n"},
      {"vaskfile.dat", "Games/\x1b[2J", 1,
       "areaedit: --directory Games/?[2J: no such entry in vaskfile.dat\n"},
      {"twins.dat", "Games", 1, "areaedit: --directory Games: names 2 entries; use @1 or @3\n"},
  };
  for (const auto& c : cases) {
    const Picture picture = Draw(c.path, c.directory);
    EXPECT_EQ(picture.exitCode, c.exitCode) << c.path << " " << c.directory;
    // Only the beginning is compared, so more text may follow the listed line.
    EXPECT_TRUE(picture.err.starts_with(c.err)) << picture.err;
    EXPECT_EQ(picture.out, "");
  }
}

}  // namespace
}  // namespace areaedit
