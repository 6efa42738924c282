// The command line: which subcommand, with what, and its exit code.

#include <CLI/CLI.hpp>
#include <functional>
#include <ostream>
#include <vector>

#include "areactl.hpp"
#include "storage/structure_format.hpp"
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
    "  areactl check --json                    areactl tree old.dat\n"
    "  areactl export --tree > area.json       areactl import --force area.json\n"
    "  areactl init new.dat                    areactl add Games/Arcade --list 11\n"
    "  areactl add Games --directory           areactl rm --dry-run Games\n"
    "  areactl mv @17 Files                    areactl rename Games/Arcade 'Arcade games'\n"
    "  areactl renumber Games/Arcade 12        areactl find --json arc\n"
    "  areactl find '#11'                      areactl fix --dry-run\n"
    "  areactl diff vaskfile.bak vaskfile.dat\n"
    "\n"
    "Exit codes: 0 done (check: no problems; diff: no change), 1 problems found, input or\n"
    "change refused (diff: changes found; find: nothing found), 2 a file cannot be read or\n"
    "written, 64 a wrong command line.";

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
};

CLI::App* Subcommand(CLI::App& app, const char* name, const char* what, std::string* file) {
  CLI::App* command = app.add_subcommand(name, what);
  if (file != nullptr) {
    command->add_option("FILE", *file, "the structure file")->capture_default_str();
  }
  return command;
}

void AddPath(CLI::App* command, std::string& path, const char* what) {
  command->add_option("PATH", path, what)->required();
}

}  // namespace

int RunAreactl(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Checks, prints, changes, repairs and compares the download area's structure file.",
               "areactl"};
  app.set_version_flag("--version", std::string("areactl ") + AREACTL_VERSION);
  app.require_subcommand(1);
  app.footer(kFooter);
  Arguments a;
  std::vector<std::pair<CLI::App*, std::function<int()>>> run;

  CLI::App* check = Subcommand(app, "check",
                               "Report what in FILE the editor would trip on, one line each; exit "
                               "0 when clean, 1 with problems",
                               &a.file);
  check->add_flag("--json", a.asJson, "the same findings as JSON");
  run.emplace_back(check, [&] { return CheckCommand(a.file, a.asJson, out, err); });

  CLI::App* tree = Subcommand(app, "tree", "Print the tree as an indented outline", &a.file);
  run.emplace_back(tree, [&] { return TreeCommand(a.file, out, err); });

  CLI::App* exportCommand = Subcommand(
      app, "export", "Print every slot up to the count as JSON, free slots included", &a.file);
  exportCommand->add_flag("--tree", a.asTree,
                          "print the nested \"children\" form instead, without slots");
  run.emplace_back(exportCommand, [&] { return ExportCommand(a.file, a.asTree, out, err); });

  CLI::App* import = app.add_subcommand(
      "import",
      "Write FILE from JSON (as export prints it, or a tree of \"children\" without slot "
      "numbers); refuses to replace FILE without --force");
  import->add_option("JSON", a.input, "the JSON file, or - for standard input")->required();
  import->add_option("FILE", a.file, "the structure file")->capture_default_str();
  import->add_flag("--force", a.force,
                   "replace an existing FILE (its old contents go to the backup file beside it)");
  run.emplace_back(import, [&] { return ImportCommand(a.input, a.file, a.force, out, err); });

  CLI::App* init = Subcommand(
      app, "init", "Create FILE holding an empty structure; never replaces a file", &a.file);
  run.emplace_back(init, [&] { return InitCommand(a.file, out, err); });

  CLI::App* add = app.add_subcommand(
      "add", "Make a list or a directory at PATH, in the first free slot, as the editor's M does");
  AddPath(add, a.add.path, "the directory's path, then the new entry's name");
  CLI::Option* list = add->add_option("--list", a.add.listNumber, "a list of this file directory");
  CLI::Option* directory = add->add_flag("--directory", a.add.isDirectory, "a directory");
  list->excludes(directory);
  add->add_option("FILE", a.file, "the structure file")->capture_default_str();
  run.emplace_back(add, [&] {
    if (list->count() + directory->count() == 0) {
      err << "areactl: add: give --list N or --directory\n";
      return kExitUsage;
    }
    a.add.file = a.file;
    return AddCommand(a.add, out, err);
  });

  CLI::App* rm =
      app.add_subcommand("rm", "Remove the entry at PATH and its whole branch, as the editor's D");
  AddPath(rm, a.remove.path, "the entry");
  rm->add_flag("--dry-run", a.remove.dryRun, "list what would go; write nothing");
  rm->add_option("FILE", a.file, "the structure file")->capture_default_str();
  run.emplace_back(rm, [&] {
    a.remove.file = a.file;
    return RemoveCommand(a.remove, out, err);
  });

  CLI::App* mv = app.add_subcommand(
      "mv", "Move the entry at PATH with its branch into DIRECTORY; only its Parent changes");
  AddPath(mv, a.move.path, "the entry");
  mv->add_option("DIRECTORY", a.move.target, "where it goes; / for the MainDirectory")->required();
  mv->add_option("FILE", a.file, "the structure file")->capture_default_str();
  run.emplace_back(mv, [&] {
    a.move.file = a.file;
    return MoveCommand(a.move, out, err);
  });

  CLI::App* rename = app.add_subcommand("rename", "Give the entry at PATH a new name");
  AddPath(rename, a.rename.path, "the entry");
  rename->add_option("NAME", a.rename.name, "at most 25 code page 437 characters")->required();
  rename->add_option("FILE", a.file, "the structure file")->capture_default_str();
  run.emplace_back(rename, [&] {
    a.rename.file = a.file;
    return RenameCommand(a.rename, out, err);
  });

  CLI::App* renumber = app.add_subcommand("renumber", "Set the list number of the entry at PATH");
  AddPath(renumber, a.renumber.path, "the entry");
  renumber->add_option("N", a.renumber.number, "-32768 to 32767")->required();
  renumber->add_option("FILE", a.file, "the structure file")->capture_default_str();
  run.emplace_back(renumber, [&] {
    a.renumber.file = a.file;
    return RenumberCommand(a.renumber, out, err);
  });

  CLI::App* find = app.add_subcommand(
      "find", "List the entries whose name contains TEXT (any case), or lists numbered N for #N");
  find->add_option("TEXT", a.text, "a part of a name, or #N")->required();
  find->add_option("FILE", a.file, "the structure file")->capture_default_str();
  find->add_flag("--json", a.asJson, "the matches as JSON");
  run.emplace_back(find, [&] { return FindCommand(a.text, a.file, a.asJson, out, err); });

  CLI::App* fix = Subcommand(app, "fix",
                             "Repair what check reports as problems, dropping no entry in use; "
                             "every change is listed",
                             &a.file);
  fix->add_flag("--dry-run", a.dryRun, "list the changes; write nothing");
  run.emplace_back(fix, [&] { return FixCommand(a.file, a.dryRun, out, err); });

  CLI::App* diff = app.add_subcommand(
      "diff", "What changed from structure file A to B, one line each; exit 0 when equal, 1 not");
  diff->add_option("A", a.input, "the earlier file")->required();
  diff->add_option("B", a.other, "the later file")->required();
  diff->add_flag("--json", a.asJson, "the changes as JSON");
  run.emplace_back(diff, [&] { return DiffCommand(a.input, a.other, a.asJson, out, err); });

  // CLI11 answers a misspelt subcommand with "A subcommand is required"; name it.
  const auto known = [&app](const char* name) {
    for (const CLI::App* command : app.get_subcommands({})) {
      if (command->get_name() == name) return true;
    }
    return false;
  };
  if (argc <= 1) {
    err << app.help();
    return kExitUsage;
  }
  if (argv[1][0] != '-' && !known(argv[1])) {
    err << "areactl: no subcommand '" << argv[1] << "' (--help lists them)\n";
    return kExitUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error, out, err) == 0 ? kExitOk : kExitUsage;
  }
  for (const auto& [command, body] : run) {
    if (command->parsed()) return body();
  }
  return kExitUsage;
}

}  // namespace areaedit::areactl
