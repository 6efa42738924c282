// The command line: which subcommand, with what, and its exit code.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "areactl.hpp"
#include "base/cp437.hpp"
#include "command_line/help_text.hpp"
#include "file_io.hpp"
#include "storage/change_log.hpp"
#include "storage/structure_format.hpp"
#include "storage/write_lock.hpp"
#include "subcommands.hpp"

namespace areaedit::areactl {

namespace {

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
bool Declares(const CommandLine& line, std::string_view name) {
  return line.only.empty() || line.only == name;
}

void AddFile(CLI::App* command, std::string& file) {
  command->add_option("FILE", file, "the structure file (default: vaskfile.dat)");
}

void AddPath(CLI::App* command, std::string& path, const char* what) {
  command->add_option("PATH", path, what)->required();
}

void DeclareWholeFileCommands(CommandLine& line) {
  // The bodies run after this returns: they reach the arguments through line, which
  // outlives them.
  Arguments& a = line.a;
  if (Declares(line, "check")) {
    CLI::App* check = line.app.add_subcommand(
        "check",
        "Report what in FILE the editor would trip on, one line each; exit 0 when clean, 1 "
        "with problems");
    AddFile(check, a.file);
    check->add_flag("--json", a.asJson, "the same findings as JSON");
    line.run.emplace_back(
        check, [&line] { return CheckCommand(line.a.file, line.a.asJson, line.out, line.err); });
  }

  if (Declares(line, "tree")) {
    CLI::App* tree = line.app.add_subcommand("tree", "Print the tree as an indented outline");
    AddFile(tree, a.file);
    line.run.emplace_back(tree, [&line] { return TreeCommand(line.a.file, line.out, line.err); });
  }

  if (Declares(line, "export")) {
    CLI::App* exportCommand = line.app.add_subcommand(
        "export", "Print every slot up to the count as JSON, free slots included");
    AddFile(exportCommand, a.file);
    exportCommand->add_flag("--tree", a.asTree,
                            "print the nested \"children\" form instead, without slots");
    line.run.emplace_back(exportCommand, [&line] {
      return ExportCommand(line.a.file, line.a.asTree, line.out, line.err);
    });
  }

  if (Declares(line, "import")) {
    CLI::App* import = line.app.add_subcommand(
        "import",
        "Write FILE from JSON (as export prints it, or a tree of \"children\" without slot "
        "numbers); refuses to replace FILE without --force");
    import->add_option("JSON", a.input, "the JSON file, or - for standard input")->required();
    AddFile(import, a.file);
    import->add_flag("--force", a.force,
                     "replace an existing FILE (its old contents go to the backup file beside it)");
    line.run.emplace_back(import, [&line] {
      return ImportCommand(line.a.input, line.a.file, line.a.force, line.out, line.err);
    });
  }

  if (Declares(line, "init")) {
    CLI::App* init = line.app.add_subcommand(
        "init", "Create FILE holding an empty structure; never replaces a file");
    AddFile(init, a.file);
    line.run.emplace_back(init, [&line] { return InitCommand(line.a.file, line.out, line.err); });
  }
}

void DeclareEditCommands(CommandLine& line) {
  // The bodies run after this returns: they reach the arguments through line, which
  // outlives them.
  Arguments& a = line.a;
  if (Declares(line, "add")) {
    CLI::App* add = line.app.add_subcommand(
        "add",
        "Make a list or a directory at PATH, in the first free slot, as the editor's M does");
    AddPath(add, a.add.path, "the directory's path, then the new entry's name");
    CLI::Option* list = add->add_option("--list", a.add.listNumber, "a list of this file directory")
                            ->option_text("N");
    CLI::Option* directory = add->add_flag("--directory", a.add.isDirectory, "a directory");
    list->excludes(directory);
    AddFile(add, a.add.file);
    line.help->SetUsage(add,
                        "areactl add PATH --list N [FILE]\nareactl add PATH --directory [FILE]");
    line.run.emplace_back(add, [&line, add, list, directory] {
      if (list->count() + directory->count() == 0) {
        line.err << CommandLineRefusal("areactl add", "give --list N or --directory",
                                       line.help->UsageOf(add));
        return kExitUsage;
      }
      return AddCommand(line.a.add, line.out, line.err);
    });
  }

  if (Declares(line, "rm")) {
    CLI::App* rm = line.app.add_subcommand(
        "rm", "Remove the entry at PATH and its whole branch, as the editor's D");
    AddPath(rm, a.remove.path, "the entry");
    rm->add_flag("--dry-run", a.remove.dryRun, "list what would go; write nothing");
    AddFile(rm, a.remove.file);
    line.run.emplace_back(rm, [&line] { return RemoveCommand(line.a.remove, line.out, line.err); });
  }

  if (Declares(line, "mv")) {
    CLI::App* mv = line.app.add_subcommand(
        "mv", "Move the entry at PATH with its branch into DIRECTORY; only its Parent changes");
    AddPath(mv, a.move.path, "the entry");
    mv->add_option("DIRECTORY", a.move.target, "where it goes; / for the MainDirectory")
        ->required();
    AddFile(mv, a.move.file);
    line.run.emplace_back(mv, [&line] { return MoveCommand(line.a.move, line.out, line.err); });
  }

  if (Declares(line, "rename")) {
    CLI::App* rename = line.app.add_subcommand("rename", "Give the entry at PATH a new name");
    AddPath(rename, a.rename.path, "the entry");
    rename->add_option("NAME", a.rename.name, "at most 25 code page 437 characters")->required();
    AddFile(rename, a.rename.file);
    line.run.emplace_back(rename,
                          [&line] { return RenameCommand(line.a.rename, line.out, line.err); });
  }

  if (Declares(line, "renumber")) {
    CLI::App* renumber =
        line.app.add_subcommand("renumber", "Set the list number of the entry at PATH");
    AddPath(renumber, a.renumber.path, "the entry");
    renumber->add_option("N", a.renumber.number, "-32768 to 32767, or $0 to $FFFF")->required();
    AddFile(renumber, a.renumber.file);
    line.run.emplace_back(renumber,
                          [&line] { return RenumberCommand(line.a.renumber, line.out, line.err); });
  }
}

void DeclareQueryCommands(CommandLine& line) {
  // The bodies run after this returns: they reach the arguments through line, which
  // outlives them.
  Arguments& a = line.a;
  if (Declares(line, "find")) {
    CLI::App* find = line.app.add_subcommand(
        "find", "List the entries whose name contains TEXT (any case), or lists numbered N for #N");
    find->add_option("TEXT", a.text, "a part of a name, or #N")->required();
    AddFile(find, a.file);
    find->add_flag("--json", a.asJson, "the matches as JSON");
    line.run.emplace_back(find, [&line] {
      return FindCommand(line.a.text, line.a.file, line.a.asJson, line.out, line.err);
    });
  }

  if (Declares(line, "fix")) {
    CLI::App* fix = line.app.add_subcommand(
        "fix",
        "Repair what check reports as problems, dropping no entry in use; every change is "
        "listed");
    AddFile(fix, a.file);
    fix->add_flag("--dry-run", a.dryRun, "list the changes; write nothing");
    fix->add_flag("--force", a.force,
                  "repair a file that does not look like a structure file (a record count "
                  "outside 0 to 1000, and records whose flag bytes are mostly neither Y nor N)");
    line.run.emplace_back(fix, [&line] {
      return FixCommand(line.a.file, line.a.dryRun, line.a.force, line.out, line.err);
    });
  }

  if (Declares(line, "diff")) {
    CLI::App* diff = line.app.add_subcommand(
        "diff", "What changed from structure file A to B, one line each; exit 0 when equal, 1 not");
    diff->add_option("A", a.input, "the earlier file")->required();
    diff->add_option("B", a.other, "the later file")->required();
    diff->add_flag("--json", a.asJson, "the changes as JSON");
    line.run.emplace_back(diff, [&line] {
      return DiffCommand(line.a.input, line.a.other, line.a.asJson, line.out, line.err);
    });
  }
}

// The subcommands that write take the file's lock, and may wait for it: each gets
// --wait, all filling in wait.
void DeclareWaitOptions(CommandLine& line) {
  for (const char* name :
       {"import", "init", "add", "rm", "mv", "rename", "renumber", "fix", "restore"}) {
    if (!Declares(line, name)) continue;
    line.waits.push_back(line.app.get_subcommand(name)->add_flag(
        "--wait{forever}", line.wait,
        "while another program holds the file for writing, wait for it (--wait=SECONDS: at "
        "most that long)"));
  }
}

void DeclareHistoryCommands(CommandLine& line) {
  // The bodies run after this returns: they reach the arguments through line, which
  // outlives them.
  Arguments& a = line.a;
  if (Declares(line, "log")) {
    CLI::App* log = line.app.add_subcommand(
        "log", "The changes saved to FILE, newest first: when, who, with what, and what changed");
    AddFile(log, a.log.file);
    log->add_option("--since", a.log.since, "only saves from TIME on (UTC, 2026-12-24T10:00)");
    log->add_option("--user", a.log.user,
                    "only saves by the user NAME (real, effective, login, sudo)");
    log->add_flag("--json", a.log.asJson, "the log's records as JSON");
    line.run.emplace_back(log, [&line] { return LogCommand(line.a.log, line.out, line.err); });
  }

  if (Declares(line, "history")) {
    CLI::App* history = line.app.add_subcommand(
        "history", "The generations of FILE, newest first, each with the save that replaced it");
    AddFile(history, a.file);
    history->add_flag("--json", a.asJson, "the generations as JSON");
    line.run.emplace_back(history, [&line] {
      return HistoryCommand(line.a.file, line.a.asJson, line.out, line.err);
    });
  }

  if (Declares(line, "restore")) {
    CLI::App* restore = line.app.add_subcommand(
        "restore",
        "Put GENERATION (@-1, @#41, or a time) back as a new save, which is itself kept and "
        "logged; the changes it makes are listed");
    restore
        ->add_option("GENERATION", a.restoreWords[0],
                     "@-1, @#41 or a time; FILE@-1 names the file too")
        ->required();
    restore->add_option("FILE", a.restoreWords[1], "the structure file (default: vaskfile.dat)");
    restore->add_flag("--dry-run", a.restore.dryRun, "list the changes; write nothing");
    line.run.emplace_back(restore, [&line] {
      RestoreOptions& options = line.a.restore;
      if (int code =
              TakeRestoreWords(line.a.restoreWords[0], line.a.restoreWords[1], options, line.err)) {
        return code;
      }
      return RestoreCommand(options, line.out, line.err);
    });
  }
}

void DeclareAll(CommandLine& line) {
  CLI::App& app = line.app;
  app.formatter(line.help);
  // Before the subcommands, which take the help flag as it is when they are made.
  app.set_help_flag("-h,--help", "show this help and end");
  app.set_version_flag("--version", std::string("areactl ") + AREACTL_VERSION,
                       "show the version and end");
  app.require_subcommand(1);
  DeclareWholeFileCommands(line);
  DeclareEditCommands(line);
  DeclareQueryCommands(line);
  DeclareHistoryCommands(line);
  app.footer(kFooter);
  for (CLI::App* command : app.get_subcommands({})) {
    command->footer(kSubcommandFooter);
    // "--dry-run=no" would read as the opposite of its name: a flag takes no value.
    // Before the --wait options are added, which do take one (--wait=SECONDS).
    for (CLI::Option* option : command->get_options()) {
      if (option->nonpositional() && option->get_expected_max() == 0)
        option->disable_flag_override();
    }
  }
  DeclareWaitOptions(line);
}

}  // namespace

int RunAreactl(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  SetSaveInvocation("areactl", argc, argv, true);
  auto declared = std::make_unique<CommandLine>(out, err, argc > 1 ? argv[1] : "");
  DeclareAll(*declared);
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
  if (argv[1][0] != '-' && named == nullptr) {
    return refuse(&app, "no subcommand '" + Printable(argv[1]) + "'");
  }
  const std::string first = argv[1];
  if (first != "-h" && first != "--help" && first != "--version" && first.starts_with('-')) {
    return refuse(&app,
                  "unknown option '" + Printable(first) + "' (options follow the subcommand)");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help, out, err) == 0 ? kExitOk : kExitUsage;
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version, out, err) == 0 ? kExitOk : kExitUsage;
  } catch (const CLI::ParseError& error) {
    return refuse(named != nullptr ? named : &app, CommandLineProblem(error));
  }
  int seconds = kNoWait;
  const bool waitGiven =
      std::any_of(waits.begin(), waits.end(), [](CLI::Option* o) { return o->count() > 0; });
  if (waitGiven && !ReadWaitSeconds(wait, seconds)) {
    return refuse(named != nullptr ? named : &app,
                  "--wait takes a whole number of seconds, up to a day: --wait=" + Printable(wait) +
                      " is none");
  }
  WaitForLock(seconds);
  for (const auto& [command, body] : line.run) {
    if (command->parsed()) return body();
  }
  return kExitUsage;
}

}  // namespace areaedit::areactl
