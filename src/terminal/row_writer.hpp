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
template <class Out>
void WriteRow(const RowChange& row, int y, FrameWriterTo<Out>& writer);
// The same for the cells of row y marked in changed from firstChanged to lastChanged,
// wanted being the whole row as it should show.
template <class Out>
void WriteCells(const ShownCell* wanted, const bool* changed, int firstChanged, int lastChanged,
                int y, FrameWriterTo<Out>& writer);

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

template <class Out>
WriterState SaveState(const FrameWriterTo<Out>& writer) {
  const TerminalShadow& shadow = writer.shadow;
  return {shadow.Current, shadow.CurrentKnown, shadow.CursorX, shadow.CursorY, writer.lineDrawing};
}

template <class Out>
void RestoreState(const WriterState& state, FrameWriterTo<Out>& writer) {
  TerminalShadow& shadow = writer.shadow;
  shadow.Current = state.current;
  shadow.CurrentKnown = state.currentKnown;
  shadow.CursorX = state.cursorX;
  shadow.CursorY = state.cursorY;
  writer.lineDrawing = state.lineDrawing;
}

// Clears the screen, in the terminal's own colours, for a frame painted whole where the
// terminal does not clear in the current background: every cell must then be written.
void ClearScreen(FrameWriter& writer);

// Where the terminal clears in the current background: clears the screen in that of
// most of the frame's blanks, which then need not be sent, and paints the frame on it
// the shorter of two ways: row by row, or one colour after another (one pen change for
// each look, a cursor move for each run of it), which in 24-bit colour saves most of
// the colour changes.
void PaintClearedScreen(const Frame& frame, FrameWriter& writer);

}  // namespace areaedit
