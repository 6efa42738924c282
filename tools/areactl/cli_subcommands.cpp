// The subcommands' options and what each runs, declared into areactl's parser.

#include <CLI/CLI.hpp>
#include <string>

#include "areactl.hpp"
#include "cli_line.hpp"
#include "file_io.hpp"
#include "storage/change_log.hpp"
#include "storage/write_lock.hpp"

namespace areaedit::areactl {

// Each block follows the same pattern: make the subcommand, bind its options to fields of line.a,
// and append the subcommand with its body to line.run. Parsing only fills the fields; RunAreactl
// then calls the one body whose subcommand was parsed. The five here share a.file, and other
// groups reuse a.file, a.asJson and a.force, which works because a single run parses one
// subcommand.
void DeclareWholeFileCommands(CommandLine& line) {
  // The bodies run after this returns: they reach the arguments through line, which
  // outlives them.
  Arguments& a = line.a;
  if (Declares(line, "check")) {
    CLI::App* check = line.app.add_subcommand(
        "check",
        "Report what in FILE the editor would trip on, one line each; exit 0 when clean, 1 "
        "with problems");
    // FILE is not required: when it is left out, a.file keeps the kStructureFileName it was
    // initialised with.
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
    // CLI11 fills positionals in the order they are declared, so JSON must be declared before
    // FILE. "import area.json new.dat" reads area.json and writes new.dat, while "import
    // area.json" alone leaves FILE at its default.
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

// Unlike the whole-file commands, each of these binds to its own options struct, which the body
// hands over whole. The FILE word goes into that struct's file member and not into a.file, so the
// default name has to come from the struct.
void DeclareEditCommands(CommandLine& line) {
  // The bodies run after this returns: they reach the arguments through line, which
  // outlives them.
  Arguments& a = line.a;
  if (Declares(line, "add")) {
    CLI::App* add = line.app.add_subcommand(
        "add",
        "Make a list or a directory at PATH, in the first free slot, as the editor's M does");
    AddPath(add, a.add.path, "the directory's path, then the new entry's name");
    // The number is kept as text, since CLI11's own integer conversion does not know the "$" form;
    // AddCommand has ParseListNumber read it before the file is opened.
    CLI::Option* list = add->add_option("--list", a.add.listNumber, "a list of this file directory")
                            ->option_text("N");
    CLI::Option* directory = add->add_flag("--directory", a.add.isDirectory, "a directory");
    // CLI11 applies the exclusion both ways, so giving --list and --directory together fails in
    // the parse, whichever comes first. It does not demand that one of them be given; the body
    // checks that.
    list->excludes(directory);
    AddFile(add, a.add.file);
    // The usage is set by hand as two lines, to show that exactly one of --list and --directory
    // belongs in a call.
    line.help->SetUsage(add,
                        "areactl add PATH --list N [FILE]\nareactl add PATH --directory [FILE]");
    // The three pointers are captured by value because the local variables end with this function.
    // What they point to is owned by the parser in line and is still there when the body runs.
    line.run.emplace_back(add, [&line, add, list, directory] {
      // Both counts are 0 when neither was given. The refusal comes before AddCommand, so no file
      // has been opened or locked, and it has the same form as the ones RunAreactl prints.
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
    // A dry run goes through LoadAndResolve with forChange false and takes no lock, so a --wait
    // given beside it has nothing to wait for.
    rm->add_flag("--dry-run", a.remove.dryRun, "list what would go; write nothing");
    AddFile(rm, a.remove.file);
    line.run.emplace_back(rm, [&line] { return RemoveCommand(line.a.remove, line.out, line.err); });
  }

  if (Declares(line, "mv")) {
    CLI::App* mv = line.app.add_subcommand(
        "mv", "Move the entry at PATH with its branch into DIRECTORY; only its Parent changes");
    AddPath(mv, a.move.path, "the entry");
    // Second of three positionals: "mv @17 Files" sets path to @17 and target to Files and leaves
    // FILE at its default. Being required, it must stand before the optional FILE. MoveCommand
    // allows the MainDirectory as the target but not as the entry to move.
    mv->add_option("DIRECTORY", a.move.target, "where it goes; / for the MainDirectory")
        ->required();
    AddFile(mv, a.move.file);
    line.run.emplace_back(mv, [&line] { return MoveCommand(line.a.move, line.out, line.err); });
  }

  if (Declares(line, "rename")) {
    CLI::App* rename = line.app.add_subcommand("rename", "Give the entry at PATH a new name");
    AddPath(rename, a.rename.path, "the entry");
    // The length and the characters are not checked by the parser; RenameCommand does that through
    // NameFromText, before it loads the file.
    rename->add_option("NAME", a.rename.name, "at most 25 code page 437 characters")->required();
    AddFile(rename, a.rename.file);
    line.run.emplace_back(rename,
                          [&line] { return RenameCommand(line.a.rename, line.out, line.err); });
  }

  if (Declares(line, "renumber")) {
    CLI::App* renumber =
        line.app.add_subcommand("renumber", "Set the list number of the entry at PATH");
    AddPath(renumber, a.renumber.path, "the entry");
    // Also kept as text, for ParseListNumber. Renumbering has no limit of 4 characters, so $FFFF
    // is accepted here although "add --list" refuses it as 5 characters.
    renumber->add_option("N", a.renumber.number, "-32768 to 32767, or $0 to $FFFF")->required();
    AddFile(renumber, a.renumber.file);
    line.run.emplace_back(renumber,
                          [&line] { return RenumberCommand(line.a.renumber, line.out, line.err); });
  }
}

// Two of these only read, but fix writes, and so it is also named in DeclareWaitOptions. All three
// use the shared fields of Arguments and not a struct of their own.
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
    // This is the same a.force that import fills. It is independent of --dry-run, and FixCommand
    // receives both, so they may be given together.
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
    // diff takes no FILE: A goes into a.input, which import uses for its JSON name, and B into
    // a.other. Both are required, so a.file and its default play no part.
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
  // A new subcommand that writes has to be named here as well, or its --wait is refused as an
  // unknown option, which is what happens to "check --wait".
  for (const char* name :
       {"import", "init", "add", "rm", "mv", "rename", "renumber", "fix", "restore"}) {
    // get_subcommand throws for a name that was not declared, and when the command line starts
    // with a subcommand's name, that one alone exists.
    if (!Declares(line, name)) continue;
    // The braces give the text a bare --wait stores: "forever", where --wait=30 stores "30". As a
    // flag it takes a value only after '='; in "rm --wait 30 Games" the 30 would become PATH.
    line.waits.push_back(line.app.get_subcommand(name)->add_flag(
        "--wait{forever}", line.wait,
        "while another program holds the file for writing, wait for it (--wait=SECONDS: at "
        "most that long)"));
  }
}

// log and restore bind to structs of their own, while history uses the shared a.file and a.asJson.
// Of the three only restore writes, so it alone gets --wait.
void DeclareHistoryCommands(CommandLine& line) {
  // The bodies run after this returns: they reach the arguments through line, which
  // outlives them.
  Arguments& a = line.a;
  if (Declares(line, "log")) {
    CLI::App* log = line.app.add_subcommand(
        "log", "The changes saved to FILE, newest first: when, who, with what, and what changed");
    AddFile(log, a.log.file);
    // The time is stored as typed; nothing here checks its form, which is left to LogCommand.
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
    // Both words go into restoreWords and not straight into RestoreOptions, because the first may
    // hold a file name too, as in FILE@-1, or the two may come in the older order, file first.
    // Which is which can be told only once both are known, so the body leaves it to
    // TakeRestoreWords.
    restore
        ->add_option("GENERATION", a.restoreWords[0],
                     "@-1, @#41 or a time; FILE@-1 names the file too")
        ->required();
    // AddFile is not used, since this word need not be the file. When it is left out,
    // restoreWords[1] stays empty, and no default name is filled in at this point.
    restore->add_option("FILE", a.restoreWords[1], "the structure file (default: vaskfile.dat)");
    restore->add_flag("--dry-run", a.restore.dryRun, "list the changes; write nothing");
    line.run.emplace_back(restore, [&line] {
      RestoreOptions& options = line.a.restore;
      // A nonzero code is returned as the exit code, so RestoreCommand runs only with options that
      // the two words could fill. The --dry-run flag is already in options by then, set by the
      // parser.
      if (int code =
              TakeRestoreWords(line.a.restoreWords[0], line.a.restoreWords[1], options, line.err)) {
        return code;
      }
      return RestoreCommand(options, line.out, line.err);
    });
  }
}

}  // namespace areaedit::areactl
