#pragma once
// The frame encoder's pen: writes cells, colours, cursor moves, erases and character
// insertions and deletions to the terminal, and keeps the terminal's shadow in step
// with every byte, so that the encoder can always ask what the terminal shows now.
// The encoder decides what to write; nothing here looks at a frame.
//
// The writer writes into Out: the text sent, or a ByteCount that keeps only its length,
// for a way of painting that is measured before it is chosen. Either way the shadow
// follows every step, so that a way measured and then written goes out just as long.

#include <string>

#include "terminal/byte_count.hpp"
#include "terminal/frame_encoder.hpp"

namespace areaedit {

// One frame being written: the style, the shadow it keeps up to date, the bytes so far
// and whether the line-drawing set is on.
template <class Out>
struct FrameWriterTo {
  const OutputStyle& style;
  TerminalShadow& shadow;
  Out& out;
  bool lineDrawing = false;
};
using FrameWriter = FrameWriterTo<std::string>;
using FrameMeasure = FrameWriterTo<ByteCount>;

// The length of colour's parameter in a select-graphic-rendition sequence, as
// AppendPen writes it.
int ColourParameterLength(ColourMode mode, uint32_t colour);

// One select-graphic-rendition sequence that turns the terminal's current colours
// into wanted, or nothing when they already fit.
template <class Out>
void AppendPen(const Pen& wanted, FrameWriterTo<Out>& writer);

template <class Out>
void SetLineDrawing(bool on, FrameWriterTo<Out>& writer);

// Takes the cursor to x, y by the shortest way: a plain move, or the row reached by a
// vertical move or a carriage return and the cells before x on it written again.
template <class Out>
void MoveTo(int x, int y, FrameWriterTo<Out>& writer);

// The glyph of cell x written where the cursor stands, on x, in the current pen and
// character set, which fit it.
template <class Out>
inline void WriteGlyph(int x, int y, const ShownCell& wanted, FrameWriterTo<Out>& writer) {
  const GlyphOut& glyph = writer.style.Glyphs[wanted.Character];
  if (glyph.Length == 1) {
    writer.out.push_back(glyph.Bytes[0]);
  } else {
    writer.out.append(glyph.Bytes, glyph.Length);
  }
  writer.shadow.Cells[y * kScreenWidth + x] = wanted;
  writer.shadow.CursorX = x + 1;  // kCursorPastEnd after the last column
}

// The cell written in pen, which fits its look. Inline: it is the writer's step for
// nearly every cell, and mostly only its glyph goes out.
template <class Out>
inline void WriteCell(int x, int y, const ShownCell& wanted, const Pen& pen,
                      FrameWriterTo<Out>& writer) {
  const GlyphOut& glyph = writer.style.Glyphs[wanted.Character];
  TerminalShadow& shadow = writer.shadow;
  // Within a run of changed cells the cursor, the character set and the pen are
  // mostly right already: only the glyph goes out.
  if (shadow.CursorX != x || shadow.CursorY != y) MoveTo(x, y, writer);
  if (writer.lineDrawing != glyph.LineDrawing) SetLineDrawing(glyph.LineDrawing, writer);
  if (!shadow.CurrentKnown || !PenFits(pen, shadow.Current)) AppendPen(pen, writer);
  WriteGlyph(x, y, wanted, writer);
}

// Blanks from x to end - 1 of row y erased at once, the cursor staying at x.
template <class Out>
void EraseCells(int x, int end, int y, const ShownCell* wanted, FrameWriterTo<Out>& writer);

// The cell just written, at x - 1 with the cursor at x, repeated count times from x on.
template <class Out>
void RepeatCell(int x, int count, int y, const ShownCell& cell, FrameWriterTo<Out>& writer);

// The character at x deleted: the rest of row y moves one cell left.
void DeleteCharacter(int x, int y, FrameWriter& writer);

// A blank inserted at x: the rest of row y moves one cell right, its last cell lost.
void InsertCharacter(int x, int y, FrameWriter& writer);

}  // namespace areaedit
