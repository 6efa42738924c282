#include "terminal/size_notice.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/terminal.hpp"

namespace areaedit {

namespace {

// The notice from its longest wording to its shortest; "@" stands for the terminal's
// size now. The first whose lines all fit is shown.
const std::vector<std::vector<std::string_view>> kWordings = {
    {"areaedit needs an 80x25 terminal; this one is @.",
     "Make the window larger, or press Ctrl-C to leave without saving."},
    {"areaedit needs an 80x25 terminal; this one is @.",
     "Make it larger, or press Ctrl-C to leave without saving."},
    {"areaedit needs 80x25; this is @.", "Make it larger, or press Ctrl-C",
     "to leave without saving."},
    {"Grow to 80x25 (now @).", "Ctrl-C leaves", "without saving."},
    {"Grow to 80x25", "(now @).", "Ctrl-C leaves", "without saving."},
    {"Grow to 80x25; Ctrl-C leaves without saving."},
    {"80x25, or Ctrl-C: no save"},
    // The smallest keep the way out before the size asked for.
    {"80x25, or", "Ctrl-C: no save"},
    {"80x25, or", "Ctrl-C: no", "save"},
    {"80x25, or", "Ctrl-C"},
    {"Ctrl-C: no save"},
    {"Ctrl-C: no", "save"},
    {"Ctrl-C"},
};

std::string Filled(std::string_view line, const std::string& size) {
  std::string text(line);
  if (const size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, size);
  return text;
}

bool Fits(const std::vector<std::string>& lines, int width, int height) {
  if (static_cast<int>(lines.size()) > height) return false;
  for (const std::string& line : lines) {
    if (static_cast<int>(line.size()) > width) return false;
  }
  return true;
}

std::vector<std::string> Wording(size_t which, const std::string& size) {
  std::vector<std::string> lines;
  for (std::string_view line : kWordings[which]) lines.push_back(Filled(line, size));
  return lines;
}

// The first wording that fits; else the first as wide as the terminal, its last lines
// left out; else the shortest, cut to the width.
std::vector<std::string> ChooseWording(int width, int height) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  for (size_t i = 0; i < kWordings.size(); ++i) {
    if (std::vector<std::string> lines = Wording(i, size); Fits(lines, width, height)) return lines;
  }
  for (size_t i = 0; i < kWordings.size(); ++i) {
    std::vector<std::string> lines = Wording(i, size);
    lines.resize(std::min(lines.size(), static_cast<size_t>(height)));
    if (Fits(lines, width, height)) return lines;
  }
  std::vector<std::string> lines = Wording(kWordings.size() - 1, size);
  for (std::string& line : lines) line.resize(std::min(line.size(), static_cast<size_t>(width)));
  return lines;
}

}  // namespace

std::string SizeNotice(int width, int height) {
  const std::vector<std::string> lines = ChooseWording(width, height);
  std::string out = "\x1b[0m\x1b[H\x1b[2J";
  for (size_t row = 0; row < lines.size(); ++row) {
    out += "\x1b[" + std::to_string(row + 1) + "H";
    out += lines[row];
  }
  return out;
}

}  // namespace areaedit
