#include "terminal/shadow_writer.hpp"

#include <algorithm>

#include "terminal/cursor_moves.hpp"

namespace areaedit {

namespace {

// Past this many cells between the cursor and the next change, writing them again is
// never shorter than moving over them.
constexpr int kLongestRewrite = 6;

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

// What an inserted blank or the cell a deletion pulls in shows depends on the terminal
// (its own background or the current one): recorded as a cell no frame has, so that it
// is always drawn again and never written through.
constexpr ShownCell kUnknownCell{0, {kAnyColour, kAnyColour, kAnyFlags}};

}  // namespace

namespace {

// Appends the parameters that turn the terminal's colours from `from` into wanted,
// after a reset to the terminal's own first when reset is set; returns the colours
// then. Bold and blink are turned off one by one (22, 25) where there is no reset.
Pen PenChange(const Pen& wanted, Pen from, bool reset, ColourMode mode, std::string& params) {
  const size_t start = params.size();
  auto separate = [&] {
    if (params.size() > start) params += ';';
  };
  if (reset) {
    params += '0';
    from = Pen{};
  }
  if (wanted.Flags != kAnyFlags) {
    const uint8_t removed = from.Flags & ~wanted.Flags;
    const uint8_t added = wanted.Flags & ~from.Flags;
    if (removed & kBoldFlag) separate(), params += "22";
    if (removed & kBlinkFlag) separate(), params += "25";
    if (added & kBoldFlag) separate(), params += '1';
    if (added & kBlinkFlag) separate(), params += '5';
    from.Flags = wanted.Flags;
  }
  if (wanted.Foreground != kAnyColour && wanted.Foreground != from.Foreground) {
    separate();
    AppendColour(params, mode, wanted.Foreground, false);
    from.Foreground = wanted.Foreground;
  }
  if (wanted.Background != from.Background) {
    separate();
    AppendColour(params, mode, wanted.Background, true);
    from.Background = wanted.Background;
  }
  return from;
}

}  // namespace

void AppendPen(const Pen& wanted, FrameWriter& writer) {
  TerminalShadow& shadow = writer.shadow;
  Pen& now = shadow.Current;
  if (shadow.CurrentKnown && PenFits(wanted, now)) return;
  const ColourMode mode = writer.style.Colours;
  std::string& out = writer.out;
  out += "\x1b[";
  // Turning bold or blink off: a reset and the colours again, or 22 and 25 where that
  // is shorter (as in 8 colours, where bold is the bright half of the colours). Both are
  // tried only then; otherwise the one way goes straight out.
  const bool flagsOff = wanted.Flags != kAnyFlags && (now.Flags & ~wanted.Flags) != 0;
  if (shadow.CurrentKnown && flagsOff) {
    std::string viaReset;
    std::string without;
    const Pen afterReset = PenChange(wanted, now, true, mode, viaReset);
    const Pen afterWithout = PenChange(wanted, now, false, mode, without);
    const bool shorter = without.size() < viaReset.size();
    out += shorter ? without : viaReset;
    now = shorter ? afterWithout : afterReset;
  } else {
    now = PenChange(wanted, now, !shadow.CurrentKnown, mode, out);
  }
  out += 'm';
  shadow.CurrentKnown = true;
}

void SetLineDrawing(bool on, FrameWriter& writer) {
  if (writer.lineDrawing == on) return;
  writer.out += on ? writer.style.LineDrawingOn : writer.style.LineDrawingOff;
  writer.lineDrawing = on;
}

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

void WriteCell(int x, int y, const ShownCell& wanted, const Pen& pen, FrameWriter& writer) {
  const GlyphOut& glyph = writer.style.Glyphs[wanted.Character];
  MoveTo(x, y, writer);
  SetLineDrawing(glyph.LineDrawing, writer);
  AppendPen(pen, writer);
  writer.out.append(glyph.Bytes, glyph.Length);
  writer.shadow.Cells[y * kScreenWidth + x] = wanted;
  writer.shadow.CursorX = x + 1;  // kCursorPastEnd after the last column
}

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

void RepeatCell(int x, int count, int y, const ShownCell& cell, FrameWriter& writer) {
  writer.out += "\x1b[";
  if (count > 1) AppendNumber(writer.out, count);
  writer.out += 'b';
  std::fill_n(&writer.shadow.Cells[y * kScreenWidth + x], count, cell);
  writer.shadow.CursorX = x + count;  // kCursorPastEnd after the last column
}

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

}  // namespace areaedit
