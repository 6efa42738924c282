// The command line: which subcommand, with what, and its exit code.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "areactl.hpp"
#include "base/cp437.hpp"
#include "cli_line.hpp"
#include "command_line/help_text.hpp"
#include "file_io.hpp"
#include "storage/change_log.hpp"
#include "storage/structure_format.hpp"
#include "storage/write_lock.hpp"
#include "subcommands.hpp"

namespace areaedit::areactl {

namespace {

// This text ends the whole program's help only; DeclareAll gives each subcommand the short footer
// instead. The default file name and the exit codes are written out as plain words here, so a
// change to kStructureFileName or to a kExit constant must be made here by hand too.
constexpr const char* kFooter =
    "PATH names an entry by its names from the MainDirectory joined with '/'\n"
    "(Games/Arcade), or by slot (@17); \"/\" or @0 is the MainDirectory where a\n"
    "directory is asked for. FILE is vaskfile.dat unless given. Every change is written\n"
    "through the safe save, the old contents kept as the .bak file beside it, or refused\n"
    "before anything is written.\n"
    "\n"
    "Examples:\n"
    "  areactl check --json\n"
    "  areactl tree old.dat\n"
    "  areactl export --tree > area.json\n"
    "  areactl import --force area.json\n"
    "  areactl init new.dat\n"
    "  areactl add Games/Arcade --list 11\n"
    "  areactl add Games --directory\n"
    "  areactl rm --dry-run Games\n"
    "  areactl mv @17 Files\n"
    "  areactl rename Games/Arcade 'Arcade games'\n"
    "  areactl renumber Games/Arcade 12\n"
    "  areactl find '#11'\n"
    "  areactl fix --dry-run\n"
    "  areactl diff vaskfile.bak vaskfile.dat\n"
    "  areactl log --since 2026-12-24\n"
    "  areactl history --json\n"
    "  areactl restore @-1\n"
    "\n"
    "Every save keeps the version it replaces in .vaskfile.history beside the file and\n"
    "logs the change there; FILE@-1 (one save back), FILE@#41 (generation 41) or\n"
    "FILE@2026-12-24T10:00 (in force then, UTC) names a kept version wherever a file is\n"
    "read.\n"
    "\n"
    "A change takes the file's write lock first, as the editor does: while another writer\n"
    "holds it the change is refused with exit code 75, or with --wait waits for it,\n"
    "--wait=SECONDS at most that long.\n"
    "\n"
    "Exit codes: 0 done (check: no problems; diff: no change), 1 problems found, input or\n"
    "change refused (diff: changes found; find: nothing found), 2 a file cannot be read or\n"
    "written, 64 a wrong command line, 75 another program holds the file for writing.";

// A subcommand's help ends by pointing to the whole program's, instead of repeating it.
constexpr const char* kSubcommandFooter =
    "'areactl --help' tells how PATH names an entry, gives examples and the exit codes.";

// Fills an empty CommandLine in an order that CLI11 depends on. A subcommand takes over its
// parent's formatter and help flag when it is made, so both are set on app before the four Declare
// calls. The footers and flag rules need the subcommands to exist, and the --wait options come
// last.
void DeclareAll(CommandLine& line) {
  CLI::App& app = line.app;
  app.formatter(line.help);
  // Before the subcommands, which take the help flag as it is when they are made.
  app.set_help_flag("-h,--help", "show this help and end");
  app.set_version_flag("--version", std::string("areactl ") + AREACTL_VERSION,
                       "show the version and end");
  // Exactly one subcommand must be parsed. The subcommands can therefore share fields of
  // Arguments, and the loop at the end of RunAreactl can stop at the first parsed one.
  app.require_subcommand(1);
  DeclareWholeFileCommands(line);
  DeclareEditCommands(line);
  DeclareQueryCommands(line);
  DeclareHistoryCommands(line);
  app.footer(kFooter);
  // The empty filter asks for every declared subcommand; get_subcommands() without an argument
  // would give only those already parsed.
  for (CLI::App* command : app.get_subcommands({})) {
    command->footer(kSubcommandFooter);
    // "--dry-run=no" would read as the opposite of its name: a flag takes no value.
    // Before the --wait options are added, which do take one (--wait=SECONDS).
    for (CLI::Option* option : command->get_options()) {
      // An expected maximum of 0 marks a plain flag such as --json. Options that take a value,
      // such as --list N, and positionals such as FILE are left as they are.
      if (option->nonpositional() && option->get_expected_max() == 0)
        option->disable_flag_override();
    }
  }
  DeclareWaitOptions(line);
}

}  // namespace

// Returns the exit code of the whole run. The first word is checked by hand before CLI11 parses,
// so that a wrong one is named in the refusal; after that the lock wait is set and the body of the
// parsed subcommand runs.
int RunAreactl(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  SetSaveInvocation("areactl", argc, argv, true);
  auto declared = std::make_unique<CommandLine>(out, err, argc > 1 ? argv[1] : "");
  DeclareAll(*declared);
  // Nothing was declared when the first word is no subcommand's name, as with --help or a misspelt
  // "chekc". A second CommandLine then declares them all, so that the help can list them. It has
  // to be a new object, because options and bodies point into the one they were declared for.
  if (declared->app.get_subcommands({}).empty()) {
    declared = std::make_unique<CommandLine>(out, err, "");
    DeclareAll(*declared);
  }
  CommandLine& line = *declared;
  CLI::App& app = line.app;
  const std::string& wait = line.wait;
  const std::vector<CLI::Option*>& waits = line.waits;

  // CLI11 answers a misspelt subcommand with "A subcommand is required"; name it.
  CLI::App* named = nullptr;
  if (argc > 1) {
    for (CLI::App* command : app.get_subcommands({})) {
      if (command->get_name() == argv[1]) named = command;
    }
  }
  const auto refuse = [&](const CLI::App* command, const std::string& problem) {
    const std::string name = command == &app ? "areactl" : "areactl " + command->get_name();
    err << CommandLineRefusal(name, problem, line.help->UsageOf(command));
    return kExitUsage;
  };
  if (argc <= 1) return refuse(&app, "missing subcommand");
  // An empty first word also ends here: its first character is the terminating zero, not '-'.
  if (argv[1][0] != '-' && named == nullptr) {
    return refuse(&app, "no subcommand '" + Printable(argv[1]) + "'");
  }
  const std::string first = argv[1];
  if (first != "-h" && first != "--help" && first != "--version" && first.starts_with('-')) {
    return refuse(&app,
                  "unknown option '" + Printable(first) + "' (options follow the subcommand)");
  }
  try {
    // CLI11 throws for --help and --version as well, with types derived from ParseError, so their
    // handlers must stand before the general one.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help, out, err) == 0 ? kExitOk : kExitUsage;
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version, out, err) == 0 ? kExitOk : kExitUsage;
  } catch (const CLI::ParseError& error) {
    return refuse(named != nullptr ? named : &app, CommandLineProblem(error));
  }
  int seconds = kNoWait;
  // Each writing subcommand has its own --wait option, but all of them fill the same string, so
  // the counts tell whether one was given. For a subcommand that only reads, waits is empty and
  // this is false.
  const bool waitGiven =
      std::any_of(waits.begin(), waits.end(), [](CLI::Option* o) { return o->count() > 0; });
  if (waitGiven && !ReadWaitSeconds(wait, seconds)) {
    return refuse(named != nullptr ? named : &app,
                  "--wait takes a whole number of seconds, up to a day: --wait=" + Printable(wait) +
                      " is none");
  }
  // Must come before the body, which is what takes the lock.
  WaitForLock(seconds);
  for (const auto& [command, body] : line.run) {
    if (command->parsed()) return body();
  }
  return kExitUsage;
}

}  // namespace areaedit::areactl
