// A frame painted whole on a cleared screen: row by row, or one look after another.
#include <algorithm>
#include <array>
#include <memory>
#include <tuple>
#include <vector>

#include "terminal/row_writer.hpp"

namespace areaedit {

namespace {

// The background of most of the picture's blanks, or kDefaultColour where it has none.
uint32_t CommonestBlankBackground(const RowChange* rows) {
  // The blanks of each background, for the few backgrounds a frame has: at most the 16
  // that the text colours give.
  constexpr int kMostBackgrounds = 16;
  uint32_t backgrounds[kMostBackgrounds];
  int counts[kMostBackgrounds] = {};
  int kinds = 0;
  int last = 0;  // the kind of the last blank counted: mostly the next one's too
  for (int y = 0; y < kScreenHeight; ++y) {
    for (const ShownCell& cell : rows[y].wanted) {
      if (cell.Character != 0x20 || cell.Look.Foreground != kAnyColour) continue;
      const uint32_t background = cell.Look.Background;
      if (kinds == 0 || backgrounds[last] != background) {
        last = 0;
        while (last < kinds && backgrounds[last] != background) ++last;
        if (last == kinds) {
          if (kinds == kMostBackgrounds) continue;
          backgrounds[kinds++] = background;
        }
      }
      ++counts[last];
    }
  }
  const int most = static_cast<int>(std::max_element(counts, counts + kinds) - counts);
  return kinds == 0 ? kDefaultColour : backgrounds[most];
}

// The distinct looks of the picture's changed cells, in the order first met, with the
// index of each changed cell's look (kNoLook for the others) and the rows each look is in.
constexpr uint16_t kNoLook = 0xFFFF;

struct PictureLooks {
  std::vector<Pen> pens;
  std::vector<uint32_t> rowsOf;
  // For each look and row, the first and last column of the look's changed cells.
  std::vector<std::array<uint8_t, 2 * kScreenHeight>> spans;
  uint16_t lookOf[kCellCount];
};

// Marks in each row the cells that the screen cleared to cleared does not show as
// wanted, and finds their looks.
void FindLooks(const ShownCell& cleared, RowChange* rows, PictureLooks& looks) {
  for (int y = 0; y < kScreenHeight; ++y) {
    RowChange& row = rows[y];
    row.firstChanged = row.lastChanged = -1;
    for (int x = 0; x < kScreenWidth; ++x) {
      uint16_t& index = looks.lookOf[y * kScreenWidth + x];
      index = kNoLook;
      row.changed[x] = !(row.wanted[x] == cleared);
      if (!row.changed[x]) continue;
      if (row.firstChanged < 0) row.firstChanged = x;
      row.lastChanged = x;
      const Pen& look = row.wanted[x].Look;
      // Neighbours mostly share a look: try the last one found first.
      const uint16_t left = x > 0 ? looks.lookOf[y * kScreenWidth + x - 1] : kNoLook;
      if (left != kNoLook && looks.pens[left] == look) {
        index = left;
      } else {
        const auto found = std::find(looks.pens.begin(), looks.pens.end(), look);
        index = static_cast<uint16_t>(found - looks.pens.begin());
        if (found == looks.pens.end()) {
          looks.pens.push_back(look);
          looks.rowsOf.push_back(0);
          looks.spans.emplace_back();
        }
      }
      uint8_t* span = &looks.spans[index][2 * y];
      if (((looks.rowsOf[index] >> y) & 1) == 0) span[0] = static_cast<uint8_t>(x);
      span[1] = static_cast<uint8_t>(x);
      looks.rowsOf[index] |= 1U << y;
    }
  }
}

// The order the looks of a picture are painted in, as indices into pens: by
// background, that of the cleared screen first, so that most changes of pen change only
// the text colour; in each background the blanks after the first text colour, whose pen
// serves them too; and last the look of the last changed cell.
std::vector<uint16_t> PaintingOrder(const RowChange* rows, const std::vector<Pen>& pens,
                                    uint32_t clearedBackground) {
  std::vector<uint16_t> order(pens.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint16_t>(i);
  auto rank = [clearedBackground](const Pen& pen) {
    const bool blank = pen.Foreground == kAnyColour;
    return std::tuple(pen.Background != clearedBackground, pen.Background, blank, pen.Flags,
                      pen.Foreground);
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](uint16_t a, uint16_t b) { return rank(pens[a]) < rank(pens[b]); });
  // A blank pen moved up behind the first text pen of its background.
  for (size_t i = 1; i < order.size(); ++i) {
    const Pen& pen = pens[order[i]];
    if (pen.Foreground != kAnyColour) continue;
    size_t first = i;
    while (first > 0 && pens[order[first - 1]].Background == pen.Background) --first;
    if (first < i && pens[order[first]].Foreground != kAnyColour) {
      std::rotate(order.begin() + static_cast<std::ptrdiff_t>(first + 1),
                  order.begin() + static_cast<std::ptrdiff_t>(i),
                  order.begin() + static_cast<std::ptrdiff_t>(i + 1));
    }
  }
  // The look of the picture's last changed cell painted last, as row by row: the pen
  // is then left as it would have been, for the frames after.
  for (int y = kScreenHeight - 1; y >= 0; --y) {
    if (rows[y].lastChanged < 0) continue;
    const Pen& last = rows[y].wanted[rows[y].lastChanged].Look;
    std::stable_partition(order.begin(), order.end(),
                          [&](uint16_t look) { return !(pens[look] == last); });
    break;
  }
  return order;
}

// Every look in turn: in each row that has it, its cells the terminal does not show yet.
void PaintByLook(const RowChange* rows, const PictureLooks& looks, FrameWriter& writer) {
  for (const uint16_t look : PaintingOrder(rows, looks.pens, writer.shadow.Current.Background)) {
    for (int y = 0; y < kScreenHeight; ++y) {
      if (((looks.rowsOf[look] >> y) & 1) == 0) continue;
      const ShownCell* shown = &writer.shadow.Cells[y * kScreenWidth];
      const uint16_t* lookOf = &looks.lookOf[y * kScreenWidth];
      const uint8_t* span = &looks.spans[look][2 * y];
      bool changed[kScreenWidth] = {};
      int firstChanged = -1;
      int lastChanged = -1;
      for (int x = span[0]; x <= span[1]; ++x) {
        changed[x] = lookOf[x] == look && !(shown[x] == rows[y].wanted[x]);
        if (!changed[x]) continue;
        if (firstChanged < 0) firstChanged = x;
        lastChanged = x;
      }
      if (lastChanged >= 0)
        WriteCells(rows[y].wanted, changed, firstChanged, lastChanged, y, writer);
    }
  }
}

// Whether the row-by-row way, from the writer's state start on the screen cleared to
// cleared, comes out no longer than limit bytes. Measured row by row, each row cleared
// for it and then put back as it was (each step of the writer touches only the row it
// writes in), and only as far as it could still come out no longer: the screen and the
// writer are left as they were.
bool RowsNoLonger(const RowChange* rows, const ShownCell& cleared, const WriterState& start,
                  size_t limit, FrameWriter& writer) {
  const WriterState before = SaveState(writer);
  RestoreState(start, writer);
  ByteCount bytes;
  FrameMeasure measure{writer.style, writer.shadow, bytes, writer.lineDrawing};
  ShownCell kept[kScreenWidth];
  for (int y = 0; y < kScreenHeight && bytes.size() <= limit; ++y) {
    ShownCell* row = &writer.shadow.Cells[y * kScreenWidth];
    std::copy_n(row, kScreenWidth, kept);
    std::fill_n(row, kScreenWidth, cleared);
    WriteRow(rows[y], y, measure);
    std::copy_n(kept, kScreenWidth, row);
  }
  RestoreState(before, writer);
  return bytes.size() <= limit;
}

}  // namespace

void ClearScreen(FrameWriter& writer) {
  TerminalShadow& shadow = writer.shadow;
  writer.out += "\x1b[0m\x1b[H\x1b[2J";
  shadow.CursorX = 0;
  shadow.CursorY = 0;
  shadow.Current = Pen{};
  shadow.CurrentKnown = true;
}

void PaintClearedScreen(const Frame& frame, FrameWriter& writer) {
  TerminalShadow& shadow = writer.shadow;
  std::vector<RowChange> rows(kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    CompareRow(frame, y, true, nullptr, writer, rows[static_cast<size_t>(y)]);
  }
  const uint32_t background = CommonestBlankBackground(rows.data());
  shadow.CursorX = 0;
  shadow.CursorY = 0;
  shadow.CurrentKnown = false;  // a reset first, then the background
  AppendPen({kAnyColour, background, kAnyFlags}, writer);
  writer.out += "\x1b[H\x1b[2J";
  shadow.Cells.fill({0x20, {kAnyColour, background, kAnyFlags}});
  // Large for the stack of a small thread; one picture at a time is painted.
  const auto looks = std::make_unique<PictureLooks>();
  FindLooks(shadow.Cells[0], rows.data(), *looks);
  // The look-by-look way written, then the row-by-row way measured; where that comes
  // out no longer, the looks are taken back and the rows written instead. The screen
  // is cleared to one blank: only that and the writer's state need keeping to go back.
  const ShownCell cleared = shadow.Cells[0];
  const WriterState start = SaveState(writer);
  const size_t from = writer.out.size();
  PaintByLook(rows.data(), *looks, writer);
  if (RowsNoLonger(rows.data(), cleared, start, writer.out.size() - from, writer)) {
    writer.out.resize(from);
    shadow.Cells.fill(cleared);
    RestoreState(start, writer);
    for (int y = 0; y < kScreenHeight; ++y) WriteRow(rows[static_cast<size_t>(y)], y, writer);
  }
  shadow.DrawnFrom = frame.cells;
}

}  // namespace areaedit
