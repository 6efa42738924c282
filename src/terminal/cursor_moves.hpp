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
PlainMove ShortestPlainMove(int fromX, int fromY, int toX, int toY);

// Appends the move chosen for these cells.
template <class Out>
void AppendPlainMove(PlainMove move, int fromX, int fromY, int toX, int toY, Out& out);

// Up or down from row fromY to row toY in the same column: line feeds or a relative
// move, whichever is shorter; nothing when the rows are the same.
int VerticalMoveLength(int fromY, int toY);
template <class Out>
void AppendVerticalMove(int fromY, int toY, Out& out);

// The absolute move to column x of row y, 0-based, and its length in bytes.
template <class Out>
void AppendCursorPosition(int x, int y, Out& out);
int CursorPositionLength(int x, int y);

// The length of CSI n and a final letter, with n left out where it is 1: a relative move,
// an erase of n characters, a repeat.
int RelativeLength(int count);

}  // namespace areaedit
