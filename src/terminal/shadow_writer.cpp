#include "terminal/shadow_writer.hpp"

#include <algorithm>

#include "terminal/cursor_moves.hpp"

namespace areaedit {

namespace {

// Past this many cells between the cursor and the next change, writing them again is
// never shorter than moving over them.
constexpr int kLongestRewrite = 6;

// The parameters of one select-graphic-rendition sequence, gathered on the stack and
// appended at once: a pen change may be worked out two ways, and only one goes out.
struct Parameters {
  char bytes[64 + 2];  // room for the two spare digits AddNumber copies
  int size = 0;
  void Add(char c) { bytes[size++] = c; }
  void Add(const char* text, int length) {
    for (int i = 0; i < length; ++i) bytes[size++] = text[i];
  }
  void AddNumber(int number) {  // 0 to 255, as colours and attributes are
    const Decimal& decimal = kDecimals[static_cast<size_t>(number)];
    // All three copied, as many kept: no loop over the digits.
    bytes[size] = decimal.digits[0];
    bytes[size + 1] = decimal.digits[1];
    bytes[size + 2] = decimal.digits[2];
    size += decimal.length;
  }
};

void AppendColour(Parameters& out, ColourMode mode, uint32_t colour, bool background) {
  switch (mode) {
    case ColourMode::Direct:
      out.Add(background ? "48;2;" : "38;2;", 5);
      out.AddNumber(static_cast<int>(colour >> 16));
      out.Add(';');
      out.AddNumber(static_cast<int>((colour >> 8) & 0xFF));
      out.Add(';');
      out.AddNumber(static_cast<int>(colour & 0xFF));
      return;
    case ColourMode::Indexed256:
      out.Add(background ? "48;5;" : "38;5;", 5);
      out.AddNumber(static_cast<int>(colour));
      return;
    case ColourMode::Ansi16:
    case ColourMode::Ansi8: {
      const int n = static_cast<int>(colour);
      out.AddNumber(n < 8 ? (background ? 40 : 30) + n : (background ? 100 : 90) + n - 8);
      return;
    }
  }
}

// How many bytes writing the cells from x to toX of row y again as the terminal shows
// them takes, when all fit the current colours and character set; -1 when they do not.
template <class Out>
int RewriteLength(int x, int toX, int y, const FrameWriterTo<Out>& writer) {
  if (x < 0 || toX - x > kLongestRewrite) return -1;
  int length = 0;
  for (int i = x; i < toX; ++i) {
    const ShownCell& cell = writer.shadow.Cells[y * kScreenWidth + i];
    const GlyphOut& glyph = writer.style.Glyphs[cell.Character];
    if (glyph.LineDrawing != writer.lineDrawing || !PenFits(cell.Look, writer.shadow.Current)) {
      return -1;
    }
    length += glyph.Length;
  }
  return length;
}

template <class Out>
void AppendRewrite(int x, int toX, int y, FrameWriterTo<Out>& writer) {
  for (int i = x; i < toX; ++i) {
    const GlyphOut& glyph =
        writer.style.Glyphs[writer.shadow.Cells[y * kScreenWidth + i].Character];
    writer.out.append(glyph.Bytes, glyph.Length);
  }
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
Pen PenChange(const Pen& wanted, Pen from, bool reset, ColourMode mode, Parameters& params) {
  auto separate = [&] {
    if (params.size > 0) params.Add(';');
  };
  if (reset) {
    params.Add('0');
    from = Pen{};
  }
  if (wanted.Flags != kAnyFlags) {
    const uint8_t removed = from.Flags & ~wanted.Flags;
    const uint8_t added = wanted.Flags & ~from.Flags;
    if (removed & kBoldFlag) separate(), params.Add("22", 2);
    if (removed & kBlinkFlag) separate(), params.Add("25", 2);
    if (added & kBoldFlag) separate(), params.Add('1');
    if (added & kBlinkFlag) separate(), params.Add('5');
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

int ColourParameterLength(ColourMode mode, uint32_t colour) {
  switch (mode) {
    case ColourMode::Direct:  // 38;2;r;g;b
      return 7 + NumberLength(static_cast<int>(colour >> 16)) +
             NumberLength(static_cast<int>((colour >> 8) & 0xFF)) +
             NumberLength(static_cast<int>(colour & 0xFF));
    case ColourMode::Indexed256:  // 38;5;n
      return 5 + NumberLength(static_cast<int>(colour));
    case ColourMode::Ansi16:
    case ColourMode::Ansi8:
      break;
  }
  return colour < 8 ? 2 : 3;
}

template <class Out>
void AppendPen(const Pen& wanted, FrameWriterTo<Out>& writer) {
  TerminalShadow& shadow = writer.shadow;
  Pen& now = shadow.Current;
  if (shadow.CurrentKnown && PenFits(wanted, now)) return;
  const ColourMode mode = writer.style.Colours;
  // Turning bold or blink off: a reset and the colours again, or 22 and 25 where that
  // is shorter (as in 8 colours, where bold is the bright half of the colours). Both are
  // tried only then; otherwise the one way goes straight out.
  const bool flagsOff = wanted.Flags != kAnyFlags && (now.Flags & ~wanted.Flags) != 0;
  Parameters params;
  if (shadow.CurrentKnown && flagsOff) {
    Parameters without;
    const Pen afterReset = PenChange(wanted, now, true, mode, params);
    const Pen afterWithout = PenChange(wanted, now, false, mode, without);
    if (without.size < params.size) {
      params = without;
      now = afterWithout;
    } else {
      now = afterReset;
    }
  } else {
    now = PenChange(wanted, now, !shadow.CurrentKnown, mode, params);
  }
  writer.out += "\x1b[";
  writer.out.append(params.bytes, static_cast<size_t>(params.size));
  writer.out += 'm';
  shadow.CurrentKnown = true;
}

template <class Out>
void SetLineDrawing(bool on, FrameWriterTo<Out>& writer) {
  if (writer.lineDrawing == on) return;
  writer.out += on ? writer.style.LineDrawingOn : writer.style.LineDrawingOff;
  writer.lineDrawing = on;
}

template <class Out>
void MoveTo(int x, int y, FrameWriterTo<Out>& writer) {
  TerminalShadow& shadow = writer.shadow;
  const int fromX = shadow.CursorX;
  const int fromY = shadow.CursorY;
  if (fromX == x && fromY == y) return;
  const PlainMove plain = ShortestPlainMove(fromX, fromY, x, y);
  // Or the row reached first and cells before x on it written again: from the cursor's
  // column, or from the row's start.
  enum { kPlain, kFromColumn, kFromRowStart } way = kPlain;
  int best = plain.length;
  int vertical = 0;
  if (fromY >= 0 && fromX >= 0) {
    vertical = VerticalMoveLength(fromY, y);
    if (fromX < x && vertical < best) {
      const int rewrite = RewriteLength(fromX, x, y, writer);
      if (rewrite >= 0 && vertical + rewrite < best) way = kFromColumn, best = vertical + rewrite;
    }
    if (1 + vertical < best) {
      const int rewrite = RewriteLength(0, x, y, writer);
      if (rewrite >= 0 && 1 + vertical + rewrite < best) way = kFromRowStart;
    }
  }
  switch (way) {
    case kPlain:
      AppendPlainMove(plain, fromX, fromY, x, y, writer.out);
      break;
    case kFromColumn:
      AppendVerticalMove(fromY, y, writer.out);
      AppendRewrite(fromX, x, y, writer);
      break;
    case kFromRowStart:
      writer.out += '\r';
      AppendVerticalMove(fromY, y, writer.out);
      AppendRewrite(0, x, y, writer);
      break;
  }
  shadow.CursorX = x;
  shadow.CursorY = y;
}

template <class Out>
void EraseCells(int x, int end, int y, const ShownCell* wanted, FrameWriterTo<Out>& writer) {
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

template <class Out>
void RepeatCell(int x, int count, int y, const ShownCell& cell, FrameWriterTo<Out>& writer) {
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

// The text sent, and its length alone.
template void AppendPen(const Pen&, FrameWriter&);
template void SetLineDrawing(bool, FrameWriter&);
template void MoveTo(int, int, FrameWriter&);
template void EraseCells(int, int, int, const ShownCell*, FrameWriter&);
template void RepeatCell(int, int, int, const ShownCell&, FrameWriter&);
template void AppendPen(const Pen&, FrameMeasure&);
template void SetLineDrawing(bool, FrameMeasure&);
template void MoveTo(int, int, FrameMeasure&);
template void EraseCells(int, int, int, const ShownCell*, FrameMeasure&);
template void RepeatCell(int, int, int, const ShownCell&, FrameMeasure&);

}  // namespace areaedit
