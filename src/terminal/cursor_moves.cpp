/*
 * Writes the cursor moves that ShortestPlainMove has chosen, with one template body for both the
 * text sent and its ByteCount length. AppendPlainMove turns the chosen way into an absolute
 * position, or into a vertical step followed by a horizontal one. The branches here must mirror
 * the length functions in the header, or moves would be chosen by wrong lengths.
 */
#include "terminal/cursor_moves.hpp"

#include <charconv>

#include "terminal/byte_count.hpp"

namespace areaedit {

namespace {

template <class Out>
void AppendRelative(int count, char letter, Out& out) {
  out.push_back('\x1b');
  out.push_back('[');
  if (count > 1) AppendNumber(out, count);
  out.push_back(letter);
}

template <class Out>
void AppendHorizontalMove(int from, int to, Out& out) {
  if (to > from) AppendRelative(to - from, 'C', out);
  if (to < from) {
    // Three columns left cost 3 bytes as backspaces against 4 as ESC [ 3 D; from four on, the
    // relative form is no longer.
    if (from - to <= kMostSingleSteps) {
      out.append(static_cast<size_t>(from - to), '\b');
    } else {
      AppendRelative(from - to, 'D', out);
    }
  }
}

}  // namespace

template <class Out>
void AppendNumber(Out& out, int number) {
  if (number >= 0 && number < 100) {
    if (number >= 10) out.push_back(static_cast<char>('0' + number / 10));
    out.push_back(static_cast<char>('0' + number % 10));
    return;
  }
  // Room for a sign and the ten digits of a 32-bit int, so to_chars cannot run out of space.
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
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
  // A missing column means 1, so x 0, y 4 gives just ESC [ 5 H.
  if (x > 0) {
    out.push_back(';');
    AppendNumber(out, x + 1);
  }
  out.push_back('H');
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
      // Sets the column to 0 whatever fromX was, so this way also serves a cursor waiting to wrap.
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
