#include "application/view.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console/console.hpp"
#include "screen/background.hpp"
#include "screen/layout.hpp"
#include "support/screen_dump.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using testing::AttributeRuns;
using testing::EditorSession;
using testing::RowText;

constexpr int kPanelX = 2;
constexpr int kPanelWidth = 45;

// x 2 to 46 of row y: the width of the list panel.
std::string PanelText(int y) {
  return RowText(ScreenCells, y, kPanelX, kPanelWidth);
}
std::string PanelAttributes(int y) {
  return AttributeRuns(ScreenCells, y, kPanelX, kPanelWidth);
}

// text followed by cleared cells to the panel's right edge.
std::string Padded(const std::string& text) {
  std::string out = text;
  int cells = 0;
  for (unsigned char c : text) cells += (c & 0xC0) != 0x80;  // UTF-8 lead bytes
  for (; cells < kPanelWidth; ++cells) out += "·";
  return out;
}

const std::string kClearedRow = Padded("");

// 'N', 7 gives "N07": names that sort as they count.
std::string Numbered(char prefix, int i) {
  return prefix + std::string(i < 10 ? "0" : "") + std::to_string(i);
}

std::string Repeat(const char* glyph, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += glyph;
  return out;
}

// Row 3 with a title of at most 40 characters over the untouched picture.
void ExpectTitle(const std::string& title) {
  const int end = 3 + static_cast<int>(title.size());  // the first cell after the title
  EXPECT_EQ(RowText(ScreenCells, 3),
            "░░░" + title + Repeat("░", 43 - end) + Repeat("▒", 34) + "▓▓ ");
  EXPECT_EQ(AttributeRuns(ScreenCells, 3), "0-2: 12; 3-" + std::to_string(end - 1) + ": 10; " +
                                               std::to_string(end) + "-78: 12; 79: 07");
}

class View : public ::testing::Test {
 protected:
  // What a turn does: list directory afresh, then draw it.
  void Show(EntryIndex directory, int16_t selection) {
    ListChildren(directory, session.table, session.list);
    DrawView(directory, session.table, session.list, selection);
  }

  // Fills the list panel's interior with something the view must clear.
  void Scribble() {
    for (int y = 5; y <= 22; ++y) {
      for (int x = kPanelX; x < kPanelX + kPanelWidth; ++x) ScreenCells[y * 80 + x] = {'Z', 0x4E};
    }
  }

  // Nothing but the title line and x 2 to 46 of rows 4 to 23 differs from before.
  void ExpectOnlyViewCellsChanged(const ScreenBuffer& before) {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool view = y == 3 || (y >= 4 && y <= 23 && x >= 2 && x <= 46);
        if (!view) {
          EXPECT_EQ(ScreenCells[y * 80 + x], before[y * 80 + x]) << x << "," << y;
        }
      }
    }
  }

  EditorSession session;
};

TEST_F(View, DirectoryAndListLinesCellByCell) {
  session.Add(12, "Games", 0, true);
  for (EntryIndex slot : {20, 21, 22}) session.Add(slot, "game", 12, false);
  session.Add(3, "Uploads", 0, false, 7);
  Scribble();
  Show(0, 1);
  EXPECT_EQ(PanelText(13), Padded("·»Games« (Dir/3 entries)"));
  EXPECT_EQ(PanelAttributes(13),
            "2: 07; 3: 5B; 4-8: 5F; 9: 5B; 10-11: 06; 12-24: 0C; 25: 06; 26-46: 07");
  EXPECT_EQ(PanelText(14), Padded("··Uploads· (list #7)"));
  EXPECT_EQ(PanelAttributes(14), "2-11: 07; 12-13: 06; 14-20: 0C; 21: 06; 22-46: 07");
  for (int y = 5; y <= 22; ++y) {
    if (y == 13 || y == 14) continue;
    EXPECT_EQ(PanelText(y), kClearedRow) << "row " << y;
    EXPECT_EQ(PanelAttributes(y), "2-46: 07") << "row " << y;
  }
  // Unselected, the directory's name is white and the markers go; selected, the list's.
  Show(0, 2);
  EXPECT_EQ(PanelText(13), Padded("··Games· (Dir/3 entries)"));
  EXPECT_EQ(PanelAttributes(13),
            "2-3: 07; 4-8: 0F; 9: 07; 10-11: 06; 12-24: 0C; 25: 06; 26-46: 07");
  EXPECT_EQ(PanelText(14), Padded("·»Uploads« (list #7)"));
  EXPECT_EQ(PanelAttributes(14),
            "2: 07; 3: 5B; 4-10: 5F; 11: 5B; 12-13: 06; 14-20: 0C; 21: 06; 22-46: 07");
}

TEST_F(View, EmptyNameKeepsItsMarkersApart) {
  session.Add(1, "", 0, false, -32768);
  Show(0, 1);
  EXPECT_EQ(PanelText(14), Padded("·»« (list #-32768)"));
  EXPECT_EQ(PanelAttributes(14), "2: 07; 3-4: 5B; 5-6: 06; 7-18: 0C; 19: 06; 20-46: 07");
}

// Lines are centred: Count 1 on row 14 ... 20 on rows 4 to 23, where they replace the
// panel's border cells; every other row of the panel is cleared, and the frame beside
// the panel stays.
TEST_F(View, LinesCentredByCount) {
  struct Case {
    int count, firstRow, lastRow;
  };
  for (const Case c :
       {Case{1, 14, 14}, Case{2, 13, 14}, Case{18, 5, 22}, Case{19, 5, 23}, Case{20, 4, 23}}) {
    SCOPED_TRACE(c.count);
    DrawBackground();  // border rows whole again
    session.table = {};
    for (int i = 1; i <= c.count; ++i) {
      session.Add(static_cast<EntryIndex>(100 - i), Numbered('N', i), 0, false,
                  static_cast<int16_t>(i));
    }
    Scribble();
    const ScreenBuffer before = ScreenCells;
    Show(0, 0);
    ExpectOnlyViewCellsChanged(before);
    for (int y = 4; y <= 23; ++y) {
      std::string expected;
      if (y >= c.firstRow && y <= c.lastRow) {
        const int position = y - c.firstRow + 1;
        expected =
            Padded("··" + Numbered('N', position) + "· (list #" + std::to_string(position) + ")");
      } else if (y == 4) {
        expected = Repeat("▀", kPanelWidth);
      } else if (y == 23) {
        expected = Repeat("▄", kPanelWidth);
      } else {
        expected = kClearedRow;
      }
      EXPECT_EQ(PanelText(y), expected) << "row " << y;
    }
    if (c.lastRow < 23) {
      EXPECT_EQ(PanelAttributes(23), "2-46: 04");
    }
    if (c.firstRow > 4) {
      EXPECT_EQ(PanelAttributes(4), "2-46: 01");
    }
  }
}

// Lines that stood on the frame rows (19 or 20 of them) leave nothing there once the
// listing shrinks: the rows stay blank, as the frame they replaced is gone.
TEST_F(View, ShrinkingFromTwentyLeavesTheFrameRowsBlank) {
  for (int i = 1; i <= 20; ++i) {
    session.Add(static_cast<EntryIndex>(i), Numbered('N', i), 0, false, static_cast<int16_t>(i));
  }
  Show(0, 1);
  ASSERT_EQ(PanelText(4), Padded("·»N01« (list #1)"));
  for (int remaining = 19; remaining >= 17; --remaining) {
    SCOPED_TRACE(remaining);
    session.Slot(static_cast<EntryIndex>(remaining + 1)).InUse = 0;
    Show(0, 1);
    EXPECT_EQ(PanelText(4), kClearedRow);
    EXPECT_EQ(PanelAttributes(4), "2-46: 07");
    if (remaining < 19) {
      EXPECT_EQ(PanelText(23), kClearedRow);
    }
  }
}

// The empty hints, an entered list's placeholder, and a list that has children.
TEST_F(View, EmptyDirectoriesAndEnteredLists) {
  // Held by a free slot, so that the MainDirectory has no children.
  session.Add(3, "Empty", 900, true);
  session.Add(4, "Uploads", 900, false, 7);
  session.Add(5, "Parent list", 900, false, 9);
  session.Add(6, "Inner", 5, false, 2);
  struct Case {
    EntryIndex directory;
    const char* title;
    std::map<int, std::pair<std::string, std::string>> rows;  // text and attribute runs
  };
  const std::pair<std::string, std::string> none = {"", "2-46: 07"};
  const std::pair<std::string, std::string> hint = {"··No directories or lists here!",
                                                    "2-3: 07; 4-32: 0C; 33-46: 07"};
  const std::pair<std::string, std::string> type = {"··Type 'M' to create something here.",
                                                    "2-3: 07; 4-37: 04; 38-46: 07"};
  const Case cases[] = {
      {0, "Viewing Main Directory...", {{5, hint}, {6, type}}},
      {3, "Viewing Empty(3)...", {{5, hint}, {6, type}}},
      {4,
       "Viewing Uploads(4)...",
       {{5, {"··Directory 7 would be displayed here.", "2-3: 07; 4-39: 0A; 40-46: 07"}}}},
      {5,
       "Viewing Parent list(5)...",
       {{14,
         {"·»Inner« (list #2)",
          "2: 07; 3: 5B; 4-8: 5F; 9: 5B; 10-11: 06; 12-18: 0C; "
          "19: 06; 20-46: 07"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Scribble();
    Show(c.directory, 1);
    ExpectTitle(c.title);
    for (int y = 5; y <= 22; ++y) {
      const auto& [text, attributes] = c.rows.count(y) ? c.rows.at(y) : none;
      EXPECT_EQ(PanelText(y), Padded(text)) << "row " << y;
      EXPECT_EQ(PanelAttributes(y), attributes) << "row " << y;
    }
  }
}

// The longest title covers x 3 to 44; the erase stops at x 42, so a shorter title after
// it leaves x 43 and 44 as the longer one wrote them.
TEST_F(View, LongestTitleThenAShorterOne) {
  session.Add(1000, "ABCDEFGHIJKLMNOPQRSTUVWXY", 0, true);
  session.Add(7, "Games", 0, true);
  Show(1000, 1);
  EXPECT_EQ(RowText(ScreenCells, 3),
            "░░░Viewing ABCDEFGHIJKLMNOPQRSTUVWXY(1000)...▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▓▓ ");
  EXPECT_EQ(AttributeRuns(ScreenCells, 3), "0-2: 12; 3-44: 10; 45-78: 12; 79: 07");
  Show(7, 1);
  EXPECT_EQ(RowText(ScreenCells, 3),
            "░░░Viewing Games(7)...░░░░░░░░░░░░░░░░░░░░░..▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▓▓ ");
  EXPECT_EQ(AttributeRuns(ScreenCells, 3),
            "0-2: 12; 3-21: 10; 22-42: 12; 43-44: 10; 45-78: 12; 79: 07");
}

// More children than the panel's 20 lines: the first 20 in name order are shown, the
// title line says how many more there are, and nothing outside the view is written.
// The notice goes when a directory with fewer children is shown.
TEST_F(View, MoreThanTwentyChildrenAreCountedOnTheTitleLine) {
  // 21 children of the MainDirectory; its first, 'E01', holds 26 of its own.
  for (int i = 1; i <= 21; ++i) {
    session.Add(static_cast<EntryIndex>(500 - i), Numbered('E', i), 0, i == 1);
  }
  for (int i = 1; i <= 26; ++i) {
    // Slot order against name order.
    session.Add(static_cast<EntryIndex>(i), Numbered('F', 27 - i), 499, false,
                static_cast<int16_t>(27 - i));
  }
  const ScreenBuffer before = ScreenCells;
  Show(0, 1);
  ExpectOnlyViewCellsChanged(before);
  EXPECT_EQ(RowText(ScreenCells, 3),
            "░░░Viewing Main Directory...░░░░░░░░░░░░░░░▒▒▒▒▒▒▒▒▒▒ 1 more entry not shown ▓▓ ");
  EXPECT_EQ(AttributeRuns(ScreenCells, 3),
            "0-2: 12; 3-27: 10; 28-52: 12; 53-76: 10; 77-78: 12; 79: 07");
  EXPECT_EQ(PanelText(4), Padded("·»E01« (Dir/26 entries)"));
  EXPECT_EQ(PanelText(23), Padded("··E20· (list #0)"));

  Show(499, 1);
  ExpectOnlyViewCellsChanged(before);
  EXPECT_EQ(RowText(ScreenCells, 3, 43, 37), "▒▒▒▒▒▒▒▒ 6 more entries not shown ▓▓ ");
  EXPECT_EQ(PanelText(4), Padded("·»F01« (list #1)"));
  EXPECT_EQ(PanelText(23), Padded("··F20· (list #20)"));

  Show(480, 1);  // 'E20', a list without children
  EXPECT_EQ(RowText(ScreenCells, 3),
            "░░░Viewing E20(480)...░░░░░░░░░░░░░░░░░░░░░" + Repeat("▒", 34) + "▓▓ ");
  EXPECT_EQ(AttributeRuns(ScreenCells, 3), "0-2: 12; 3-21: 10; 22-78: 12; 79: 07");
}

// Left back into a directory of more than 20 highlights the directory left when it is
// shown, and keeps the Selection when it is not.
TEST_F(View, LeftIntoACrowdedDirectory) {
  for (int i = 1; i <= 23; ++i) {
    session.Add(static_cast<EntryIndex>(i), Numbered('E', i), 0, true);
  }
  for (EntryIndex slot = 100; slot < 105; ++slot) session.Add(slot, "inside", 22, false);
  session.Run({testing::kPgDn, testing::kUp, testing::kRight, testing::kLeft});
  session.Draw();
  EXPECT_EQ(session.state.Selection, 19);
  EXPECT_EQ(PanelText(LineY(20, 19)), Padded("·»E19« (Dir/0 entries)"));

  // 'E22' is not among the 20 shown; only a test can stand in it.
  session.state.CurrentDirectory = 22;
  ListChildren(22, session.table, session.list);
  session.state.Selection = 4;
  session.Run({testing::kLeft});
  EXPECT_EQ(session.state.CurrentDirectory, 0);
  EXPECT_EQ(session.state.Selection, 4);
}

}  // namespace
}  // namespace areaedit
