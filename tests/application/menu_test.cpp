/*
 * Checks which command lines the menu box offers for a given listing, in text and in colour. The
 * first test calls DrawMenu directly over a spoiled screen, and the others reach the same states
 * through a session's turns. ExpectMenu serves them all and looks at the ten rows one by one, so a
 * line that should be absent fails just as a missing one does.
 */
#include "application/menu.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console/console.hpp"
#include "support/screen_dump.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using testing::AttributeRuns;
using testing::EditorSession;
using testing::RowText;

constexpr int kBoxX = 49;
constexpr int kBoxWidth = 28;

const char* const kUpDown = " <Up/Down> Change Selection";
const char* const kLeft = " <Left> Back one directory";
const char* const kMake = " <M>ake Directory/List";
const char* const kDelete = " <D>elete Selection";
const char* const kExit = " <X> Exit";
const char* const kEnter = " <Enter/Right> View dir";
const char* const kEditDir = " <E>dit Dir name ";
const char* const kEditList = " <E>dit List name";
const char* const kChange = " <C>hange List Number";

using MenuLines = std::map<int, std::string>;  // row to text

// Rows 6 to 15 of the box hold exactly lines, in colour 9, and cleared cells elsewhere.
void ExpectMenu(const MenuLines& lines) {
  for (int y = 6; y <= 15; ++y) {
    const std::string text = lines.count(y) ? lines.at(y) : "";
    std::string expected = text;
    for (size_t i = text.size(); i < kBoxWidth; ++i) expected += "·";
    EXPECT_EQ(RowText(ScreenCells, y, kBoxX, kBoxWidth), expected) << "row " << y;
    const int end = kBoxX + static_cast<int>(text.size());
    std::string attributes = "49-76: 07";
    if (!text.empty()) {
      // AttributeRuns writes a run of one cell as a single number. kUpDown has 27 characters, so
      // end is 49 + 27 = 76 and only cell 76 is left over.
      const std::string rest = end == 76 ? "76" : std::to_string(end) + "-76";
      attributes = "49-" + std::to_string(end - 1) + ": 09; " + rest + ": 07";
    }
    EXPECT_EQ(AttributeRuns(ScreenCells, y, kBoxX, kBoxWidth), attributes) << "row " << y;
  }
}

// Whatever a command left in the box goes; rows 16 and 17 and the cells beside the box
// are not the menu's.
TEST(DrawMenu, EachStateOfTheListing) {
  struct Case {
    const char* name;
    int16_t count;
    EntryIndex directory;
    SelectedKind selected;
    MenuLines lines;
  };
  // Rows 8, 11 and 13 need a Count above 0, and row 9 a directory other than 0. Row 14 follows the
  // selected kind and row 15 needs a list. With Count 0 the kind is ignored, as the second case
  // shows.
  const Case cases[] = {
      {"empty MainDirectory", 0, 0, SelectedKind::None, {{10, kMake}, {12, kExit}}},
      {"empty MainDirectory, kind given",
       0,
       0,
       SelectedKind::Directory,
       {{10, kMake}, {12, kExit}}},
      {"empty directory", 0, 4, SelectedKind::List, {{9, kLeft}, {10, kMake}, {12, kExit}}},
      {"directory selected at the top",
       3,
       0,
       SelectedKind::Directory,
       {{8, kUpDown}, {10, kMake}, {11, kDelete}, {12, kExit}, {13, kEnter}, {14, kEditDir}}},
      {"list selected below the top",
       1,
       4,
       SelectedKind::List,
       {{8, kUpDown},
        {9, kLeft},
        {10, kMake},
        {11, kDelete},
        {12, kExit},
        {13, kEnter},
        {14, kEditList},
        {15, kChange}}},
      {"entries but no line highlighted",
       2,
       0,
       SelectedKind::None,
       {{8, kUpDown}, {10, kMake}, {11, kDelete}, {12, kExit}, {13, kEnter}}},
  };
  EditorSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int y = 5; y <= 18; ++y) {
      // The filled area reaches one cell beyond the box on the left and right, and also covers
      // rows 5 and 16 to 18. Refilling for each case keeps lines of the case before from passing
      // as newly drawn.
      for (int x = 48; x <= 77; ++x) ScreenCells[y * kScreenWidth + x] = {'Z', 0x4E};
    }
    const ScreenBuffer before = ScreenCells;
    DrawMenu(c.count, c.directory, c.selected);
    ExpectMenu(c.lines);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool box = y >= 6 && y <= 15 && x >= kBoxX && x < kBoxX + kBoxWidth;
        if (!box) {
          EXPECT_EQ(ScreenCells[y * 80 + x], before[y * 80 + x]) << x << "," << y;
        }
      }
    }
  }
}

// Up in an empty directory leaves Selection 0; the first entry made then is listed
// without a highlight, and E and C would only beep.
TEST(DrawMenu, FirstEntryWithoutHighlightOffersNoEditLines) {
  EditorSession session;
  session.Run({testing::kUp});
  session.Add(1, "Uploads", 0, false, 7);
  session.Draw();
  ExpectMenu({{8, kUpDown}, {10, kMake}, {11, kDelete}, {12, kExit}, {13, kEnter}});
}

// A list entered with Enter holds nothing: the turn offers Left, M and X.
TEST(DrawMenu, InsideAnEnteredList) {
  EditorSession session;
  session.Add(1, "Uploads", 0, false, 7);
  session.Draw();
  ExpectMenu({{8, kUpDown},
              {10, kMake},
              {11, kDelete},
              {12, kExit},
              {13, kEnter},
              {14, kEditList},
              {15, kChange}});
  // Enter makes slot 1 the current directory. Count falls to 0 and the directory is no longer 0,
  // so row 9 appears and the rows that need an entry go.
  session.Run({testing::kEnter});
  session.Draw();
  ExpectMenu({{9, kLeft}, {10, kMake}, {12, kExit}});
}

}  // namespace
}  // namespace areaedit
