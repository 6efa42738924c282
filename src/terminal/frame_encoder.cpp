#include "terminal/frame_encoder.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "terminal/cursor_moves.hpp"

namespace areaedit {

namespace {

// Past this many cells between the cursor and the next change, writing them again is
// never shorter than moving over them.
constexpr int kLongestRewrite = 6;

void AppendNumber(std::string& out, int number) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

int DigitCount(int n) {
  return n >= 10 ? 2 : 1;
}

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

void AppendColour(std::string& out, ColourMode mode, uint32_t colour, bool background) {
  switch (mode) {
    case ColourMode::Direct:
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, static_cast<int>(colour >> 16));
      out += ';';
      AppendNumber(out, static_cast<int>((colour >> 8) & 0xFF));
      out += ';';
      AppendNumber(out, static_cast<int>(colour & 0xFF));
      return;
    case ColourMode::Indexed256:
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, static_cast<int>(colour));
      return;
    case ColourMode::Ansi16:
    case ColourMode::Ansi8: {
      const int n = static_cast<int>(colour);
      AppendNumber(out, n < 8 ? (background ? 40 : 30) + n : (background ? 100 : 90) + n - 8);
      return;
    }
  }
}

// One frame being written: the style, the shadow it keeps up to date, the bytes so far
// and whether the line-drawing set is on.
struct FrameWriter {
  const OutputStyle& style;
  TerminalShadow& shadow;
  std::string& out;
  bool lineDrawing = false;
};

// One select-graphic-rendition sequence that turns the terminal's current colours
// into wanted, or nothing when they already fit.
void AppendPen(const Pen& wanted, FrameWriter& writer) {
  TerminalShadow& shadow = writer.shadow;
  std::string& out = writer.out;
  Pen& now = shadow.Current;
  if (shadow.CurrentKnown && PenFits(wanted, now)) return;
  const bool flagsCount = wanted.Flags != kAnyFlags;
  out += "\x1b[";
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  // Bold and blink can only be turned off together with everything else.
  if (!shadow.CurrentKnown || (flagsCount && (now.Flags & ~wanted.Flags) != 0)) {
    separate();
    out += '0';
    now = Pen{};
    shadow.CurrentKnown = true;
  }
  if (flagsCount) {
    const uint8_t added = wanted.Flags & ~now.Flags;
    if (added & kBoldFlag) separate(), out += '1';
    if (added & kBlinkFlag) separate(), out += '5';
    now.Flags = wanted.Flags;
  }
  if (wanted.Foreground != kAnyColour && wanted.Foreground != now.Foreground) {
    separate();
    AppendColour(out, writer.style.Colours, wanted.Foreground, false);
    now.Foreground = wanted.Foreground;
  }
  if (wanted.Background != now.Background) {
    separate();
    AppendColour(out, writer.style.Colours, wanted.Background, true);
    now.Background = wanted.Background;
  }
  out += 'm';
}

void SetLineDrawing(bool on, FrameWriter& writer) {
  if (writer.lineDrawing == on) return;
  writer.out += on ? writer.style.LineDrawingOn : writer.style.LineDrawingOff;
  writer.lineDrawing = on;
}

// The cells from x to toX of row y written again as the terminal shows them, when all
// fit the current colours and character set; false when they do not.
bool RewriteCells(int x, int toX, int y, const FrameWriter& writer, std::string& bytes) {
  if (x < 0 || toX - x > kLongestRewrite) return false;
  for (int i = x; i < toX; ++i) {
    const ShownCell& cell = writer.shadow.Cells[y * kScreenWidth + i];
    const GlyphOut& glyph = writer.style.Glyphs[cell.Character];
    if (glyph.LineDrawing != writer.lineDrawing || !PenFits(cell.Look, writer.shadow.Current)) {
      return false;
    }
    bytes.append(glyph.Bytes, glyph.Length);
  }
  return true;
}

// Takes the cursor to x, y by the shortest way: a plain move, or the row reached by a
// vertical move or a carriage return and the cells before x on it written again.
void MoveTo(int x, int y, FrameWriter& writer) {
  TerminalShadow& shadow = writer.shadow;
  const int fromX = shadow.CursorX;
  const int fromY = shadow.CursorY;
  if (fromX == x && fromY == y) return;
  std::string best;
  AppendCursorMove(fromX, fromY, x, y, best);
  if (fromY >= 0 && fromX >= 0) {
    std::string viaColumn = VerticalMove(fromY, y);
    if (fromX < x && RewriteCells(fromX, x, y, writer, viaColumn) &&
        viaColumn.size() < best.size()) {
      best = viaColumn;
    }
    std::string viaRowStart = RowStartMove(fromY, y);
    if (RewriteCells(0, x, y, writer, viaRowStart) && viaRowStart.size() < best.size()) {
      best = viaRowStart;
    }
  }
  writer.out += best;
  shadow.CursorX = x;
  shadow.CursorY = y;
}

// The cell written in pen, which fits its look.
void WriteCell(int x, int y, const ShownCell& wanted, const Pen& pen, FrameWriter& writer) {
  const GlyphOut& glyph = writer.style.Glyphs[wanted.Character];
  MoveTo(x, y, writer);
  SetLineDrawing(glyph.LineDrawing, writer);
  AppendPen(pen, writer);
  writer.out.append(glyph.Bytes, glyph.Length);
  writer.shadow.Cells[y * kScreenWidth + x] = wanted;
  writer.shadow.CursorX = x + 1;  // kCursorPastEnd after the last column
}

// Blanks from x to end - 1 of row y erased at once, the cursor staying at x.
void EraseCells(int x, int end, int y, const ShownCell* wanted, FrameWriter& writer) {
  MoveTo(x, y, writer);
  AppendPen(wanted[x].Look, writer);
  if (end == kScreenWidth && writer.style.EraseLineEnd) {
    writer.out += "\x1b[K";
  } else {
    writer.out += "\x1b[";
    if (end - x > 1) AppendNumber(writer.out, end - x);
    writer.out += 'X';
  }
  for (int i = x; i < end; ++i) writer.shadow.Cells[y * kScreenWidth + i] = wanted[i];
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
  const int eraseCost = 3 + (count > 1 ? DigitCount(count) : 0);
  const int moveCost = coverEnd <= lastChanged ? 3 + DigitCount(count) : 0;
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

// One row of the frame against what the terminal shows there.
struct RowChange {
  ShownCell wanted[kScreenWidth];
  bool changed[kScreenWidth];
  int firstChanged = -1;
  int lastChanged = -1;
};

void CompareRow(const Frame& frame, int y, bool repaint, const FrameWriter& writer,
                RowChange& row) {
  const ShownCell* shown = &writer.shadow.Cells[y * kScreenWidth];
  row.firstChanged = row.lastChanged = -1;
  for (int x = 0; x < kScreenWidth; ++x) {
    row.wanted[x] =
        WantedCell(frame.cells[y * kScreenWidth + x], writer.style, writer.shadow.Colours);
    row.changed[x] = repaint || !(shown[x] == row.wanted[x]);
    if (!row.changed[x]) continue;
    if (row.firstChanged < 0) row.firstChanged = x;
    row.lastChanged = x;
  }
}

void WriteRow(const RowChange& row, int y, FrameWriter& writer) {
  const ShownCell* wanted = row.wanted;
  for (int x = 0; x <= row.lastChanged;) {
    if (!row.changed[x]) {
      ++x;
      continue;
    }
    const int run = wanted[x].Character == 0x20
                        ? ErasableRun(x, wanted, row.changed, row.lastChanged, writer.style)
                        : 0;
    if (run > 0) {
      EraseCells(x, x + run, y, wanted, writer);
      x += run;
    } else {
      WriteCell(x, y, wanted[x], PenFor(x, wanted, row.changed, writer.shadow), writer);
      ++x;
    }
  }
}

// A row is tried moved only where at least this many of its changed cells would come
// right: a try costs a copy of the shadow, and one cell seldom pays for two sequences.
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

// What an inserted blank or the cell a deletion pulls in shows depends on the terminal
// (its own background or the current one): recorded as a cell no frame has, so that it
// is always drawn again and never written through.
constexpr ShownCell kUnknownCell{0, {kAnyColour, kAnyColour, kAnyFlags}};

// The character at x deleted: the rest of row y moves one cell left. Recorded at once,
// since the moves that follow may write cells again as the shadow has them.
void DeleteCharacter(int x, int y, FrameWriter& writer) {
  MoveTo(x, y, writer);
  writer.out += "\x1b[P";
  ShownCell* shown = &writer.shadow.Cells[y * kScreenWidth];
  std::copy(shown + x + 1, shown + kScreenWidth, shown + x);
  shown[kScreenWidth - 1] = kUnknownCell;
}

// A blank inserted at x: the rest of row y moves one cell right, its last cell lost.
void InsertCharacter(int x, int y, FrameWriter& writer) {
  MoveTo(x, y, writer);
  writer.out += "\x1b[@";
  ShownCell* shown = &writer.shadow.Cells[y * kScreenWidth];
  std::copy_backward(shown + x, shown + kScreenWidth - 1, shown + kScreenWidth);
  shown[x] = kUnknownCell;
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

void EncodeRow(const Frame& frame, int y, bool repaint, FrameWriter& writer) {
  RowChange row;
  CompareRow(frame, y, repaint, writer, row);
  const int step = repaint || !writer.style.InsertDeleteCharacters || row.firstChanged < 0
                       ? 0
                       : MovedStep(row, &writer.shadow.Cells[y * kScreenWidth]);
  if (step == 0) {
    WriteRow(row, y, writer);
    return;
  }
  // Both ways, and the shorter kept; where they are as long, the moved way, which
  // writes fewer cells and so, when typing, leaves the pen in the typed text's colours
  // for the next character.
  TerminalShadow moved = writer.shadow;
  std::string movedOut;
  FrameWriter movedWriter{writer.style, moved, movedOut, writer.lineDrawing};
  MoveCells(row.firstChanged, row.lastChanged, step, y, movedWriter);
  RowChange rest;
  CompareRow(frame, y, false, movedWriter, rest);
  WriteRow(rest, y, movedWriter);
  const size_t start = writer.out.size();
  WriteRow(row, y, writer);
  if (movedOut.size() <= writer.out.size() - start) {
    writer.out.resize(start);
    writer.out += movedOut;
    writer.shadow = moved;
    writer.lineDrawing = movedWriter.lineDrawing;
  }
}

}  // namespace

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

bool PenFits(const Pen& wanted, const Pen& current) {
  return (wanted.Foreground == kAnyColour || wanted.Foreground == current.Foreground) &&
         wanted.Background == current.Background &&
         (wanted.Flags == kAnyFlags || wanted.Flags == current.Flags);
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
  if (repaint) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    shadow.Current = Pen{};
    shadow.CurrentKnown = true;
    shadow.CursorX = 0;
    shadow.CursorY = 0;
  }
  FrameWriter writer{style, shadow, out};
  const uint32_t rows = repaint || tintsChanged ? kEveryRow : frame.changedRows;
  for (int y = 0; y < kScreenHeight; ++y) {
    if ((rows >> y) & 1) EncodeRow(frame, y, repaint, writer);
  }
  SetLineDrawing(false, writer);
  shadow.CellsKnown = true;
  MoveTo(frame.cursorColumn - 1, frame.cursorRow - 1, writer);
}

}  // namespace areaedit
