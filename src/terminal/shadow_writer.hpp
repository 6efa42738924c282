#pragma once
// The frame encoder's pen: writes cells, colours, cursor moves, erases and character
// insertions and deletions to the terminal, and keeps the terminal's shadow in step
// with every byte, so that the encoder can always ask what the terminal shows now.
// The encoder decides what to write; nothing here looks at a frame.

#include <string>

#include "terminal/frame_encoder.hpp"

namespace areaedit {

// One frame being written: the style, the shadow it keeps up to date, the bytes so far
// and whether the line-drawing set is on.
struct FrameWriter {
  const OutputStyle& style;
  TerminalShadow& shadow;
  std::string& out;
  bool lineDrawing = false;
};

// The length of colour's parameter in a select-graphic-rendition sequence, as
// AppendPen writes it.
int ColourParameterLength(ColourMode mode, uint32_t colour);

// One select-graphic-rendition sequence that turns the terminal's current colours
// into wanted, or nothing when they already fit.
void AppendPen(const Pen& wanted, FrameWriter& writer);

void SetLineDrawing(bool on, FrameWriter& writer);

// Takes the cursor to x, y by the shortest way: a plain move, or the row reached by a
// vertical move or a carriage return and the cells before x on it written again.
void MoveTo(int x, int y, FrameWriter& writer);

// The cell written in pen, which fits its look.
void WriteCell(int x, int y, const ShownCell& wanted, const Pen& pen, FrameWriter& writer);

// Blanks from x to end - 1 of row y erased at once, the cursor staying at x.
void EraseCells(int x, int end, int y, const ShownCell* wanted, FrameWriter& writer);

// The cell just written, at x - 1 with the cursor at x, repeated count times from x on.
void RepeatCell(int x, int count, int y, const ShownCell& cell, FrameWriter& writer);

// The character at x deleted: the rest of row y moves one cell left.
void DeleteCharacter(int x, int y, FrameWriter& writer);

// A blank inserted at x: the rest of row y moves one cell right, its last cell lost.
void InsertCharacter(int x, int y, FrameWriter& writer);

}  // namespace areaedit
