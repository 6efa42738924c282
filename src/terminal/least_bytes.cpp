#include "terminal/least_bytes.hpp"

#include <algorithm>

#include "terminal/cursor_moves.hpp"
#include "terminal/shadow_writer.hpp"

namespace areaedit {

namespace {

// The parameters' length (with their separators) that give pen the wanted look, after
// a reset when reset is set; pen is left as the look is then.
int ParameterCost(const Pen& wanted, Pen& pen, ColourMode mode, bool reset) {
  int cost = 0;
  int parts = 0;
  auto add = [&](int length) {
    cost += length;
    ++parts;
  };
  if (reset) {
    add(1);  // 0: everything off
    pen = Pen{};
  }
  if (wanted.Flags != kAnyFlags) {
    const int removed = pen.Flags & ~wanted.Flags;
    const int added = wanted.Flags & ~pen.Flags;
    if (removed & kBoldFlag) add(2);   // 22
    if (removed & kBlinkFlag) add(2);  // 25
    if (added & kBoldFlag) add(1);
    if (added & kBlinkFlag) add(1);
    pen.Flags = wanted.Flags;
  }
  if (wanted.Foreground != kAnyColour && wanted.Foreground != pen.Foreground) {
    add(ColourParameterLength(mode, wanted.Foreground));
    pen.Foreground = wanted.Foreground;
  }
  if (wanted.Background != pen.Background) {
    add(ColourParameterLength(mode, wanted.Background));
    pen.Background = wanted.Background;
  }
  return cost + parts - 1;
}

// The shortest sequence that gives the terminal's pen the wanted look.
int PenCost(const Pen& wanted, Pen& pen, ColourMode mode) {
  if (PenFits(wanted, pen)) return 0;
  Pen viaReset = pen;
  const int reset = ParameterCost(wanted, viaReset, mode, true);
  const int direct = ParameterCost(wanted, pen, mode, false);
  if (reset < direct) pen = viaReset;
  return 3 + std::min(reset, direct);  // ESC [ ... m
}

// An absolute move, or a relative one along the row.
int MoveCost(int fromX, int fromY, int toX, int toY) {
  if (fromX == toX && fromY == toY) return 0;
  const int absolute = CursorPositionLength(toX, toY);
  if (fromY != toY || fromX < 0 || fromX >= kScreenWidth) return absolute;
  const int steps = toX > fromX ? toX - fromX : fromX - toX;
  return std::min(absolute, RelativeLength(steps));
}

}  // namespace

size_t LeastBytes(const HeadlessTerminal::WireFrame& before,
                  const HeadlessTerminal::WireFrame& after, const OutputStyle& style,
                  const TextColours& colours) {
  int cost = 0;
  Pen pen = after.penBefore;
  int x = before.column - 1, y = before.row - 1;
  for (int i = 0; i < kCellCount; ++i) {
    const ShownCell wanted = WantedCell(after.cells[i], style, colours);
    if (wanted == WantedCell(before.cells[i], style, colours)) continue;
    cost += MoveCost(x, y, i % kScreenWidth, i / kScreenWidth);
    cost += PenCost(wanted.Look, pen, style.Colours);
    cost += style.Glyphs[wanted.Character].Length;
    x = i % kScreenWidth + 1;
    y = i / kScreenWidth;
  }
  return static_cast<size_t>(cost + MoveCost(x, y, after.column - 1, after.row - 1));
}

}  // namespace areaedit
