#pragma once
// The shortest plain sequence that takes a terminal's cursor from one cell to another:
// an absolute move, or relative moves, carriage return, line feed and backspaces, all
// of them VT100 controls that every terminal the editor runs on knows.
//
// Moves are chosen by their length, worked out from the numbers alone, and only the
// chosen one is written: the encoder asks for a move before nearly every run of changed
// cells, and most candidates lose.

#include <array>
#include <cstddef>
#include <string>

namespace areaedit {

// How many decimal digits number has (0 to 999,999,999).
inline int NumberLength(int number) {
  if (number < 10) return 1;
  if (number < 100) return 2;
  int length = 3;
  for (number /= 1000; number > 0; number /= 10) ++length;
  return length;
}

// The decimal digits of the numbers below 256, which every colour, count and cell
// position fits: looked up rather than worked out, as the encoder writes hundreds of
// them for a changed screen.
struct Decimal {
  char digits[3];
  int length;
};
inline constexpr auto kDecimals = [] {
  std::array<Decimal, 256> decimals{};
  for (int n = 0; n < 256; ++n) {
    Decimal& d = decimals[static_cast<size_t>(n)];
    if (n >= 100) d.digits[d.length++] = static_cast<char>('0' + n / 100);
    if (n >= 10) d.digits[d.length++] = static_cast<char>('0' + n / 10 % 10);
    d.digits[d.length++] = static_cast<char>('0' + n % 10);
  }
  return decimals;
}();

// The functions that append take the output as Out: the text sent (std::string), or a
// ByteCount where only the length of a way of painting is wanted.

// Appends number in decimal, as control sequences take their parameters: no sign for
// the positive numbers they carry, no leading zeros.
template <class Out>
void AppendNumber(Out& out, int number);

// The lengths of the moves, inline: the writer weighs several before nearly every run of
// changed cells.

// Past this many, a relative move is shorter than that many line feeds or backspaces.
inline constexpr int kMostSingleSteps = 3;
// A cursor at this column waits to wrap after the last one.
inline constexpr int kPastLastColumn = 80;

// The length of CSI n and a final letter, with n left out where it is 1: a relative move,
// an erase of n characters, a repeat.
inline int RelativeLength(int count) {
  return 3 + (count > 1 ? NumberLength(count) : 0);
}

// The absolute move to column x of row y, 0-based: its length in bytes.
inline int CursorPositionLength(int x, int y) {
  return 3 + NumberLength(y + 1) + (x > 0 ? 1 + NumberLength(x + 1) : 0);
}

// Up or down from row fromY to row toY in the same column: line feeds or a relative
// move, whichever is shorter; nothing when the rows are the same.
inline int VerticalMoveLength(int fromY, int toY) {
  if (toY > fromY)
    return toY - fromY <= kMostSingleSteps ? toY - fromY : RelativeLength(toY - fromY);
  if (toY < fromY) return RelativeLength(fromY - toY);
  return 0;
}

// Along the row, from column from to column to.
inline int HorizontalMoveLength(int from, int to) {
  if (to > from) return RelativeLength(to - from);
  if (to < from) return from - to <= kMostSingleSteps ? from - to : RelativeLength(from - to);
  return 0;
}

// The plain ways there are: the absolute move, the relative moves (up or down, then
// along the row), and a carriage return followed by the same from column 0.
enum class PlainWay : unsigned char { None, Position, Relative, FromRowStart };

struct PlainMove {
  PlainWay way = PlainWay::None;
  int length = 0;  // bytes
};

// The shortest plain move from column fromX of row fromY to column toX of row toY,
// 0-based; of equally short ones, the absolute move, then the relative one. fromX may
// be the screen width, where a cursor waits to wrap after the last column, and fromX
// or fromY negative when where the cursor stands is not known. None when the cursor is
// there already. A line feed is only used to go down, so it never scrolls.
inline PlainMove ShortestPlainMove(int fromX, int fromY, int toX, int toY) {
  if (fromX == toX && fromY == toY) return {};
  PlainMove best{PlainWay::Position, CursorPositionLength(toX, toY)};
  if (fromX < 0 || fromY < 0) return best;
  const int vertical = VerticalMoveLength(fromY, toY);
  if (fromX < kPastLastColumn) {
    const int relative = vertical + HorizontalMoveLength(fromX, toX);
    if (relative < best.length) best = {PlainWay::Relative, relative};
  }
  const int fromRowStart = 1 + vertical + HorizontalMoveLength(0, toX);
  if (fromRowStart < best.length) best = {PlainWay::FromRowStart, fromRowStart};
  return best;
}

// Appends the move chosen for these cells.
template <class Out>
void AppendPlainMove(PlainMove move, int fromX, int fromY, int toX, int toY, Out& out);

// The vertical move VerticalMoveLength weighs.
template <class Out>
void AppendVerticalMove(int fromY, int toY, Out& out);

// The absolute move to column x of row y, 0-based.
template <class Out>
void AppendCursorPosition(int x, int y, Out& out);

}  // namespace areaedit
