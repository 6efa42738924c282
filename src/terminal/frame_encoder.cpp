#include "terminal/frame_encoder.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "terminal/cursor_moves.hpp"
#include "terminal/row_writer.hpp"
#include "terminal/shadow_writer.hpp"

namespace areaedit {

namespace {

// The text colours for the frame's tints, worked out again only when they changed.
// True when they did: every cell must then be looked at.
bool UpdateColours(const ColourRegisters& registers, ColourMode mode, TerminalShadow& shadow) {
  const TextTints tints = TintsOf(registers);
  if (shadow.ColoursKnown && shadow.ColoursMode == mode && shadow.Tints == tints) return false;
  shadow.Colours = ChooseTextColours(tints, mode);
  shadow.ColoursMode = mode;
  shadow.Tints = tints;
  shadow.ColoursKnown = true;
  return true;
}

bool IsBlankIn(const ShownCell& cell, uint32_t background) {
  return cell.Character == 0x20 && cell.Look.Foreground == kAnyColour &&
         cell.Look.Background == background;
}

// How many cells from x an erase should cover, or 0 where writing the blanks is as
// short: the blanks of x's background from x up to the last changed one among them,
// or to the end of the row where that can be erased at once.
int ErasableRun(int x, const ShownCell* wanted, const bool* changed, int lastChanged,
                const OutputStyle& style) {
  if (!style.EraseCharacters && !style.EraseLineEnd) return 0;
  const uint32_t background = wanted[x].Look.Background;
  int end = x;
  int coverEnd = x;
  while (end < kScreenWidth && IsBlankIn(wanted[end], background)) {
    if (changed[end]) coverEnd = end + 1;
    ++end;
  }
  const int count = coverEnd - x;
  constexpr int kLineEndCost = 3;  // ESC [ K
  if (end == kScreenWidth && style.EraseLineEnd && count > kLineEndCost) return kScreenWidth - x;
  if (!style.EraseCharacters) return 0;
  // An erase leaves the cursor at x: when changes follow on the row, moving past the
  // run costs about as much again as the erase.
  const int eraseCost = RelativeLength(count);  // ESC [ count X
  const int moveCost = coverEnd <= lastChanged ? 3 + NumberLength(count) : 0;
  return count > eraseCost + moveCost ? count : 0;
}

// The pen to write cell x in: its own look, but a blank whose background needs a new
// select-graphic-rendition takes the text colours of the changed cell after it too, so
// that one sequence serves both.
Pen PenFor(int x, const ShownCell* wanted, const bool* changed, const TerminalShadow& shadow) {
  const Pen& own = wanted[x].Look;
  if (own.Foreground != kAnyColour || x + 1 >= kScreenWidth || !changed[x + 1]) return own;
  if (shadow.CurrentKnown && PenFits(own, shadow.Current)) return own;
  const Pen& next = wanted[x + 1].Look;
  return next.Background == own.Background ? next : own;
}

// Marks the cells from first to last of the row that the terminal, showing shown, does
// not show as wanted; the others must be right.
void MarkChanges(const ShownCell* shown, int first, int last, RowChange& row) {
  row.firstChanged = row.lastChanged = -1;
  for (int x = first; x <= last; ++x) {
    row.changed[x] = !(shown[x] == row.wanted[x]);
    if (!row.changed[x]) continue;
    if (row.firstChanged < 0) row.firstChanged = x;
    row.lastChanged = x;
  }
}

// How many changed cells after x show just what x shows, where repeating x's glyph for
// them is shorter than writing each; 0 otherwise.
int RepeatableRun(int x, const ShownCell* wanted, const bool* changed, const OutputStyle& style) {
  if (!style.RepeatCharacter) return 0;
  int count = 0;
  while (x + 1 + count < kScreenWidth && changed[x + 1 + count] &&
         wanted[x + 1 + count] == wanted[x]) {
    ++count;
  }
  if (count == 0) return 0;
  // A repeat that leaves the cursor on the last column is taken by some terminals
  // (libvterm among them) as one that filled the row, with the next character wrapped:
  // the last of the run is then written as itself.
  if (x + 1 + count == kScreenWidth - 1) --count;
  const int writeCost = count * style.Glyphs[wanted[x].Character].Length;
  const int repeatCost = RelativeLength(count);  // ESC [ count b
  return writeCost > repeatCost ? count : 0;
}

// Whether the changed cell x of row y, after a cell just written, needs nothing but its
// glyph from the step above: the cursor stands on it, it is not a blank that an erase
// might cover, its pen is its own and fits with the character set, and no repeat of it
// can follow. Asked in fewer words than the step asks them, for the many cells of a run
// of text; where in doubt, false, and the step decides.
template <class Out>
bool OnlyGlyph(int x, int y, const ShownCell* wanted, const bool* changed,
               const FrameWriterTo<Out>& writer) {
  const ShownCell& cell = wanted[x];
  const TerminalShadow& shadow = writer.shadow;
  if (!changed[x] || cell.Character == 0x20 || cell.Look.Foreground == kAnyColour) return false;
  if (shadow.CursorX != x || shadow.CursorY != y || !shadow.CurrentKnown) return false;
  if (writer.style.Glyphs[cell.Character].LineDrawing != writer.lineDrawing) return false;
  if (!PenFits(cell.Look, shadow.Current)) return false;
  const bool mayRepeat = writer.style.RepeatCharacter && x + 1 < kScreenWidth && changed[x + 1] &&
                         wanted[x + 1] == cell;
  return !mayRepeat;
}

// A row is tried moved only where at least this many of its changed cells would come
// right: one cell seldom pays for two sequences.
constexpr int kFewestMovedCells = 2;

// Whether the changed part of the row, from its first to its last changed cell, looks
// moved one cell along: +1 right (a character typed into the middle of a line), -1 left
// (one deleted), 0 neither.
int MovedStep(const RowChange& row, const ShownCell* shown) {
  int right = 0;
  int left = 0;
  for (int x = row.firstChanged; x <= row.lastChanged; ++x) {
    if (!row.changed[x]) continue;
    if (x > row.firstChanged && row.wanted[x] == shown[x - 1]) ++right;
    if (x < row.lastChanged && row.wanted[x] == shown[x + 1]) ++left;
  }
  if (std::max(right, left) < kFewestMovedCells) return 0;
  return right >= left ? 1 : -1;
}

// The cells from first to last of row y moved one cell by step on the terminal: a
// deletion at the far end of the run and an insertion at the near end, in the order
// that keeps every cell outside the run where it is. At the row's end the insertion
// pushes off the last cell and the deletion fills it, so one sequence does.
void MoveCells(int first, int last, int step, int y, FrameWriter& writer) {
  const bool toRowEnd = last == kScreenWidth - 1;
  if (step > 0) {
    if (!toRowEnd) DeleteCharacter(last, y, writer);
    InsertCharacter(first, y, writer);
  } else {
    DeleteCharacter(first, y, writer);
    if (!toRowEnd) InsertCharacter(last, y, writer);
  }
}

// Writes row y from its first to its last changed cell moved by step on the terminal
// and the cells still wrong then written, or, where that is no shorter, only the
// changed cells written; the shorter of the two stays in the output and the shadow.
// Where they are as long, the moved way, which writes fewer cells and so, when typing,
// leaves the pen in the typed text's colours for the next character.
void WriteRowEitherWay(RowChange& row, int step, int y, FrameWriter& writer) {
  ShownCell* shown = &writer.shadow.Cells[y * kScreenWidth];
  const int first = row.firstChanged;
  const int last = row.lastChanged;
  // Only the cells from first to last change either way.
  ShownCell before[kScreenWidth];
  std::copy(shown + first, shown + last + 1, before + first);
  const WriterState start = SaveState(writer);
  const size_t from = writer.out.size();
  WriteRow(row, y, writer);
  const size_t written = writer.out.size() - from;
  const WriterState direct = SaveState(writer);
  std::copy(before + first, before + last + 1, shown + first);
  RestoreState(start, writer);
  MoveCells(first, last, step, y, writer);
  MarkChanges(shown, first, last, row);
  WriteRow(row, y, writer);
  if (writer.out.size() - from - written <= written) {
    std::string& out = writer.out;
    std::copy(out.begin() + static_cast<std::ptrdiff_t>(from + written), out.end(),
              out.begin() + static_cast<std::ptrdiff_t>(from));
    out.resize(out.size() - written);
  } else {
    writer.out.resize(from + written);
    // Written as it is, every cell of the row shows as wanted.
    std::copy(row.wanted + first, row.wanted + last + 1, shown + first);
    RestoreState(direct, writer);
  }
}

// How a row is compared: every cell written (the screen is not known), or the cells
// compared with what the terminal shows, or only those that differ from the console
// cells the row was drawn from; and whether cells that moved along the row may be moved
// by the terminal (not on a screen painted whole).
struct RowEncoding {
  bool paintAll;
  bool drawnFromKnown;
  bool mayMove;
};

void EncodeRow(const Frame& frame, int y, RowEncoding how, FrameWriter& writer) {
  Cell* drawnFrom = &writer.shadow.DrawnFrom[y * kScreenWidth];
  RowChange row;
  CompareRow(frame, y, how.paintAll, how.drawnFromKnown ? drawnFrom : nullptr, writer, row);
  std::copy_n(&frame.cells[y * kScreenWidth], kScreenWidth, drawnFrom);
  if (row.firstChanged < 0) return;
  const int step = !how.mayMove || !writer.style.InsertDeleteCharacters
                       ? 0
                       : MovedStep(row, &writer.shadow.Cells[y * kScreenWidth]);
  if (step == 0) {
    WriteRow(row, y, writer);
  } else {
    WriteRowEitherWay(row, step, y, writer);
  }
}

}  // namespace

// The row's cells as the terminal should show them, and which of them it does not yet.
// With drawnFrom, the console cells the terminal's row was last drawn from, only the
// cells that differ from those are looked at: the others show just what they showed.
void CompareRow(const Frame& frame, int y, bool repaint, const Cell* drawnFrom,
                const FrameWriter& writer, RowChange& row) {
  const ShownCell* shown = &writer.shadow.Cells[y * kScreenWidth];
  const Cell* cells = &frame.cells[y * kScreenWidth];
  if (drawnFrom == nullptr) {
    // Rows are mostly runs of one cell: each cell of a run shows as the one before.
    for (int x = 0; x < kScreenWidth; ++x) {
      row.wanted[x] = x > 0 && cells[x] == cells[x - 1]
                          ? row.wanted[x - 1]
                          : WantedCell(cells[x], writer.style, writer.shadow.Colours);
    }
    if (!repaint) return MarkChanges(shown, 0, kScreenWidth - 1, row);
    std::fill_n(row.changed, kScreenWidth, true);
    row.firstChanged = 0;
    row.lastChanged = kScreenWidth - 1;
    return;
  }
  std::copy_n(shown, kScreenWidth, row.wanted);
  row.firstChanged = row.lastChanged = -1;
  for (int x = 0; x < kScreenWidth; ++x) {
    row.changed[x] = false;
    if (cells[x] == drawnFrom[x]) continue;
    row.wanted[x] = WantedCell(cells[x], writer.style, writer.shadow.Colours);
    row.changed[x] = !(shown[x] == row.wanted[x]);
    if (!row.changed[x]) continue;
    if (row.firstChanged < 0) row.firstChanged = x;
    row.lastChanged = x;
  }
}

template <class Out>
void WriteRow(const RowChange& row, int y, FrameWriterTo<Out>& writer) {
  if (row.firstChanged < 0) return;
  WriteCells(row.wanted, row.changed, row.firstChanged, row.lastChanged, y, writer);
}

template <class Out>
void WriteCells(const ShownCell* wanted, const bool* changed, int firstChanged, int lastChanged,
                int y, FrameWriterTo<Out>& writer) {
  for (int x = firstChanged; x <= lastChanged;) {
    if (!changed[x]) {
      ++x;
      continue;
    }
    const int run = wanted[x].Character == 0x20
                        ? ErasableRun(x, wanted, changed, lastChanged, writer.style)
                        : 0;
    if (run > 0) {
      EraseCells(x, x + run, y, wanted, writer);
      x += run;
    } else {
      WriteCell(x, y, wanted[x], PenFor(x, wanted, changed, writer.shadow), writer);
      const int repeats = RepeatableRun(x, wanted, changed, writer.style);
      if (repeats > 0) RepeatCell(x + 1, repeats, y, wanted[x], writer);
      x += 1 + repeats;
      while (x <= lastChanged && OnlyGlyph(x, y, wanted, changed, writer)) {
        WriteGlyph(x, y, wanted[x], writer);
        ++x;
      }
    }
  }
}

// The text sent, and its length alone.
template void WriteRow(const RowChange&, int, FrameWriter&);
template void WriteRow(const RowChange&, int, FrameMeasure&);
template void WriteCells(const ShownCell*, const bool*, int, int, int, FrameWriter&);
template void WriteCells(const ShownCell*, const bool*, int, int, int, FrameMeasure&);

// Colours and attributes that cannot be seen are left open, so that changing them
// costs nothing.
ShownCell WantedCell(Cell cell, const OutputStyle& style, const TextColours& colours) {
  const GlyphOut& glyph = style.Glyphs[cell.Character];
  const int foreground = cell.Attribute & 0x0F;
  const int background = (cell.Attribute >> 4) & 0x07;
  if (glyph.Blank) return {0x20, {kAnyColour, colours.Background[background], kAnyFlags}};
  if (glyph.Solid) return {0x20, {kAnyColour, colours.Background[foreground], kAnyFlags}};
  // Both halves in one colour look like a blank, which is no longer and has no seam.
  if (glyph.HalfBlock && colours.Text[foreground][background] == colours.Background[background] &&
      (colours.TextFlags[foreground][background] & kBoldFlag) == 0) {
    return {0x20, {kAnyColour, colours.Background[background], kAnyFlags}};
  }
  const uint8_t blink = (cell.Attribute & 0x80) ? kBlinkFlag : 0;
  return {cell.Character,
          {colours.Text[foreground][background], colours.Background[background],
           static_cast<uint8_t>(colours.TextFlags[foreground][background] | blink)}};
}

OutputStyle MakeOutputStyle(ColourMode colours, GlyphSet glyphs,
                            const LineDrawingSet& lineDrawing) {
  OutputStyle style;
  style.Colours = colours;
  style.Glyphs = ChooseGlyphs(glyphs, lineDrawing);
  if (glyphs == GlyphSet::LineDrawing) {
    style.LineDrawingOn = lineDrawing.Enter;
    style.LineDrawingOff = lineDrawing.Leave;
  }
  return style;
}

void EncodeFrame(const Frame& frame, const OutputStyle& style, TerminalShadow& shadow,
                 std::string& out) {
  const bool tintsChanged = UpdateColours(frame.registers, style.Colours, shadow);
  const bool repaint = !shadow.CellsKnown;
  FrameWriter writer{style, shadow, out};
  if (repaint && style.ClearInBackground) {
    PaintClearedScreen(frame, writer);
  } else {
    if (repaint) ClearScreen(writer);
    const RowEncoding how{repaint, !repaint && !tintsChanged, !repaint};
    const uint32_t rows = repaint || tintsChanged ? kEveryRow : frame.changedRows;
    for (int y = 0; y < kScreenHeight; ++y) {
      if ((rows >> y) & 1) EncodeRow(frame, y, how, writer);
    }
  }
  SetLineDrawing(false, writer);
  shadow.CellsKnown = true;
  MoveTo(frame.cursorColumn - 1, frame.cursorRow - 1, writer);
}

}  // namespace areaedit
