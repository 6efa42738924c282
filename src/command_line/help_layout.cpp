/*
 * Breaks text into lines for help output and error messages. WrapText cuts its input at line
 * breaks and passes each piece to AppendWrappedLine, which refills it from the words WordsOf
 * finds; HelpEntry and Reflowed build on WrapText. UsageText and CommandLineRefusal only join
 * strings and wrap nothing. No state is shared, and each finished text ends in a line break, so
 * callers can simply concatenate them.
 */
#include "command_line/help_layout.hpp"

#include <algorithm>

namespace areaedit {

namespace {

// Where the descriptions of a help's two-column lists start.
constexpr int kDescriptionColumn = 20;

// The blanks a stream's extraction of words skips in the C locale.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Runs of blanks in line shrink to one, since only its words are copied. Widths are counted in
// bytes, so a multi-byte character counts as more than one column.
void AppendWrappedLine(std::string& out, std::string_view line, int firstIndent, int indent,
                       int width) {
  int column = firstIndent;
  out.append(firstIndent, ' ');
  bool lineEmpty = true;
  for (const std::string& word : WordsOf(line)) {
    const int length = static_cast<int>(word.size());
    // The 1 is the blank before the word. An empty line never breaks, so an overlong word cannot
    // leave a bare line above it.
    if (!lineEmpty && column + 1 + length > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += length;
    lineEmpty = false;
  }
}

}  // namespace

std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    // Trailing blanks end the scan with no word, which would otherwise add an empty one.
    if (at > start) words.emplace_back(text.substr(start, at - start));
  }
  return words;
}

std::string WrapText(std::string_view text, int firstIndent, int indent, int width) {
  std::string out;
  size_t start = 0;
  bool first = true;
  // With <=, empty text still gives one line, and a final line break gives one more.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    if (!first) out += '\n';
    AppendWrappedLine(out, text.substr(start, end - start), first ? firstIndent : indent, indent,
                      width);
    first = false;
    start = end + 1;
  }
  return out + "\n";
}

std::string HelpEntry(const std::string& name, const std::string& description) {
  const std::string head = "  " + name;
  if (description.empty()) return head + "\n";
  std::string out = WrapText(description, kDescriptionColumn, kDescriptionColumn);
  // A name of 16 bytes makes a head of 18 and leaves two blanks before column 20; one of 17 goes
  // on its own line.
  if (static_cast<int>(head.size()) + 1 >= kDescriptionColumn) return head + "\n" + out;
  // The wrapped text starts with 20 blanks, so the head overwrites some of them and the
  // description stays in place.
  return out.replace(0, head.size(), head);
}

std::string UsageText(std::string_view usage) {
  std::string out = "Usage: ";
  for (char c : usage) out += c == '\n' ? std::string("\n       ") : std::string(1, c);
  return out + "\n";
}

std::string Reflowed(std::string_view text) {
  std::string out, paragraph;
  const auto flush = [&] {
    if (!paragraph.empty()) out += WrapText(paragraph, 0, 0);
    paragraph.clear();
  };
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    if (line.empty() || line.front() == ' ') {
      // The pending paragraph must go out first, or it would land after this line.
      flush();
      out += std::string(line) + "\n";
    } else {
      paragraph += (paragraph.empty() ? "" : " ") + std::string(line);
    }
    start = end + 1;
  }
  flush();
  return out;
}

std::string CommandLineRefusal(std::string_view command, std::string_view problem,
                               std::string_view usage) {
  std::string program(command.substr(0, command.find(' ')));
  std::string where(command);
  // The rest keeps its leading blank: "areactl add" becomes "areactl: add".
  if (where.size() > program.size()) where = program + ":" + where.substr(program.size());
  return where + ": " + std::string(problem) + "\n" + std::string(usage) + "Try '" +
         std::string(command) + " --help' for more information.\n";
}

}  // namespace areaedit
