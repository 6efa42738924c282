#include "command_line/command_line.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "application/key_table.hpp"
#include "application/load_hints.hpp"
#include "base/error_numbers.hpp"
#include "command_line/help_layout.hpp"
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

// Written out rather than given to an option parser: the library both programs could
// share brings the iostreams into the editor, and with them a third of its code and
// 0.7 MB of its start's memory, for four options; getopt_long would take any
// abbreviation ("--re" as --read-only) and say its errors in its own words. The reading
// below is the one areactl's parser gives, mistakes and their messages included.

enum class Takes : uint8_t {
  Nothing,   // a flag: "--name=" is taken as the flag, "--name=VALUE" refused
  MaybeOne,  // --wait, --wait=SECONDS: never the next argument
  One,       // --directory VALUE or --directory=VALUE
};

struct EditorOption {
  const char* Name;  // without the dashes
  Takes Value;
  const char* ValueName;  // shown in the help after the name, where there is one
  const char* Description;
};

// In the order the help lists them, after -h, --help and --version.
constexpr EditorOption kOptions[] = {
    {"read-only", Takes::Nothing, "", "open the file for reading only; nothing is saved"},
    {"wait", Takes::MaybeOne, "",
     "while another program holds the file for writing, wait for it (--wait=SECONDS: at "
     "most that long) instead of ending with exit code 75"},
    {"svg", Takes::Nothing, "",
     "write the editor's first screen for PATH to standard output as SVG, without touching "
     "the terminal; the file is opened for reading only"},
    {"directory", Takes::One, "TREEPATH",
     "with --svg: show this directory, named as areactl names entries "
     "(Games/Arcade, or @17 for slot 17)"},
};

constexpr const char* kPathDescription =
    "a folder holding vaskfile.dat, or a structure file under any name "
    "(default: vaskfile.dat in the current folder)";

std::string HelpText() {
  std::string out = UsageText(kUsage) + WrapText(kDescription, 0, 0);
  out += "\nArguments:\n" + HelpEntry("PATH", kPathDescription);
  out += "\nOptions:\n" + HelpEntry("-h, --help", "show this help and end") +
         HelpEntry("--version", "show the version and end");
  for (const EditorOption& option : kOptions) {
    const std::string value = *option.ValueName != '\0' ? std::string(" ") + option.ValueName : "";
    out += HelpEntry(std::string("--") + option.Name + value, option.Description);
  }
  // The keys come from the loop's own table, as the F1 panel does.
  return out + "\n" + Reflowed(KeyListText() + kFooter);
}

// What the arguments said, before any of it is judged.
struct GivenArguments {
  bool Help = false;
  bool Version = false;
  std::string Mistake;  // the first that stops the reading at once
  // Unknown options and surplus arguments, in order.
  std::vector<std::string> Extra;
  bool ExtraIsOption = false;                            // what the only one is, where there is one
  std::vector<std::string> Values[std::size(kOptions)];  // each time an option was given
  bool PathGiven = false;
  std::string Path;
};

// "-5", "- x", "--!x", "---x": an argument that names no option (after its dashes a
// blank, a line break, '!' or '-', or after one dash a digit), so a PATH or a surplus one.
bool NamesNoOption(std::string_view argument) {
  const bool isLong = argument[1] == '-';
  const char first = argument[isLong ? 2 : 1];
  if (first == ' ' || first == '\n' || first == '!' || first == '-') return true;
  return !isLong && first >= '0' && first <= '9';
}

void AddExtra(std::string_view argument, bool option, GivenArguments& given) {
  given.Extra.emplace_back(argument);
  given.ExtraIsOption = option;
}

void TakeArgument(std::string_view argument, GivenArguments& given) {
  if (given.PathGiven) {
    AddExtra(argument, false, given);
  } else {
    given.PathGiven = true;
    given.Path = argument;
  }
}

const EditorOption* OptionNamed(std::string_view name) {
  for (const EditorOption& option : kOptions) {
    if (name == option.Name) return &option;
  }
  return nullptr;
}

// One "--name" or "--name=value" argument; at is moved past a value taken from the next.
void ReadLongOption(const std::vector<std::string_view>& arguments, size_t& at,
                    GivenArguments& given) {
  const std::string_view argument = arguments[at].substr(2);
  const size_t equals = argument.find('=');
  const std::string_view name = argument.substr(0, equals);
  const bool hasValue = equals != std::string_view::npos;
  const std::string_view value = hasValue ? argument.substr(equals + 1) : std::string_view{};
  if (name == "help" || name == "version") {
    (name == "help" ? given.Help : given.Version) = true;
    return;
  }
  const EditorOption* option = OptionNamed(name);
  if (option == nullptr) {
    AddExtra(arguments[at], true, given);
    return;
  }
  std::vector<std::string>& values = given.Values[option - kOptions];
  const std::string shown = std::string("--") + option->Name;
  switch (option->Value) {
    case Takes::Nothing:
      if (!value.empty()) given.Mistake = shown + " takes no value";
      values.emplace_back();
      return;
    case Takes::MaybeOne:
      values.emplace_back(value.empty() ? "forever" : value);
      return;
    case Takes::One:
      if (!hasValue && at + 1 < arguments.size()) {
        values.emplace_back(arguments[++at]);
      } else if (!value.empty()) {
        values.emplace_back(value);
      } else {
        given.Mistake = shown + " needs a value";
      }
      if (values.size() > 1) given.Mistake = shown + " is given more than once";
      return;
  }
}

GivenArguments ReadArguments(int argc, const char* const* argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  GivenArguments given;
  bool optionsEnded = false;
  for (size_t at = 0; at < arguments.size() && given.Mistake.empty(); ++at) {
    const std::string_view argument = arguments[at];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      TakeArgument(argument, given);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (NamesNoOption(argument)) {
      TakeArgument(argument, given);
    } else if (argument[1] != '-') {
      // Short options: -h is the only one, and may lead a cluster ("-hr" asks for help).
      if (argument[1] == 'h') {
        given.Help = true;
      } else {
        AddExtra(argument, true, given);
      }
    } else {
      ReadLongOption(arguments, at, given);
    }
  }
  return given;
}

// The surplus in the program's words: "unknown option '--x'", "unexpected argument
// 'x'", or all of them as "unexpected arguments 'x' '--y'".
std::string SurplusProblem(const GivenArguments& given) {
  if (given.Extra.size() == 1) {
    return Printable((given.ExtraIsOption ? "unknown option '" : "unexpected argument '") +
                     given.Extra[0] + "'");
  }
  std::string listed;
  for (const std::string& argument : given.Extra)
    listed += (listed.empty() ? "'" : " '") + argument + "'";
  return Printable("unexpected arguments " + listed);
}

CommandLine Refuse(const std::string& problem, std::string& err) {
  err += CommandLineRefusal("areaedit", problem, UsageText(kUsage));
  return {false, kUsageExitCode, {}, false, {}};
}

CommandLine Ended(int exitCode) {
  return {false, exitCode, {}, false, {}};
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv, std::string& out, std::string& err) {
  // Started as it mostly is, without arguments, there is nothing to read: the defaults
  // are the answer.
  if (argc <= 1) return {true, 0, {}, false, {}};
  GivenArguments given = ReadArguments(argc, argv);
  if (!given.Mistake.empty()) return Refuse(Printable(given.Mistake), err);
  if (given.Version) {
    out += std::string("areaedit ") + AREAEDIT_VERSION + "\n";
    return Ended(0);
  }
  if (given.Help) {
    out += HelpText();
    return Ended(0);
  }
  const std::vector<std::string>& readOnly = given.Values[0];
  const std::vector<std::string>& wait = given.Values[1];
  const std::vector<std::string>& picture = given.Values[2];
  const std::vector<std::string>& directory = given.Values[3];
  if (!directory.empty() && picture.empty()) return Refuse("--directory needs --svg", err);
  if (!given.Extra.empty()) return Refuse(SurplusProblem(given), err);
  CommandLine result;
  result.RunEditor = true;
  result.Picture = !picture.empty();
  if (!directory.empty()) result.PictureDirectory = directory.back();
  result.Options.ReadOnly = !readOnly.empty();
  if (!wait.empty() && !ReadWaitSeconds(wait.back(), result.Options.WaitSeconds)) {
    return Refuse("--wait takes a whole number of seconds, up to a day: --wait=" +
                      Printable(wait.back()) + " is none",
                  err);
  }
  // An empty PATH, as an unset variable gives it, is refused rather than taken for the
  // current folder: a script that meant another board must not edit this one.
  if (given.PathGiven && given.Path.empty()) {
    return Refuse("an empty PATH names no file or folder", err);
  }
  if (given.PathGiven) {
    std::string problem;
    bool missing = false;
    result.Options.Path = StructureFileOf(given.Path, problem, missing);
    if (missing) {
      err += "areaedit: " + problem + "\n";
      return Ended(error::FileNotFound);
    }
    if (!problem.empty()) return Refuse(problem, err);
  }
  return result;
}

}  // namespace areaedit
