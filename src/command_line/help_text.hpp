#pragma once
// areactl's --help and the refusal of a wrong command line, for every subcommand, laid
// out as the editor's are (help_layout.hpp): in the program's own words, with nothing
// of the option parser's own showing (type names, "REQUIRED", "Needs:").
//
//   Usage: areactl add PATH (--list N | --directory) [FILE]
//   Make a list or a directory at PATH, ...
//
//   Arguments:
//     PATH              the directory's path, then the new entry's name
//   Options:
//     --list N          a list of this file directory
//
// A wrong command line ends with the usage and "Try 'areactl add --help' for more
// information.", as the GNU and Debian tools do.

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <string_view>

#include "command_line/help_layout.hpp"

namespace areaedit {

// The formatter areactl gives its parser. A command's usage is generated
// from its arguments (options first, then what it takes, optional ones in brackets)
// unless SetUsage gave it.
class HelpFormatter : public CLI::Formatter {
 public:
  // Lines without "Usage: "; further lines are aligned under the first.
  void SetUsage(const CLI::App* command, std::string usage) { usage_[command] = std::move(usage); }
  // "Usage: ...", one or more lines, each ending in a line break.
  std::string UsageOf(const CLI::App* command) const;
  std::string make_help(const CLI::App* command, std::string name,
                        CLI::AppFormatMode mode) const override;

 private:
  std::map<const CLI::App*, std::string> usage_;
};

// The command line's mistake in the program's words: "missing PATH", "--list needs a
// value", "--read-only takes no value", "unexpected argument 'x'".
std::string CommandLineProblem(const CLI::ParseError& error);

}  // namespace areaedit
