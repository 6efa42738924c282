#pragma once
// areactl's command line as its parts see it: what the subcommands' options fill in,
// the parser that holds it, and the declarations of the subcommands
// (cli_subcommands.cpp), which the command line (cli.cpp) makes and runs.

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command_line/help_text.hpp"
#include "storage/structure_format.hpp"
#include "subcommands.hpp"

namespace areaedit::areactl {

// Everything the subcommands' options fill in.
struct Arguments {
  std::string file = kStructureFileName;
  std::string input;
  std::string other;
  std::string text;
  bool asJson = false;
  bool asTree = false;
  bool force = false;
  bool dryRun = false;
  AddOptions add;
  RemoveOptions remove;
  MoveOptions move;
  RenameOptions rename;
  RenumberOptions renumber;
  LogOptions log;
  RestoreOptions restore;
  std::string restoreWords[2];  // GENERATION [FILE], or the FILE GENERATION of old
};

// The parser with what it fills in, and what to run for the subcommand it finds. Where
// the command line starts with a word, only the subcommand of that name is declared:
// its parse and its help need no other, and declaring all of them was a third of the
// time a check of a 1000-entry file took. Where no subcommand has that name, all are.
struct CommandLine {
  CommandLine(std::ostream& o, std::ostream& e, std::string_view only)
      : out(o), err(e), only(only) {}
  CLI::App app{"Checks, prints, changes, repairs and compares the download area's structure file.",
               "areactl"};
  Arguments a;
  std::vector<std::pair<CLI::App*, std::function<int()>>> run;
  std::shared_ptr<HelpFormatter> help = std::make_shared<HelpFormatter>();
  std::ostream& out;
  std::ostream& err;
  std::string_view only;  // empty: every subcommand
  std::string wait;       // what any --wait was given
  std::vector<CLI::Option*> waits;
};

// True when the subcommand name is to be declared.
inline bool Declares(const CommandLine& line, std::string_view name) {
  return line.only.empty() || line.only == name;
}

inline void AddFile(CLI::App* command, std::string& file) {
  command->add_option("FILE", file, "the structure file (default: vaskfile.dat)");
}

inline void AddPath(CLI::App* command, std::string& path, const char* what) {
  command->add_option("PATH", path, what)->required();
}

// The subcommands, each declared only where Declares says so, with what to run.
void DeclareWholeFileCommands(CommandLine& line);
void DeclareEditCommands(CommandLine& line);
void DeclareQueryCommands(CommandLine& line);
void DeclareHistoryCommands(CommandLine& line);
// The subcommands that write take the file's lock, and may wait for it: each gets
// --wait, all filling in line.wait.
void DeclareWaitOptions(CommandLine& line);

}  // namespace areaedit::areactl
