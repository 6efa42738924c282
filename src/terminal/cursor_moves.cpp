#include "terminal/cursor_moves.hpp"

#include <charconv>

#include "terminal/byte_count.hpp"

namespace areaedit {

namespace {

constexpr int kColumns = 80;
// Past this many, a relative move is shorter than that many line feeds or backspaces.
constexpr int kMostSingleSteps = 3;

template <class Out>
void AppendRelative(int count, char letter, Out& out) {
  out.push_back('\x1b');
  out.push_back('[');
  if (count > 1) AppendNumber(out, count);
  out.push_back(letter);
}

// Along the row, from column from to column to.
int HorizontalMoveLength(int from, int to) {
  if (to > from) return RelativeLength(to - from);
  if (to < from) return from - to <= kMostSingleSteps ? from - to : RelativeLength(from - to);
  return 0;
}

template <class Out>
void AppendHorizontalMove(int from, int to, Out& out) {
  if (to > from) AppendRelative(to - from, 'C', out);
  if (to < from) {
    if (from - to <= kMostSingleSteps) {
      out.append(static_cast<size_t>(from - to), '\b');
    } else {
      AppendRelative(from - to, 'D', out);
    }
  }
}

}  // namespace

int RelativeLength(int count) {
  return 3 + (count > 1 ? NumberLength(count) : 0);
}

int CursorPositionLength(int x, int y) {
  return 3 + NumberLength(y + 1) + (x > 0 ? 1 + NumberLength(x + 1) : 0);
}

template <class Out>
void AppendNumber(Out& out, int number) {
  if (number >= 0 && number < 100) {
    if (number >= 10) out.push_back(static_cast<char>('0' + number / 10));
    out.push_back(static_cast<char>('0' + number % 10));
    return;
  }
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

int VerticalMoveLength(int fromY, int toY) {
  if (toY > fromY)
    return toY - fromY <= kMostSingleSteps ? toY - fromY : RelativeLength(toY - fromY);
  if (toY < fromY) return RelativeLength(fromY - toY);
  return 0;
}

template <class Out>
void AppendVerticalMove(int fromY, int toY, Out& out) {
  if (toY > fromY && toY - fromY <= kMostSingleSteps) {
    out.append(static_cast<size_t>(toY - fromY), '\n');
  } else if (toY > fromY) {
    AppendRelative(toY - fromY, 'B', out);
  } else if (toY < fromY) {
    AppendRelative(fromY - toY, 'A', out);
  }
}

template <class Out>
void AppendCursorPosition(int x, int y, Out& out) {
  out.push_back('\x1b');
  out.push_back('[');
  AppendNumber(out, y + 1);
  if (x > 0) {
    out.push_back(';');
    AppendNumber(out, x + 1);
  }
  out.push_back('H');
}

PlainMove ShortestPlainMove(int fromX, int fromY, int toX, int toY) {
  if (fromX == toX && fromY == toY) return {};
  PlainMove best{PlainWay::Position, CursorPositionLength(toX, toY)};
  if (fromX < 0 || fromY < 0) return best;
  const int vertical = VerticalMoveLength(fromY, toY);
  if (fromX < kColumns) {
    const int relative = vertical + HorizontalMoveLength(fromX, toX);
    if (relative < best.length) best = {PlainWay::Relative, relative};
  }
  const int fromRowStart = 1 + vertical + HorizontalMoveLength(0, toX);
  if (fromRowStart < best.length) best = {PlainWay::FromRowStart, fromRowStart};
  return best;
}

template <class Out>
void AppendPlainMove(PlainMove move, int fromX, int fromY, int toX, int toY, Out& out) {
  switch (move.way) {
    case PlainWay::None:
      return;
    case PlainWay::Position:
      AppendCursorPosition(toX, toY, out);
      return;
    case PlainWay::Relative:
      AppendVerticalMove(fromY, toY, out);
      AppendHorizontalMove(fromX, toX, out);
      return;
    case PlainWay::FromRowStart:
      out.push_back('\r');
      AppendVerticalMove(fromY, toY, out);
      AppendHorizontalMove(0, toX, out);
      return;
  }
}

// The two outputs there are: the text sent, and its length alone.
template void AppendNumber(std::string&, int);
template void AppendPlainMove(PlainMove, int, int, int, int, std::string&);
template void AppendVerticalMove(int, int, std::string&);
template void AppendCursorPosition(int, int, std::string&);
template void AppendNumber(ByteCount&, int);
template void AppendPlainMove(PlainMove, int, int, int, int, ByteCount&);
template void AppendVerticalMove(int, int, ByteCount&);
template void AppendCursorPosition(int, int, ByteCount&);

}  // namespace areaedit
