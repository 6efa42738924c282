#include "command_line/help_text.hpp"

#include <regex>
#include <vector>

#include "base/cp437.hpp"

namespace areaedit {

namespace {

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

}  // namespace

std::string HelpFormatter::UsageOf(const CLI::App* command) const {
  const auto given = usage_.find(command);
  const std::string usage = given != usage_.end() ? given->second : GeneratedUsage(command);
  return UsageText(usage);
}

std::string HelpFormatter::make_help(const CLI::App* command, std::string,
                                     CLI::AppFormatMode) const {
  std::string out = UsageOf(command);
  if (!command->get_description().empty()) out += WrapText(command->get_description(), 0, 0);
  std::string arguments, options, subcommands;
  for (const CLI::Option* option : command->get_options()) {
    (IsPositional(option) ? arguments : options) +=
        HelpEntry(OptionName(option), option->get_description());
  }
  for (const CLI::App* sub : command->get_subcommands({}))
    subcommands += HelpEntry(sub->get_name(), sub->get_description());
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

}  // namespace areaedit
