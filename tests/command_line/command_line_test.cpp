// The editor's command line, read in this process: what it asks the program to do,
// and what it writes, for each kind of PATH a user or an attacker can give.
#include "command_line/command_line.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/storage_support.hpp"

namespace areaedit {
namespace {

using testing::Bytes;
using testing::WriteFile;

struct ParsedLine {
  CommandLine result;
  std::string out;
  std::string err;
};

ParsedLine Read(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "areaedit");
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  ParsedLine run;
  run.result = ReadCommandLine(static_cast<int>(argv.size()), argv.data(), run.out, run.err);
  return run;
}

class EditorCommandLine : public testing::InTemporaryFolder {};

TEST_F(EditorCommandLine, PathNamesTheFileToEdit) {
  const Bytes empty = {0, 0};
  WriteFile("vaskfile.dat", empty);
  WriteFile("board2.struct", empty);
  std::filesystem::create_directories("boards/one");
  WriteFile("boards/one/vaskfile.dat", empty);
  std::filesystem::create_symlink("boards/one", "linked");
  std::filesystem::create_symlink("board2.struct", "link.dat");
  const struct {
    std::vector<std::string> arguments;
    std::string path;
    bool readOnly;
  } cases[] = {
      {{}, "vaskfile.dat", false},
      {{"--read-only"}, "vaskfile.dat", true},
      {{"board2.struct"}, "board2.struct", false},
      {{"board2.struct", "--read-only"}, "board2.struct", true},
      {{"boards/one"}, "boards/one/vaskfile.dat", false},
      {{"boards/one//"}, "boards/one/vaskfile.dat", false},
      {{"."}, "./vaskfile.dat", false},
      {{"linked"}, "linked/vaskfile.dat", false},
      {{"link.dat"}, "link.dat", false},
      {{"--", "board2.struct"}, "board2.struct", false},
  };
  for (const auto& c : cases) {
    const ParsedLine run = Read(c.arguments);
    SCOPED_TRACE(c.path);
    EXPECT_TRUE(run.result.RunEditor) << run.err;
    EXPECT_EQ(run.result.Options.Path, c.path);
    EXPECT_EQ(run.result.Options.ReadOnly, c.readOnly);
    EXPECT_EQ(run.out + run.err, "");
  }
}

// Without arguments the parser is not set up at all: what that start is given must be
// what the parser gives for an empty command line ("--" ends its options, then nothing).
TEST(EditorCommandLineDefaults, NoArgumentsReadAsTheParserReadsNone) {
  const ParsedLine none = Read({});
  const ParsedLine parsed = Read({"--"});
  EXPECT_EQ(none.result.RunEditor, parsed.result.RunEditor);
  EXPECT_EQ(none.result.ExitCode, parsed.result.ExitCode);
  EXPECT_EQ(none.result.Options.Path, parsed.result.Options.Path);
  EXPECT_EQ(none.result.Options.ReadOnly, parsed.result.Options.ReadOnly);
  EXPECT_EQ(none.result.Options.WaitSeconds, parsed.result.Options.WaitSeconds);
  EXPECT_EQ(none.result.Picture, parsed.result.Picture);
  EXPECT_EQ(none.result.PictureDirectory, parsed.result.PictureDirectory);
  EXPECT_EQ(none.out + none.err, parsed.out + parsed.err);
}

// Each refusal says what was wrong in the program's own words, then the usage and
// where the help is; nothing on standard output.
TEST_F(EditorCommandLine, WrongCommandLinesEndWith64AndUsage) {
  WriteFile("a.dat", {0, 0});
  ASSERT_EQ(mkfifo("pipe.dat", 0600), 0);
  const struct {
    std::vector<std::string> arguments;
    std::string says;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-r"}, "unknown option '-r'"},
      {{"a.dat", "a.dat"}, "unexpected argument 'a.dat'"},
      {{"--read-only=yes"}, "--read-only takes no value"},
      {{"--svg=1"}, "--svg takes no value"},
      {{"--directory"}, "--directory needs a value"},
      {{"--directory", "Games"}, "--directory needs --svg"},
      {{"pipe.dat"}, "pipe.dat: neither a folder nor a structure file"},
      {{"/dev/null"}, "/dev/null: neither a folder nor a structure file"},
      {{""}, "an empty PATH names no file or folder"},  // as "$UNSET" gives it
      {{"--wait=soon"}, "--wait takes a whole number of seconds, up to a day: --wait=soon is none"},
      {{"--wait=-1"}, "--wait takes a whole number of seconds, up to a day: --wait=-1 is none"},
      {{"--svg", "--directory", "A", "--directory=B"}, "--directory is given more than once"},
      {{"--help", "--directory"}, "--directory needs a value"},  // stops the reading at once
      {{"a.dat", "b", "-x"}, "unexpected arguments 'b' '-x'"},   // in the order given
      {{"--", "a.dat", "--read-only"}, "unexpected argument '--read-only'"},
  };
  for (const auto& c : cases) {
    const ParsedLine run = Read(c.arguments);
    SCOPED_TRACE(c.arguments.front());
    EXPECT_FALSE(run.result.RunEditor);
    EXPECT_EQ(run.result.ExitCode, kUsageExitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "areaedit: " + c.says +
                           "\n"
                           "Usage: areaedit [--read-only] [--wait[=SECONDS]] [PATH]\n"
                           "       areaedit --svg [--directory TREEPATH] [PATH]\n"
                           "       areaedit -h | --help | --version\n"
                           "Try 'areaedit --help' for more information.\n");
  }
}

// A PATH that names nothing ends as a missing vaskfile.dat does without one: with the
// code of a file not found, and what makes one, quoted so that pasted into a shell it
// makes that file and runs nothing else.
TEST_F(EditorCommandLine, APathThatDoesNotExistEndsWithTheCodeOfAMissingFile) {
  std::filesystem::create_directory("empty");
  std::filesystem::create_directory("sp ace;$(id)'q");
  WriteFile("a.dat", {0, 0});
  const struct {
    std::string path;
    std::string says;
  } cases[] = {
      {"missing.dat", "missing.dat: no such file or folder (areactl init missing.dat"},
      {"empty", "empty: the folder holds no vaskfile.dat (areactl init empty/vaskfile.dat"},
      {"a.dat/x", "a.dat/x: no such file or folder"},
      {"vaskfile.dat", "vaskfile.dat: no such file or folder (areactl init makes"},
      {"sp ace;touch $(id)'q/n.dat",
       "sp ace;touch $(id)'q/n.dat: no such file or folder "
       "(areactl init 'sp ace;touch $(id)'\\''q/n.dat' makes"},
      {"sp ace;$(id)'q",
       "sp ace;$(id)'q: the folder holds no vaskfile.dat "
       "(areactl init 'sp ace;$(id)'\\''q/vaskfile.dat' makes"},
  };
  for (const auto& c : cases) {
    const ParsedLine run = Read({c.path});
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(run.result.RunEditor);
    EXPECT_EQ(run.result.ExitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("areaedit: " + c.says, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("Usage:"), std::string::npos) << run.err;
  }
}

// A name made to drive the terminal (clear the screen, retitle the window, an
// eight-bit CSI) is shown with its control characters as '?'.
TEST_F(EditorCommandLine, ControlCharactersOfANameNeverReachTheTerminal) {
  for (const std::string name : {"\x1b[2J\x1b]0;owned\x07.dat", "a\r\nb.dat",
                                 "c\xc2\x9b"
                                 "2J.dat"}) {
    const ParsedLine run = Read({name});
    EXPECT_EQ(run.result.ExitCode, 2);
    for (const char c : run.err) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F && byte != 0x9B))
          << int(byte) << " in " << run.err;
    }
    EXPECT_NE(run.err.find(".dat: no such file or folder"), std::string::npos) << run.err;
  }
}

// Help and version are given whatever else the line holds, but for a mistake that stops
// the reading before it ends; a version asked for goes before help. An argument that
// names no option ("-5", "---x") is a PATH.
TEST_F(EditorCommandLine, HelpAndVersionGoBeforeSurplusArguments) {
  const struct {
    std::vector<std::string> arguments;
    std::string starts;
  } cases[] = {
      {{"--bogus", "--help"}, "Usage: areaedit"}, {{"-hr"}, "Usage: areaedit"},
      {{"a", "b", "-h"}, "Usage: areaedit"},      {{"--help", "--version"}, "areaedit 1."},
      {{"x", "--version"}, "areaedit 1."},
  };
  for (const auto& c : cases) {
    const ParsedLine run = Read(c.arguments);
    SCOPED_TRACE(c.arguments.front());
    EXPECT_EQ(run.result.ExitCode, 0);
    EXPECT_EQ(run.out.rfind(c.starts, 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  for (const std::string path : {"-5", "---x", "--!x"}) {
    const ParsedLine run = Read({path});
    EXPECT_EQ(run.result.ExitCode, 2) << run.err;
    EXPECT_EQ(run.err.rfind("areaedit: " + path + ": no such file or folder", 0), 0u) << run.err;
  }
}

// --help names every key of the loop, the old and the new, and the read-only mode.
TEST_F(EditorCommandLine, HelpListsEveryKeyAndVersionItsNumber) {
  const ParsedLine help = Read({"--help"});
  EXPECT_FALSE(help.result.RunEditor);
  EXPECT_EQ(help.result.ExitCode, 0);
  EXPECT_EQ(help.err, "");
  for (const char* line : {"Up, Down, PgUp, PgDn", "Enter, Right", "\n  Left ", "\n  M ", "\n  D ",
                           "\n  E ", "\n  C ", "\n  U, R ", "\n  /, N ", "\n  T, P ", "\n  F1 ",
                           "\n  X, Esc ", "\n  Ctrl-C ", "--read-only", "PATH", "Exit codes:"}) {
    EXPECT_NE(help.out.find(line), std::string::npos) << line;
  }
  const ParsedLine version = Read({"--version"});
  EXPECT_FALSE(version.result.RunEditor);
  EXPECT_EQ(version.result.ExitCode, 0);
  EXPECT_EQ(version.out.rfind("areaedit ", 0), 0u) << version.out;
  EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace areaedit
