#pragma once
// The shortest plain sequence that takes a terminal's cursor from one cell to another:
// an absolute move, or relative moves, carriage return, line feed and backspaces, all
// of them VT100 controls that every terminal the editor runs on knows.

#include <string>

namespace areaedit {

// Appends number in decimal, as control sequences take their parameters: no sign for
// the positive numbers they carry, no leading zeros.
void AppendNumber(std::string& out, int number);

// Appends the move from column fromX of row fromY to column toX of row toY, 0-based.
// fromX may be the screen width, where a cursor waits to wrap after the last column,
// and fromX or fromY negative when where the cursor stands is not known. Nothing when
// the cursor is there already. A line feed is only used to go down, so it never scrolls.
void AppendCursorMove(int fromX, int fromY, int toX, int toY, std::string& out);

// Up or down from row fromY to row toY in the same column: line feeds or a relative
// move, whichever is shorter; nothing when the rows are the same.
std::string VerticalMove(int fromY, int toY);

// A carriage return and the vertical move: to column 0 of row toY.
std::string RowStartMove(int fromY, int toY);

// The absolute move to column x of row y, 0-based.
void AppendCursorPosition(int x, int y, std::string& out);

}  // namespace areaedit
