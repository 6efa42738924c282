#include "application/view.hpp"

#include <string_view>

#include "base/cp437.hpp"
#include "base/number_text.hpp"
#include "console/console.hpp"
#include "screen/background.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

constexpr int16_t kTitleY = 3;
constexpr int16_t kPanelX = 2;
constexpr int16_t kPanelWidth = 45;
constexpr int16_t kPanelTop = 5;
constexpr int16_t kTextX = 4;

Text Repeat(uint8_t c, int count) {
  Text text;
  for (int i = 0; i < count; ++i) text.Append(static_cast<char>(c));
  return text;
}

std::string_view OneCharacter(const uint8_t& c) {
  return {reinterpret_cast<const char*>(&c), 1};
}

// x 3 to 11 are always covered by the title, so only x 12 to 42 go back to the shade.
// From x 43 on nothing is erased: a longer title's end stays until a title covers it.
void DrawTitle(EntryIndex directory, const EntryTable& table) {
  PutText(0x12, 12, kTitleY, Repeat(kLightShade, 31).View());
  Text title;
  if (directory == MainDirectory) {
    title.Assign("Viewing Main Directory...");
  } else {
    title.Assign("Viewing ");
    title.Append(table[directory].Name);
    title.Append('(');
    title.Append(NumberText(directory));
    title.Append(")...");
  }
  PutText(0x10, 3, kTitleY, title.View());
}

// A directory can hold more children than the panel has lines (a loaded file can give
// it any number); the first 20 in name order are shown and this notice on the title line
// says how many more there are. It stands right of x 44, where the longest title ends,
// and its stretch goes back to the shade on every call, so it leaves with the directory.
void DrawHiddenNotice(EntryIndex directory, const ChildList& list, const ChildCounts& counts) {
  constexpr int16_t kFirstX = 45;
  constexpr int16_t kEndX = 77;  // x 77 and 78 are the frame's corner
  PutText(0x12, kFirstX, kTitleY, Repeat(kMediumShade, kEndX - kFirstX).View());
  if (list.Count < kChildListSize) return;
  const int hidden = counts.Of[directory] - list.Count;
  if (hidden <= 0) return;
  Text notice;
  notice.Append(' ');
  notice.Append(NumberText(static_cast<int16_t>(hidden)));
  notice.Append(hidden == 1 ? " more entry not shown " : " more entries not shown ");
  PutText(0x10, static_cast<int16_t>(kEndX - notice.Length()), kTitleY, notice.View());
}

// Rows 4 and 23 are the panel's frame, which only 19 or 20 lines reach; once a line has
// stood there the frame is gone for the run. When a shorter listing no longer reaches
// such a row, what the line left is cleared too, or a deleted entry would still show,
// highlighted even, on the frame. A frame no line has touched stays as drawn.
void ClearUsedFrameRow(int16_t row) {
  for (int x = kPanelX; x < kPanelX + kPanelWidth; ++x) {
    if (ScreenCells[row * kScreenWidth + x] != BackgroundCell(x, row)) {
      ClearBox(kPanelX, row, kPanelWidth, 1);
      return;
    }
  }
}

// The rows above the first line and below the last; each line clears its own row.
void ClearAroundLines(int16_t count) {
  const int16_t half = count / 2;
  ClearBox(kPanelX, kPanelTop, kPanelWidth, static_cast<int16_t>(10 - half));
  const int16_t lastRow = static_cast<int16_t>(13 - half + count);
  ClearBox(kPanelX, lastRow, kPanelWidth, static_cast<int16_t>(23 - lastRow));
  if (count < 20) ClearUsedFrameRow(4);
  if (count < 19) ClearUsedFrameRow(23);
}

void DrawEmptyHint(EntryIndex directory, const EntryTable& table) {
  if (directory == MainDirectory || table[directory].IsDirectory != 0) {
    PutText(0x0C, kTextX, 5, "No directories or lists here!");
    PutText(0x04, kTextX, 6, "Type 'M' to create something here.");
    return;
  }
  Text placeholder;
  placeholder.Assign("Directory ");
  placeholder.Append(NumberText(table[directory].ListNumber));
  placeholder.Append(" would be displayed here.");
  PutText(0x0A, kTextX, 5, placeholder.View());
}

// " (Dir/3 entries)" or " (list #7)" from x; a directory counts all its children, not
// only the 20 a listing would show.
void DrawSize(const EntryTable& table, EntryIndex index, bool isDirectory,
              const ChildCounts& counts, int16_t x, int16_t row) {
  const Text size = SizeText(index, table, isDirectory, counts);
  PutText(0x06, x, row, " (");
  PutText(0x0C, static_cast<int16_t>(x + 2), row, size.View());
  PutText(0x06, static_cast<int16_t>(x + 2 + size.Length()), row, ")");
}

void DrawLine(const EntryTable& table, const ChildList& list, const ChildCounts& counts,
              int position, bool selected) {
  const int16_t row = LineY(list.Count, static_cast<int16_t>(position));
  ClearBox(kPanelX, row, kPanelWidth, 1);
  const Entry& copy = list.Copies[position];
  const std::string_view name = copy.Name.View();
  const auto afterName = static_cast<int16_t>(kTextX + name.size());
  if (selected) {
    PutText(0x5B, 3, row, OneCharacter(Display.SelectMarkLeft));
    PutText(0x5F, kTextX, row, name);
    PutText(0x5B, afterName, row, OneCharacter(Display.SelectMarkRight));
  } else {
    PutText(copy.IsDirectory != 0 ? 0x0F : 0x07, kTextX, row, name);
  }
  DrawSize(table, list.Indexes[position], copy.IsDirectory != 0, counts,
           static_cast<int16_t>(afterName + 1), row);
}

}  // namespace

void DrawView(EntryIndex directory, const EntryTable& table, const ChildList& list,
              int16_t selection) {
  // Every line's size text and the notice count children: one pass counts them all.
  ChildCounts counts;
  CountChildren(table, counts);
  DrawView(directory, table, list, selection, counts);
}

void DrawView(EntryIndex directory, const EntryTable& table, const ChildList& list,
              int16_t selection, const ChildCounts& counts) {
  DrawTitle(directory, table);
  DrawHiddenNotice(directory, list, counts);
  ClearAroundLines(list.Count);
  if (list.Count == 0) DrawEmptyHint(directory, table);
  for (int position = 1; position <= list.Count; ++position) {
    DrawLine(table, list, counts, position, position == selection);
  }
}

}  // namespace areaedit
