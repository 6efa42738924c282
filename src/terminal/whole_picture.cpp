// A frame painted whole on a cleared screen: row by row, or one look after another.
#include <algorithm>
#include <tuple>
#include <vector>

#include "terminal/row_writer.hpp"

namespace areaedit {

namespace {

// The background of most of the frame's blanks, or kDefaultColour where it has none.
uint32_t CommonestBlankBackground(const Frame& frame, const OutputStyle& style,
                                  const TextColours& colours) {
  // The blanks of each background, for the few backgrounds a frame has.
  constexpr int kMostBackgrounds = 16;
  uint32_t backgrounds[kMostBackgrounds];
  int counts[kMostBackgrounds] = {};
  int kinds = 0;
  for (const Cell& cell : frame.cells) {
    const ShownCell wanted = WantedCell(cell, style, colours);
    if (wanted.Character != 0x20 || wanted.Look.Foreground != kAnyColour) continue;
    int k = 0;
    while (k < kinds && backgrounds[k] != wanted.Look.Background) ++k;
    if (k == kinds) {
      if (kinds == kMostBackgrounds) continue;
      backgrounds[kinds++] = wanted.Look.Background;
    }
    ++counts[k];
  }
  const int most = static_cast<int>(std::max_element(counts, counts + kinds) - counts);
  return kinds == 0 ? kDefaultColour : backgrounds[most];
}

// The order the looks of a picture are painted in: by background, that of the
// cleared screen first, so that most changes of pen change only the text colour; in
// each background the blanks after the first text colour, whose pen serves them too;
// and last the look of the last changed cell.
std::vector<Pen> PaintingOrder(const RowChange* rows, uint32_t clearedBackground) {
  std::vector<Pen> pens;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!rows[y].changed[x]) continue;
      const Pen& look = rows[y].wanted[x].Look;
      if (std::find(pens.begin(), pens.end(), look) == pens.end()) pens.push_back(look);
    }
  }
  auto rank = [clearedBackground](const Pen& pen) {
    const bool blank = pen.Foreground == kAnyColour;
    return std::tuple(pen.Background != clearedBackground, pen.Background, blank, pen.Flags,
                      pen.Foreground);
  };
  std::stable_sort(pens.begin(), pens.end(),
                   [&](const Pen& a, const Pen& b) { return rank(a) < rank(b); });
  // A blank pen moved up behind the first text pen of its background.
  for (size_t i = 1; i < pens.size(); ++i) {
    if (pens[i].Foreground != kAnyColour) continue;
    size_t first = i;
    while (first > 0 && pens[first - 1].Background == pens[i].Background) --first;
    if (first < i && pens[first].Foreground != kAnyColour) {
      std::rotate(pens.begin() + static_cast<std::ptrdiff_t>(first + 1),
                  pens.begin() + static_cast<std::ptrdiff_t>(i),
                  pens.begin() + static_cast<std::ptrdiff_t>(i + 1));
    }
  }
  // The look of the picture's last changed cell painted last, as row by row: the pen
  // is then left as it would have been, for the frames after.
  for (int y = kScreenHeight - 1; y >= 0; --y) {
    if (rows[y].lastChanged < 0) continue;
    const Pen& last = rows[y].wanted[rows[y].lastChanged].Look;
    std::stable_partition(pens.begin(), pens.end(), [&](const Pen& pen) { return !(pen == last); });
    break;
  }
  return pens;
}

// Every look in turn: in each row, its cells the terminal does not show yet.
void PaintByLook(const RowChange* rows, FrameWriter& writer) {
  for (const Pen& look : PaintingOrder(rows, writer.shadow.Current.Background)) {
    for (int y = 0; y < kScreenHeight; ++y) {
      RowChange part;
      part.firstChanged = part.lastChanged = -1;
      const ShownCell* shown = &writer.shadow.Cells[y * kScreenWidth];
      std::copy(rows[y].wanted, rows[y].wanted + kScreenWidth, part.wanted);
      for (int x = 0; x < kScreenWidth; ++x) {
        part.changed[x] = rows[y].wanted[x].Look == look && !(shown[x] == rows[y].wanted[x]);
        if (!part.changed[x]) continue;
        if (part.firstChanged < 0) part.firstChanged = x;
        part.lastChanged = x;
      }
      if (part.firstChanged >= 0) WriteRow(part, y, writer);
    }
  }
}

}  // namespace

bool ClearScreen(const Frame& frame, FrameWriter& writer) {
  TerminalShadow& shadow = writer.shadow;
  shadow.CursorX = 0;
  shadow.CursorY = 0;
  if (!writer.style.ClearInBackground) {
    writer.out += "\x1b[0m\x1b[H\x1b[2J";
    shadow.Current = Pen{};
    shadow.CurrentKnown = true;
    return false;
  }
  const uint32_t background = CommonestBlankBackground(frame, writer.style, shadow.Colours);
  shadow.CurrentKnown = false;  // a reset first, then the background
  AppendPen({kAnyColour, background, kAnyFlags}, writer);
  writer.out += "\x1b[H\x1b[2J";
  shadow.Cells.fill({0x20, {kAnyColour, background, kAnyFlags}});
  return true;
}

void PaintClearedScreen(const Frame& frame, FrameWriter& writer) {
  TerminalShadow& shadow = writer.shadow;
  std::vector<RowChange> rows(kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    CompareRow(frame, y, false, nullptr, writer, rows[static_cast<size_t>(y)]);
  }
  const TerminalShadow cleared = shadow;
  const bool lineDrawing = writer.lineDrawing;
  const size_t start = writer.out.size();
  for (int y = 0; y < kScreenHeight; ++y) WriteRow(rows[static_cast<size_t>(y)], y, writer);
  const size_t byRows = writer.out.size() - start;
  const TerminalShadow rowByRow = shadow;
  const bool rowByRowLineDrawing = writer.lineDrawing;
  shadow = cleared;
  writer.lineDrawing = lineDrawing;
  PaintByLook(rows.data(), writer);
  std::string& out = writer.out;
  if (out.size() - start - byRows < byRows) {
    std::copy(out.begin() + static_cast<std::ptrdiff_t>(start + byRows), out.end(),
              out.begin() + static_cast<std::ptrdiff_t>(start));
    out.resize(out.size() - byRows);
  } else {
    out.resize(start + byRows);
    shadow = rowByRow;
    writer.lineDrawing = rowByRowLineDrawing;
  }
  shadow.DrawnFrom = frame.cells;
}

}  // namespace areaedit
