// Whole runs of the built areactl in a fresh folder: exit codes, output, and the files
// it leaves behind.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "file_io.hpp"
#include "fixtures.hpp"
#include "run_support.hpp"
#include "storage/storage_support.hpp"

namespace areaedit::testing {
namespace {

// Runs the built areactl through a shell and compares its exit code, both output streams and the
// resulting files with fixed expectations. Areactl() sends the streams to run.out and run.err in
// the working folder, reads them back into a ToolRun and deletes them, so a test that lists the
// folder sees only its own files and areactl's. Inputs are laid down first as small structure
// files or JSON text, by relative name. The last test instead calls areactl::RunAreactl in process
// with an argument array, because its paths hold bytes a shell would interpret.
struct ToolRun {
  // Lies outside the 0 to 255 of an exit status, so a run that never ended normally matches no
  // expected code.
  int code = -1;
  std::string out;
  std::string err;
};

// Copies by range, not as a C string, so a NUL in the output does not cut the text short.
std::string AsText(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// arguments is pasted into a shell command line: the tests pass plain words only.
ToolRun Areactl(const std::string& arguments, const std::string& input = "/dev/null") {
  // Nothing is quoted, neither AREACTL_PATH nor input, so none of the parts may hold a space or a
  // shell character. With the default input, a subcommand that reads standard input meets its end
  // at once and does not wait for a terminal.
  const std::string command =
      std::string(AREACTL_PATH) + " " + arguments + " >run.out 2>run.err <" + input;
  const int status = std::system(command.c_str());
  ToolRun run;
  // system() returns a wait status, not the exit code, so the code has to be taken out with the
  // macros. A shell that did not exit normally gives -1.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = AsText(ReadFile("run.out"));
  run.err = AsText(ReadFile("run.err"));
  // Must come after both reads. Left in place, the captures would turn up in the OtherNames check
  // of a later test step.
  std::filesystem::remove("run.out");
  std::filesystem::remove("run.err");
  return run;
}

class AreactlRun : public InTemporaryFolder {};

// The table fixes what each code means: 0 for done, 1 for problems found or a refusal, 2 for a
// file that cannot be used, 64 for a wrong command line. The rows share one folder and run in
// order, so a row that wrote a file would change what the later ones see.
TEST_F(AreactlRun, ExitCodes) {
  WriteFile("clean.dat", File({Directory("d", 0), List("l", 1, 3)}));
  // Two names at the top that differ only in case: check still exits 0.
  WriteFile("noticed.dat", File({List("x", 0), List("X", 0)}));
  // y sits in slot 2 and names slot 5 as its Parent, but the file holds only two records, so check
  // finds a problem and exits 1. tree exits 0 on the same file.
  WriteFile("broken.dat", File({List("x", 0), List("y", 5)}));
  // The count given is 3 but one record follows. check exits 1 for it, while tree and export still
  // show what is there and exit 0.
  WriteFile("short.dat", File(3, {List("x", 0)}));
  // One more than the 1000 slots a structure has.
  WriteFile("many.dat", File(1001, {}));
  std::filesystem::create_directory("folder.dat");
  const struct {
    const char* arguments;
    int code;
  } cases[] = {
      {"check clean.dat", 0},
      {"check noticed.dat", 0},
      {"check broken.dat", 1},
      {"check short.dat", 1},
      {"check --json broken.dat", 1},
      {"check missing.dat", 2},
      {"check folder.dat", 2},
      {"check", 2},  // no vaskfile.dat here
      {"tree clean.dat", 0},
      {"tree broken.dat", 0},
      {"tree short.dat", 0},  // what it holds, with a warning
      {"tree many.dat", 0},
      {"export short.dat", 0},
      {"export missing.dat", 2},
      {"import missing.json new.dat", 2},
      {"init no/such/folder/x.dat", 2},
      {"init clean.dat", 1},
      {"", 64},
      {"frobnicate", 64},
      {"check --colour", 64},
      {"import", 64},
      {"add New clean.dat", 64},  // neither --list N nor --directory
      {"add New --list 3 --directory clean.dat", 64},
      {"diff clean.dat", 64},
      {"--help", 0},
      {"check --help", 0},
      {"import --help", 0},
      {"--version", 0},
  };
  for (const auto& c : cases) {
    const ToolRun run = Areactl(c.arguments);
    EXPECT_EQ(run.code, c.code) << c.arguments << "\n" << run.out << run.err;
  }
}

// A wrong command line says what is wrong in areactl's words, after the subcommand's
// name, then that subcommand's usage and where its help is.
TEST_F(AreactlRun, AWrongCommandLineSaysWhatAndEndsWithTheUsage) {
  const struct {
    const char* arguments;
    const char* err;
  } cases[] = {
      {"frobnicate",
       "areactl: no subcommand 'frobnicate'\nUsage: areactl SUBCOMMAND [ARGUMENTS]\n"
       "Try 'areactl --help' for more information.\n"},
      {"add",
       "areactl: add: missing PATH\nUsage: areactl add PATH --list N [FILE]\n"
       "       areactl add PATH --directory [FILE]\n"
       "Try 'areactl add --help' for more information.\n"},
      {"add New", "areactl: add: give --list N or --directory\n"},
      {"add New --list", "areactl: add: --list needs a value\n"},
      {"add New --list 3 --directory", "areactl: add: --list and --directory exclude each other\n"},
      {"check --colour",
       "areactl: check: unknown option '--colour'\n"
       "Usage: areactl check [--json] [FILE]\n"
       "Try 'areactl check --help' for more information.\n"},
      {"check a b c", "areactl: check: unexpected arguments 'b' 'c'\n"},
      {"diff a", "areactl: diff: missing B\nUsage: areactl diff [--json] A B\n"},
      {"renumber x", "areactl: renumber: missing N\n"},
      {"rm --dry-run=no Games", "areactl: rm: --dry-run takes no value\n"},
      {"--json check",
       "areactl: unknown option '--json' (options follow the subcommand)\n"
       "Usage: areactl SUBCOMMAND [ARGUMENTS]\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Areactl(c.arguments);
    EXPECT_EQ(run.code, 64) << c.arguments;
    // The complaint and the usage belong on standard error alone, so a pipe reading standard
    // output gets nothing.
    EXPECT_EQ(run.out, "") << c.arguments;
    // rfind with position 0 can match only at the start, so this is a prefix test. It lets a row
    // such as "add New" give just the first line; the expectation after it checks the ending for
    // every row.
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << c.arguments << "\n" << run.err;
    EXPECT_TRUE(run.err.ends_with(" --help' for more information.\n")) << run.err;
  }
}

// A file that cannot be read is told in areactl's words, then the system's reason;
// a folder named as the file to write gets no advice that would fail (--force).
TEST_F(AreactlRun, AFileThatCannotBeUsedIsToldWithTheSystemsReason) {
  std::filesystem::create_directory("board");
  WriteFile("tree.json", Chars(R"({"entries": []})"));
  // A plain blocking open of a FIFO for reading waits until a writer comes, and none ever does
  // here. A check that opened it that way would hang instead of giving the expected exit 2.
  ASSERT_EQ(mkfifo("pipe.dat", 0600), 0);
  const struct {
    const char* arguments;
    int code;
    const char* err;
  } cases[] = {
      {"check board", 2, "areactl: board: access denied: Is a directory (error 5)\n"},
      {"check board/x/y.dat", 2, "areactl: board/x/y.dat: the folder does not exist (error 3)\n"},
      {"check tree.json/x.dat", 2,
       "areactl: tree.json/x.dat: the folder does not exist: Not a directory (error 3)\n"},
      {"check gone.dat", 2, "areactl: gone.dat: the file does not exist (error 2)\n"},
      {"check pipe.dat", 2,
       "areactl: pipe.dat: access denied (a read-only file, or a folder or other non-file in "
       "the way) (error 5)\n"},
      {"import gone.json", 2, "areactl: gone.json: cannot be read: No such file or directory\n"},
      {"import tree.json board", 2,
       "areactl: board: is a folder; name the structure file (board/vaskfile.dat)\n"},
      {"import --force tree.json board/", 2,
       "areactl: board/: is a folder; name the structure file (board/vaskfile.dat)\n"},
      {"init board", 2,
       "areactl: board: is a folder; name the structure file (board/vaskfile.dat)\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Areactl(c.arguments);
    EXPECT_EQ(run.code, c.code) << c.arguments;
    // Compared whole, not by prefix as for wrong command lines, so a usage text or any other extra
    // line fails.
    EXPECT_EQ(run.err, c.err) << c.arguments;
  }
  // Neither the refused imports nor the refused init may leave a new or temporary file behind.
  EXPECT_EQ(OtherNames({"board", "tree.json", "pipe.dat"}), std::vector<std::string>{});
}

// A new subcommand has to be added in four places together: the help's list, the help's examples,
// the README and the array in the loop below.
TEST_F(AreactlRun, HelpAndVersion) {
  EXPECT_EQ(Areactl("--version").out, "areactl 1.0.0\n");
  const ToolRun help = Areactl("--help");
  // Every subcommand that --help lists has an example there and in the README.
  const size_t listed = help.out.find("Subcommands:");
  ASSERT_NE(listed, std::string::npos) << help.out;
  const size_t examples = help.out.find("Examples:");
  ASSERT_NE(examples, std::string::npos) << help.out;
  // Cuts out the text between the two headings, so a command that appears only in an example does
  // not count as listed. This relies on the headings standing in this order.
  const std::string list = help.out.substr(listed, examples - listed);
  // A README that cannot be opened reads as empty text, and then each README expectation in the
  // loop fails.
  std::ifstream readmeFile(std::string(EXAMPLES_DIR) + "/../README.md");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string readme((std::istreambuf_iterator<char>(readmeFile)),
                           std::istreambuf_iterator<char>());
  int commands = 0;
  for (const char* command :
       {"check", "tree", "export", "import", "init", "add", "rm", "mv", "rename", "renumber",
        "find", "fix", "diff", "log", "history", "restore"}) {
    // The line start, the two-space indent and the closing space make this match a whole entry,
    // not a word inside a description.
    EXPECT_NE(list.find(std::string("\n  ") + command + " "), std::string::npos) << command;
    EXPECT_NE(help.out.find(std::string("  areactl ") + command + " ", examples), std::string::npos)
        << command;
    EXPECT_NE(readme.find(std::string("\nareactl ") + command + " "), std::string::npos) << command;
    ++commands;
  }
  // and nothing is listed that the loop above does not know
  size_t lines = 0;
  for (size_t at = list.find("\n  "); at != std::string::npos; at = list.find("\n  ", at + 1)) {
    // at + 3 is the first character after the newline and two spaces. "\n  check" counts as an
    // entry; a continuation line indented deeper has a space there and does not. At the very end
    // of the string the index still reads a valid NUL.
    if (list[at + 3] != ' ') ++lines;
  }
  EXPECT_EQ(lines, static_cast<size_t>(commands)) << list;
  EXPECT_NE(Areactl("import --help").out.find("--force"), std::string::npos);
  EXPECT_NE(Areactl("frobnicate").err.find("no subcommand 'frobnicate'"), std::string::npos);
  // Without arguments: a wrong command line, which says what is missing and where
  // the help is, on standard error.
  const ToolRun bare = Areactl("");
  EXPECT_EQ(bare.code, 64);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err,
            "areactl: missing subcommand\nUsage: areactl SUBCOMMAND [ARGUMENTS]\n"
            "Try 'areactl --help' for more information.\n");
}

TEST_F(AreactlRun, CheckPrintsOneLinePerFindingAndJsonOnRequest) {
  // The file has this name because check runs below without a FILE and then takes vaskfile.dat.
  // Slots count from 1, so y is slot 2.
  WriteFile("vaskfile.dat", File({List("x", 0), List("y", 5)}));
  const ToolRun text = Areactl("check");
  EXPECT_EQ(text.out,
            "vaskfile.dat: slot 2: the Parent 5 is a free slot\n"
            "vaskfile.dat: 2 records read, 1 problem, 0 notices\n");
  const ToolRun json = Areactl("check --json");
  // parse throws on anything but a single JSON document, which fails the test, so standard output
  // must hold the JSON and no summary line.
  const auto parsed = nlohmann::json::parse(json.out);
  EXPECT_EQ(parsed["problems"], 1);
  EXPECT_EQ(parsed["findings"][0]["kind"], "parent-free");
  EXPECT_EQ(parsed["findings"][0]["slot"], 2);
  const ToolRun missing = Areactl("check gone.dat");
  EXPECT_EQ(missing.err, "areactl: gone.dat: the file does not exist (error 2)\n");
}

TEST_F(AreactlRun, ExportThenImportGivesTheIdenticalFile) {
  // Picks records that a trip through JSON could easily lose: a record flagged N and Y that still
  // carries a name and numbers, control bytes and a high byte in a name, a negative list number,
  // and a free slot at the end. The string_view is given its length because a plain literal would
  // end at the NUL inside "a\0b".
  const Bytes original = File({
      Directory("Games", 0),
      Record('N', 'Y', "left", 3, 9),
      List("\x01\x1b odd\xdb", 1, -7),
      List(std::string_view("a\0b", 3), 0, 300),
      FreeSlot(),
  });
  WriteFile("vaskfile.dat", original);
  const ToolRun exported = Areactl("export");
  ASSERT_EQ(exported.code, 0) << exported.err;
  WriteFile("area.json", Chars(exported.out));
  const ToolRun imported = Areactl("import area.json copy.dat");
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "copy.dat: 5 records written\n");
  EXPECT_EQ(ReadFile("copy.dat"), original);
  // Equal output for both files also shows that the export does not depend on the file's name.
  EXPECT_EQ(Areactl("export copy.dat").out, exported.out);
}

TEST_F(AreactlRun, ImportRefusesToReplaceWithoutForce) {
  const Bytes old = File({List("old", 0)});
  WriteFile("vaskfile.dat", old);
  WriteFile("area.json", Chars(R"({"entries": [{"name": "new", "listNumber": 4}]})"));
  const ToolRun refused = Areactl("import area.json");
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("already exists; add --force"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadFile("vaskfile.dat"), old);
  // A refusal comes before any step of the save, so not even a backup appears.
  EXPECT_FALSE(Exists("vaskfile.bak"));

  const ToolRun forced = Areactl("import --force area.json");
  EXPECT_EQ(forced.code, 0) << forced.err;
  // The JSON entry names no parent, so it lands at the top, with Parent 0.
  EXPECT_EQ(ReadFile("vaskfile.dat"), File({List("new", 0, 4)}));
  EXPECT_EQ(ReadFile("vaskfile.bak"), old);
}

TEST_F(AreactlRun, ImportRefusesBadInputAndWritesNothing) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"entries": [{"name": "this name is far too long for a slot"}]})",
       "areactl: bad.json: entries[0]: the name is 36 bytes in code page 437, more than 25\n"
       "areactl: out.dat was not written\n"},
      {R"({"entries": [)",
       "areactl: bad.json: not valid JSON: the text ends before the document is complete\n"
       "areactl: out.dat was not written\n"},
      {R"({"entries": [{"listNumber": 1e400}]})",
       "areactl: bad.json: not valid JSON: line 1, column 29: the number 1e400 is too large "
       "to hold\n"
       "areactl: out.dat was not written\n"},
      {R"({"entries": [{"name": "a"}], "entries": []})",
       "areactl: bad.json: not valid JSON: the key \"entries\" is given twice in the top "
       "object\n"
       "areactl: out.dat was not written\n"},
      {"{\"entries\": []}\n\n  ]",
       "areactl: bad.json: not valid JSON: line 3, column 3: more text after the end of the "
       "document\n"
       "areactl: out.dat was not written\n"},
  };
  for (const auto& c : cases) {
    WriteFile("bad.json", Chars(c.json));
    const ToolRun run = Areactl("import bad.json out.dat");
    EXPECT_EQ(run.code, 1) << c.json;
    // Lines and columns count from 1: in the listNumber row the text before the number fills
    // columns 1 to 28, so 1e400 is reported at column 29.
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(Exists("out.dat"));
  }
  // A 400-digit number and a document followed by a NUL and more, from standard input.
  WriteFile("huge.json", Chars("{\"entries\": [{\"slot\": " + std::string(400, '9') + "}]}"));
  // The part before the NUL is a valid document by itself. A reader that stopped at the NUL would
  // accept it and write out.dat.
  WriteFile("nul.json",
            Join({Chars(R"({"entries": [{"name": "a"}]})"), Bytes{0}, Chars("GARBAGE{{{")}));
  // Endless input is refused once it passes any structure's size, not read whole.
  const ToolRun endless = Areactl("import /dev/zero out.dat");
  EXPECT_EQ(endless.code, 1);
  EXPECT_EQ(endless.err,
            "areactl: /dev/zero: more than 16 MB, far more than any structure's JSON; out.dat "
            "was not written\n");
  EXPECT_FALSE(Exists("out.dat"));
  for (const char* input : {"huge.json", "nul.json"}) {
    // The path "-" reads standard input, which the shell takes from the named file, and the
    // message then names "-" as the file.
    const ToolRun run = Areactl("import - out.dat", input);
    EXPECT_EQ(run.code, 1) << input << run.err;
    EXPECT_NE(run.err.find("areactl: -: not valid JSON: line 1, column "), std::string::npos)
        << run.err;
    EXPECT_FALSE(Exists("out.dat"));
  }
}

TEST_F(AreactlRun, InitWritesAnEmptyStructureAndNeverReplaces) {
  const ToolRun made = Areactl("init");
  EXPECT_EQ(made.code, 0) << made.err;
  // An empty structure is two zero bytes with no record after them.
  EXPECT_EQ(ReadFile("vaskfile.dat"), (Bytes{0, 0}));
  WriteFile("vaskfile.dat", File({List("keep", 0)}));
  const ToolRun again = Areactl("init");
  EXPECT_EQ(again.code, 1);
  EXPECT_EQ(again.err, "areactl: vaskfile.dat already exists; init never replaces a file\n");
  EXPECT_EQ(ReadFile("vaskfile.dat"), File({List("keep", 0)}));
  // The link exists but its target does not, so a test that follows links would find nothing in
  // the way, and the write would then create nowhere.dat through it.
  std::filesystem::create_symlink("nowhere.dat", "dangling.dat");
  EXPECT_EQ(Areactl("init dangling.dat").code, 1);
  EXPECT_FALSE(Exists("nowhere.dat"));
}

TEST_F(AreactlRun, TreeAndExportOfTheShippedExample) {
  std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/vaskfile.dat", "vaskfile.dat");
  EXPECT_EQ(Areactl("check").code, 0);
  const ToolRun tree = Areactl("tree");
  EXPECT_EQ(tree.code, 0);
  // Both lines are sought as one string, so Mailers must come directly after its directory and two
  // spaces deeper.
  EXPECT_NE(tree.out.find("    Communications  [slot 10, directory, 2 entries]\n"
                          "      Mailers  [slot 12, list 31]\n"),
            std::string::npos)
      << tree.out;
  // The example is built from the hand-written tree beside it.
  const ToolRun rebuilt =
      Areactl(std::string("import ") + EXAMPLES_DIR + "/vaskfile.json rebuilt.dat");
  EXPECT_EQ(rebuilt.code, 0) << rebuilt.err;
  // Holds the two example files together: a change to vaskfile.json fails here until vaskfile.dat
  // is rebuilt from it.
  EXPECT_EQ(ReadFile("rebuilt.dat"), ReadFile("vaskfile.dat"));
}

// A folder given where a structure file is asked for exists: areactl says a folder is in
// the way, as for a folder with the file's name, never that the folder does not exist.
TEST_F(AreactlRun, AFolderGivenAsTheFileIsNamedAsOne) {
  std::filesystem::create_directory("board");
  // Five spellings of two folders: "." and "board/.." are the test's own folder, the others are
  // board.
  for (const char* path : {".", "board", "board/", "board/..", "board/."}) {
    for (const char* subcommand : {"check", "tree", "fix"}) {
      const AreactlResult run = RunTool({subcommand, path});
      SCOPED_TRACE(std::string(subcommand) + " " + path);
      EXPECT_EQ(run.code, 2);
      // The path is echoed exactly as given, not shortened or resolved.
      EXPECT_EQ(run.err.rfind("areactl: " + std::string(path) + ": ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(areactl::Explain(error::AccessDenied)), std::string::npos) << run.err;
    }
  }
}

// A folder's name is anyone's who may write the folder above it, and a script that
// walks boards passes it on: whatever areactl says about such a path, no control byte
// of it reaches the terminal (an escape sequence could move the cursor, rewrite what was
// said, or retitle the window), and the rest of the path stays readable.
TEST_F(AreactlRun, NoControlByteOfAPathReachesTheTerminal) {
  const std::string folder = "board\x1b]0;owned\x07\x1b[2J\xc2\x9b\x9b\x7f\r";
  // Each control character becomes one '?'. After "[2J" come four: the pair C2 9B is a single
  // character in UTF-8, then the lone 9B, 7F and the carriage return give one each.
  const std::string shown = "board?]0;owned??[2J????";
  std::filesystem::create_directory(folder);
  const std::string file = folder + "/vaskfile.dat";
  const std::string missing = folder + "/missing.dat";
  const std::string damaged = folder + "/damaged.dat";
  WriteFile(file, File({Directory("Games", 0), List("Arcade", 1, 11)}));
  // Loop is in slot 1 and names slot 1 as its own Parent, which gives check and fix something to
  // report.
  WriteFile(damaged, File({List("Loop", 1)}));
  std::filesystem::create_directory(folder + "/vaskfile.bak");  // no backup can be made
  // The rows share one file and follow on from each other: Games and Arcade fill slots 1 and 2, so
  // the added entry is aimed at slot 3, which later rows call @3. Exit codes are not compared,
  // since only the wording matters here.
  const std::vector<std::vector<std::string>> runs = {
      {"check", file},
      {"check", missing},
      {"check", damaged},
      {"tree", missing},
      {"tree", file + "x"},
      {"export", missing},
      {"find", "Arc", missing},
      {"diff", file, missing},
      {"add", "Games/New", "--list", "3", file},
      {"add", "Nowhere/New", "--list", "3", file},
      {"rm", "--dry-run", "Games/New", file},
      {"mv", "Games/New", "/", file},
      {"rename", "@3", "Newer", file},
      {"renumber", "@3", "4", file},
      {"rm", "@3", file},
      {"fix", damaged},
      {"fix", missing},
      {"init", file},
      {"init", folder + "/no/x.dat"},
      {"import", missing, file},
      {"import", "--force", file, file},
  };
  for (const auto& arguments : runs) {
    std::vector<const char*> argv{"areactl"};
    // argv borrows pointers into arguments, which outlives the call. No null pointer closes the
    // array, so the count passed along is its only end.
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out;
    std::ostringstream err;
    areactl::RunAreactl(static_cast<int>(argv.size()), argv.data(), out, err);
    const std::string said = out.str() + err.str();
    // Goes through Printable so that the trace of a failing run does not itself send the raw path
    // to the terminal.
    SCOPED_TRACE(arguments.front() + " " + areaedit::Printable(arguments.back()));
    // Dropping the path would also keep the control bytes out, so the cleaned form has to be
    // present in every run.
    EXPECT_NE(said.find(shown), std::string::npos) << said;
    for (const char c : said) {
      // Where char is signed, bytes from 0x80 up are negative and would wrongly fail the
      // comparison with 0x20. Such bytes pass this loop; the lone 9B is covered by the search for
      // the exact shown text.
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F)) << said;
    }
  }
}

}  // namespace
}  // namespace areaedit::testing
