#include "command_line/command_line.hpp"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <memory>
#include <ostream>
#include <string>

#include "application/key_table.hpp"
#include "application/load_hints.hpp"
#include "base/error_numbers.hpp"
#include "command_line/help_text.hpp"
#include "console/runtime_error.hpp"
#include "storage/write_lock.hpp"

namespace areaedit {

namespace {

// The usage lines, without "Usage: ", for --help and for a wrong command line.
constexpr const char* kUsage =
    "areaedit [--read-only] [--wait[=SECONDS]] [PATH]\n"
    "areaedit --svg [--directory TREEPATH] [PATH]\n"
    "areaedit -h | --help | --version";

constexpr const char* kDescription =
    "The full-screen editor of the download area's directory structure.";

constexpr const char* kFooter = R"(

Read-only: --read-only opens the file for reading only, so a file or folder that may
not be written can still be browsed. The keys that would change the tree beep, and X
and Esc leave without writing anything.

One writer at a time: while an editor has the file open for editing it holds the
file's write lock, and a second editor, or an areactl command that writes it, is
refused before it changes anything (exit code 75), or with --wait waits for it. Only
a user who may write the file can take the lock; readers are never blocked, and a lock
never outlives its process. The lock holds over NFS too.

Nothing overwritten unseen: if another program replaced the file while the editor ran,
X first keeps this run's tree beside it (vaskfile-1.dat), then asks whether to replace
the file (the other version becomes the backup) or keep it.

A damaged file (bytes after its last record, which the load does not take) opens with
" File damaged: areactl check" in the menu panel; the save first keeps it as found
(vaskfile-damaged-1.dat). History: every save keeps the version it replaces in
.vaskfile.history/; areactl history, log and restore show and bring them back.

Pasting: where the terminal marks pastes, a paste is typed into the lines M asks for
(name, list number) or the text of /; anywhere else it beeps and runs no key.

Exit codes: 0 left with X or Esc; 1 the file was refused (more than 1000 records, a
link of another user), standard input or output is no terminal, the terminal cannot
move its cursor (TERM=dumb: set TERM to its type), or --directory names no entry; 2 to 203 the run-time error's number (2 also when PATH names nothing);
10 the other program's version was replaced; 11 it was kept; 64 a wrong command line;
75 another program holds the file for writing; 255 Ctrl-C.)";

// A path given as "folder/" names the folder; the slashes go so that the file's name
// reads "folder/vaskfile.dat".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The structure file that PATH names: PATH itself when it is a file, its vaskfile.dat
// when it is a folder. Links are followed, as the save follows them. A name that the
// system cannot look at (a folder that may not be searched) is taken as a file, so
// that loading it stops with the error number that says why. Anything else leaves
// file empty and says in problem what PATH is instead; missing tells that the file
// does not exist, which ends the program with the code of a file not found, as a
// missing vaskfile.dat does without PATH.
std::string StructureFileOf(const std::string& given, std::string& problem, bool& missing) {
  struct stat status {};
  if (stat(given.c_str(), &status) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return given;
    // The command is quoted as a shell reads it, so that pasted it makes exactly this file.
    problem = Printable(given) + ": no such file or folder (areactl init" + PathArgument(given) +
              " makes an empty structure file)";
    missing = true;
    return "";
  }
  if (S_ISREG(status.st_mode)) return given;
  if (!S_ISDIR(status.st_mode)) {
    problem = Printable(given) + ": neither a folder nor a structure file";
    return "";
  }
  const std::string folder = WithoutTrailingSlashes(given);
  const std::string file = (folder == "/" ? "" : folder) + "/" + kStructureFileName;
  if (stat(file.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    problem = Printable(given) + ": the folder holds no " + kStructureFileName + " (areactl init" +
              PathArgument(file) + " makes an empty one)";
    missing = true;
    return "";
  }
  return file;
}

CommandLine Refuse(const std::string& problem, const HelpFormatter& help, const CLI::App& app,
                   std::ostream& err) {
  err << CommandLineRefusal("areaedit", problem, help.UsageOf(&app));
  return {false, kUsageExitCode, {}, false, {}};
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv, std::ostream& out,
                            std::ostream& err) {
  // Started as it mostly is, without arguments, there is nothing to parse: the defaults
  // are the answer, and the parser's setup (122,000 instructions, the key list for its
  // help included) stays out of the start-up.
  if (argc <= 1) return {true, 0, {}, false, {}};
  CLI::App app{kDescription, "areaedit"};
  const auto help = std::make_shared<HelpFormatter>();
  help->SetUsage(&app, kUsage);
  app.formatter(help);
  app.set_help_flag("-h,--help", "show this help and end");
  app.set_version_flag("--version", std::string("areaedit ") + AREAEDIT_VERSION,
                       "show the version and end");
  // The keys come from the loop's own table, as the F1 panel does.
  app.footer(KeyListText() + kFooter);
  CommandLine result{true, 0, {}, false, {}};
  std::string given;
  app.add_flag("--read-only", result.Options.ReadOnly,
               "open the file for reading only; nothing is saved")
      ->disable_flag_override();  // "--read-only=no" would read as the opposite of its name
  std::string wait;
  CLI::Option* waitOption = app.add_flag(
      "--wait{forever}", wait,
      "while another program holds the file for writing, wait for it (--wait=SECONDS: at "
      "most that long) instead of ending with exit code 75");
  CLI::Option* picture = app.add_flag(
      "--svg", result.Picture,
      "write the editor's first screen for PATH to standard output as SVG, without touching "
      "the terminal; the file is opened for reading only");
  picture->disable_flag_override();
  app.add_option("--directory", result.PictureDirectory,
                 "with --svg: show this directory, named as areactl names entries "
                 "(Games/Arcade, or @17 for slot 17)")
      ->option_text("TREEPATH")
      ->needs(picture);
  CLI::Option* path =
      app.add_option("PATH", given,
                     "a folder holding vaskfile.dat, or a structure file under any name "
                     "(default: vaskfile.dat in the current folder)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return {false, app.exit(help, out, err), {}, false, {}};
  } catch (const CLI::CallForVersion& version) {
    return {false, app.exit(version, out, err), {}, false, {}};
  } catch (const CLI::ParseError& error) {
    return Refuse(CommandLineProblem(error), *help, app, err);
  }
  if (waitOption->count() > 0 && !ReadWaitSeconds(wait, result.Options.WaitSeconds)) {
    return Refuse("--wait takes a whole number of seconds, up to a day: --wait=" + Printable(wait) +
                      " is none",
                  *help, app, err);
  }
  // An empty PATH, as an unset variable gives it, is refused rather than taken for the
  // current folder: a script that meant another board must not edit this one.
  if (path->count() > 0 && given.empty()) {
    return Refuse("an empty PATH names no file or folder", *help, app, err);
  }
  if (!given.empty()) {
    std::string problem;
    bool missing = false;
    result.Options.Path = StructureFileOf(given, problem, missing);
    if (missing) {
      err << "areaedit: " << problem << "\n";
      return {false, error::FileNotFound, {}, false, {}};
    }
    if (!problem.empty()) return Refuse(problem, *help, app, err);
  }
  return result;
}

}  // namespace areaedit
