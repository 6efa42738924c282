#include "terminal/cursor_moves.hpp"

#include <charconv>

namespace areaedit {

namespace {

constexpr int kColumns = 80;
// Past this many, a relative move is shorter than that many line feeds or backspaces.
constexpr int kMostSingleSteps = 3;

// CSI n letter, with n left out where it is 1.
void AppendRelative(int count, char letter, std::string& out) {
  out += "\x1b[";
  if (count > 1) AppendNumber(out, count);
  out += letter;
}

// Along the row, from column from to column to.
std::string HorizontalMove(int from, int to) {
  std::string move;
  if (to > from) AppendRelative(to - from, 'C', move);
  if (to < from) {
    if (from - to <= kMostSingleSteps) {
      move.assign(static_cast<size_t>(from - to), '\b');
    } else {
      AppendRelative(from - to, 'D', move);
    }
  }
  return move;
}

void KeepShorter(std::string candidate, std::string& best) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

void AppendNumber(std::string& out, int number) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

std::string VerticalMove(int fromY, int toY) {
  std::string move;
  if (toY > fromY && toY - fromY <= kMostSingleSteps) {
    move.assign(static_cast<size_t>(toY - fromY), '\n');
  } else if (toY > fromY) {
    AppendRelative(toY - fromY, 'B', move);
  } else if (toY < fromY) {
    AppendRelative(fromY - toY, 'A', move);
  }
  return move;
}

std::string RowStartMove(int fromY, int toY) {
  std::string move(1, '\r');
  move += VerticalMove(fromY, toY);
  return move;
}

void AppendCursorPosition(int x, int y, std::string& out) {
  out += "\x1b[";
  AppendNumber(out, y + 1);
  if (x > 0) {
    out += ';';
    AppendNumber(out, x + 1);
  }
  out += 'H';
}

void AppendCursorMove(int fromX, int fromY, int toX, int toY, std::string& out) {
  if (fromX == toX && fromY == toY) return;
  std::string best;
  AppendCursorPosition(toX, toY, best);
  if (fromX >= 0 && fromY >= 0) {
    if (fromX < kColumns) KeepShorter(VerticalMove(fromY, toY) + HorizontalMove(fromX, toX), best);
    KeepShorter(RowStartMove(fromY, toY) + HorizontalMove(0, toX), best);
  }
  out += best;
}

}  // namespace areaedit
