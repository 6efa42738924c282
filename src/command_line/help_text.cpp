#include "command_line/help_text.hpp"

#include <regex>
#include <sstream>
#include <vector>

#include "base/cp437.hpp"

namespace areaedit {

namespace {

// Where the descriptions of a help's two-column lists start.
constexpr int kDescriptionColumn = 20;

// The words of text, split at blanks.
std::vector<std::string> WordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

void AppendWrappedLine(std::string& out, std::string_view line, int firstIndent, int indent,
                       int width) {
  int column = firstIndent;
  out.append(firstIndent, ' ');
  bool lineEmpty = true;
  for (const std::string& word : WordsOf(line)) {
    const int length = static_cast<int>(word.size());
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

// One entry of a two-column list: the name, then its description from the description
// column on (on the next line where the name reaches it).
std::string Entry(const std::string& name, const std::string& description) {
  const std::string head = "  " + name;
  if (description.empty()) return head + "\n";
  std::string out = WrapText(description, kDescriptionColumn, kDescriptionColumn);
  if (static_cast<int>(head.size()) + 1 >= kDescriptionColumn) return head + "\n" + out;
  return out.replace(0, head.size(), head);
}

// "-h, --help", "--list N": the names, then the value's name where it takes one (every
// option that takes a value is given the value's name with option_text).
std::string OptionName(const CLI::Option* option) {
  if (option->get_positional() && !option->nonpositional()) return option->get_name(true, false);
  std::string name;
  for (const std::string& s : option->get_snames()) name += (name.empty() ? "-" : ", -") + s;
  for (const std::string& l : option->get_lnames()) name += (name.empty() ? "--" : ", --") + l;
  if (!option->get_option_text().empty()) name += " " + option->get_option_text();
  return name;
}

// "areactl add": the program's name and the subcommands' down to this one.
std::string CommandName(const CLI::App* command) {
  std::string name = command->get_name();
  for (const CLI::App* up = command->get_parent(); up != nullptr; up = up->get_parent())
    name = up->get_name() + " " + name;
  return name;
}

bool IsPositional(const CLI::Option* option) {
  return option->get_positional() && !option->nonpositional();
}

// Options first (help and version left out), then the positionals; optional ones in
// brackets, and SUBCOMMAND where the command has subcommands.
std::string GeneratedUsage(const CLI::App* command) {
  std::string usage = CommandName(command);
  const auto shown = [command](const CLI::Option* option) {
    return option != command->get_help_ptr() && option != command->get_version_ptr();
  };
  for (const CLI::Option* option : command->get_options()) {
    if (shown(option) && !IsPositional(option)) {
      const std::string name = OptionName(option);
      usage += option->get_required() ? " " + name : " [" + name + "]";
    }
  }
  if (!command->get_subcommands({}).empty()) usage += " SUBCOMMAND [ARGUMENTS]";
  for (const CLI::Option* option : command->get_options()) {
    if (IsPositional(option)) {
      const std::string name = OptionName(option);
      usage += option->get_required() ? " " + name : " [" + name + "]";
    }
  }
  return usage;
}

// The first match of the table's patterns, rewritten; the parser's own text, with a
// small first letter, where none matches.
struct Rewrite {
  const char* pattern;
  const char* words;
};
constexpr Rewrite kRewrites[] = {
    {R"(^A subcommand is required$)", "missing subcommand"},
    {R"(^(\S+) is required$)", "missing $1"},
    {R"(^(-\S*): \d+ required \S+ missing$)", "$1 needs a value"},
    {R"(^(\S+) was given a disallowed flag override$)", "--$1 takes no value"},
    {R"(^The following argument was not expected: (-.*)$)", "unknown option '$1'"},
    {R"(^The following argument was not expected: (.*)$)", "unexpected argument '$1'"},
    {R"(^(\S+) excludes (\S+)$)", "$1 and $2 exclude each other"},
    {R"(^(\S+) requires (\S+)$)", "$1 needs $2"},
};

// A footer's text laid out anew: each run of lines that start in column 1 is one
// paragraph, wrapped to the width; a line that starts with a blank is a row of a table
// or an example and stays as written, as does an empty line.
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

}  // namespace

std::string WrapText(std::string_view text, int firstIndent, int indent, int width) {
  std::string out;
  size_t start = 0;
  bool first = true;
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

std::string HelpFormatter::UsageOf(const CLI::App* command) const {
  const auto given = usage_.find(command);
  const std::string usage = given != usage_.end() ? given->second : GeneratedUsage(command);
  std::string out = "Usage: ";
  for (char c : usage) out += c == '\n' ? std::string("\n       ") : std::string(1, c);
  return out + "\n";
}

std::string HelpFormatter::make_help(const CLI::App* command, std::string,
                                     CLI::AppFormatMode) const {
  std::string out = UsageOf(command);
  if (!command->get_description().empty()) out += WrapText(command->get_description(), 0, 0);
  std::string arguments, options, subcommands;
  for (const CLI::Option* option : command->get_options()) {
    (IsPositional(option) ? arguments : options) +=
        Entry(OptionName(option), option->get_description());
  }
  for (const CLI::App* sub : command->get_subcommands({}))
    subcommands += Entry(sub->get_name(), sub->get_description());
  if (!arguments.empty()) out += "\nArguments:\n" + arguments;
  if (!options.empty()) out += "\nOptions:\n" + options;
  if (!subcommands.empty()) out += "\nSubcommands:\n" + subcommands;
  if (!command->get_footer().empty()) out += "\n" + Reflowed(command->get_footer());
  return out;
}

std::string CommandLineProblem(const CLI::ParseError& error) {
  const std::string said = error.what();
  // The parser lists surplus arguments last first.
  const std::string surplus = "The following arguments were not expected: ";
  if (said.starts_with(surplus)) {
    std::vector<std::string> words = WordsOf(said.substr(surplus.size()));
    std::string listed;
    for (auto word = words.rbegin(); word != words.rend(); ++word)
      listed += (listed.empty() ? "'" : " '") + *word + "'";
    return Printable("unexpected arguments " + listed);
  }
  for (const Rewrite& rewrite : kRewrites) {
    const std::regex pattern(rewrite.pattern);
    if (std::regex_search(said, pattern))
      return Printable(std::regex_replace(said, pattern, rewrite.words));
  }
  std::string words = Printable(said);
  if (!words.empty())
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

std::string CommandLineRefusal(std::string_view command, std::string_view problem,
                               std::string_view usage) {
  std::string program(command.substr(0, command.find(' ')));
  std::string where(command);
  if (where.size() > program.size()) where = program + ":" + where.substr(program.size());
  return where + ": " + std::string(problem) + "\n" + std::string(usage) + "Try '" +
         std::string(command) + " --help' for more information.\n";
}

}  // namespace areaedit
