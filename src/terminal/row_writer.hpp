#pragma once
// Within the frame encoder: one row of a frame compared with what the terminal shows
// and its changed cells written, for the encoder's two ways of painting a screen, row
// by row and colour by colour.

#include "terminal/frame_encoder.hpp"
#include "terminal/shadow_writer.hpp"

namespace areaedit {

// One row of the frame against what the terminal shows there.
struct RowChange {
  ShownCell wanted[kScreenWidth];
  bool changed[kScreenWidth];
  int firstChanged = -1;
  int lastChanged = -1;
};

// The row's cells as the terminal should show them, and which of them it does not yet
// (all of them with repaint). With drawnFrom, the console cells the terminal's row was
// last drawn from, only the cells that differ from those are looked at.
void CompareRow(const Frame& frame, int y, bool repaint, const Cell* drawnFrom,
                const FrameWriter& writer, RowChange& row);

// Writes the changed cells of row y: erased where that is shorter, repeated where the
// terminal repeats, otherwise one by one.
void WriteRow(const RowChange& row, int y, FrameWriter& writer);
// The same for the cells of row y marked in changed up to lastChanged, wanted being the
// whole row as it should show.
void WriteCells(const ShownCell* wanted, const bool* changed, int lastChanged, int y,
                FrameWriter& writer);

// All that writing a row can change in the shadow besides the cells it writes: the
// cursor, the pen and the character set. With the cells, enough to write one way, go
// back, and write another.
struct WriterState {
  Pen current;
  bool currentKnown;
  int cursorX;
  int cursorY;
  bool lineDrawing;
};

WriterState SaveState(const FrameWriter& writer);
void RestoreState(const WriterState& state, FrameWriter& writer);

// Clears the screen for a frame painted whole. Where the terminal clears in the current
// background, in that of most of the frame's blanks, which then need not be sent: true,
// and the shadow holds the cleared screen. Otherwise every cell must be written: false.
bool ClearScreen(const Frame& frame, FrameWriter& writer);

// Paints the frame on the screen ClearScreen cleared, the shorter of two ways: row by
// row, or one colour after another (one pen change for each look, a cursor move for
// each run of it), which in 24-bit colour saves most of the colour changes.
void PaintClearedScreen(const Frame& frame, FrameWriter& writer);

}  // namespace areaedit
