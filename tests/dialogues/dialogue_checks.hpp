#pragma once
// Checks shared by the tests of the dialogues and the commands: cells they write, the
// cursor, and the table before and after a command.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.hpp"
#include "model/entry_table.hpp"
#include "screen/layout.hpp"
#include "support/screen_dump.hpp"
#include "support/session.hpp"

namespace areaedit::testing {

inline const Cell& CellAt(int x, int y) {
  return ScreenCells[y * kScreenWidth + x];
}

// text in attribute, from the top left cell.
inline ScreenBuffer WantedCells(std::string_view text, uint8_t attribute) {
  ScreenBuffer cells{};
  for (size_t i = 0; i < text.size() && i < cells.size(); ++i) {
    cells[i] = {static_cast<uint8_t>(text[i]), attribute};
  }
  return cells;
}

// The cells from x, y on hold the bytes of text (code page 437), all in attribute.
inline ::testing::AssertionResult HasText(int x, int y, std::string_view text, uint8_t attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Cell& cell = CellAt(x + static_cast<int>(i), y);
    if (cell.Character != static_cast<uint8_t>(text[i]) || cell.Attribute != attribute) {
      const int width = static_cast<int>(text.size());
      const Region region{x, y, width, 1};
      return ::testing::AssertionFailure()
             << "at x " << x + i << ", y " << y << ": row reads '"
             << RowText(ScreenCells, y, x, width) << "' in\n"
             << DumpAttributes(ScreenCells, region) << "wanted '" << text << "' in "
             << DumpAttributes(WantedCells(text, attribute), {0, 0, width, 1});
    }
  }
  return ::testing::AssertionSuccess();
}

// The first ten rows of the menu panel as ClearBox leaves them.
inline ::testing::AssertionResult MenuBoxCleared() {
  for (int y = kMenuY; y < kMenuY + kMenuClearHeight; ++y) {
    for (int x = kMenuX; x < kMenuX + kMenuWidth; ++x) {
      if (!(CellAt(x, y) == Cell{0, 0x07})) {
        return ::testing::AssertionFailure()
               << "cell x " << x << ", y " << y << " is not cleared:\n"
               << DumpText(ScreenCells, {kMenuX, kMenuY, kMenuWidth, kMenuClearHeight});
      }
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult CursorAt(int column, int row) {
  if (CursorColumn() == column && CursorRow() == row) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "cursor at column " << CursorColumn() << ", row " << CursorRow();
}

inline bool SameEntry(const Entry& a, const Entry& b) {
  return a.Name == b.Name && a.Parent == b.Parent && a.ListNumber == b.ListNumber &&
         a.InUse == b.InUse && a.IsDirectory == b.IsDirectory;
}

inline ::testing::AssertionResult SameTable(const EntryTable& before, const EntryTable& after) {
  for (int i = 1; i <= kSlotCount; ++i) {
    if (!SameEntry(before[i], after[i])) {
      return ::testing::AssertionFailure()
             << "slot " << i << " changed: '" << after[i].Name.View() << "' parent "
             << after[i].Parent << " in use " << int{after[i].InUse};
    }
  }
  return ::testing::AssertionSuccess();
}

// keys followed by more.
inline std::vector<Key> Then(std::vector<Key> keys, const std::vector<Key>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// Runs the keys as turns of the selection loop.
inline void RunKeys(EditorSession& session, const std::vector<Key>& keys) {
  session.terminal.Type(keys);
  session.Run({});
}

// Runs the keys; the command must then be waiting for one more, so that the screen can
// be looked at as the operator sees it at that prompt.
inline void RunUntilWaiting(EditorSession& session, const std::vector<Key>& keys) {
  EXPECT_THROW(RunKeys(session, keys), KeyScriptExhausted);
}

}  // namespace areaedit::testing
