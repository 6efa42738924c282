#pragma once
// The tree the tests of the commands that reach across it share, on the headless
// console: / and N, T and P, U and R as the operator sees them, and F1.

#include <gtest/gtest.h>

#include <string>

#include "dialogues/dialogue_checks.hpp"
#include "screen/background.hpp"

namespace areaedit::testing {

// Main directory, in listing order: 'Games' (slot 1, holding the list 'Arcade', slot 2),
// 'Old games' (slot 4, holding 'Pinball', slot 5), 'Uploads' (slot 3) and 'Utilities'
// (slot 6, empty). The whole tree in listing order: 1, 2, 4, 5, 3, 6.
struct Board : EditorSession {
  Board() {
    Add(1, "Games", MainDirectory, true);
    Add(2, "Arcade", 1, false, 11);
    Add(3, "Uploads", MainDirectory, false, 12);
    Add(4, "Old games", MainDirectory, true);
    Add(5, "Pinball", 4, false, 7);
    Add(6, "Utilities", MainDirectory, true);
  }
  EntryIndex Highlighted() {
    Draw();
    return HasSelection(state) ? list.Indexes[state.Selection] : 0;
  }
  std::string NoticeRow() { return RowText(ScreenCells, kNoticeY, kMenuX, kMenuWidth); }
};

// The picture's own cells on the notice row, as they are before any notice.
inline ::testing::AssertionResult NoticeRowIsThePicture() {
  for (int x = kMenuX; x < kMenuX + kMenuWidth; ++x) {
    if (!(CellAt(x, kNoticeY) == BackgroundCell(x, kNoticeY))) {
      return ::testing::AssertionFailure() << "x " << x << " of row 16 is not the picture's";
    }
  }
  return ::testing::AssertionSuccess();
}

// The frame right of the menu panel's text, x 77 to 79 of the rows a message may use: a
// message line longer than the panel's 27 text cells would overwrite it, and no later
// drawing of the menu puts the frame back.
inline ::testing::AssertionResult FrameRightOfThePanelIsThePicture() {
  for (int y = kMenuY; y <= 15; ++y) {
    for (int x = kMenuX + kMenuWidth; x < 80; ++x) {
      if (!(CellAt(x, y) == BackgroundCell(x, y))) {
        return ::testing::AssertionFailure()
               << "x " << x << " of row " << y << " is not the picture's";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace areaedit::testing
