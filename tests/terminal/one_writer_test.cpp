// One writer at a time, tried as an attacker would: two editors on one file, an
// editor and areactl's writing commands, a holder killed with SIGKILL, and a program
// that ignores the lock and replaces the file under a running editor.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/child_holder.hpp"
#include "terminal/editor_in_pty.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the harness's names read best unqualified

class OneWriter : public RealTerminal {
 protected:
  std::string Bytes(const fs::path& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  struct ToolRun {
    int code = -1;
    std::string output;
  };
  // areactl in the folder, with standard error in the output.
  ToolRun Areactl(const std::string& arguments) const {
    const std::string command =
        "cd '" + folder_.string() + "' && " AREACTL_BINARY " " + arguments + " 2>&1 </dev/null";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t got = 0; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      run.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  static void WaitForTheScreen(EditorInPty& editor) {
    ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
  }

  // Names in the folder, for checking that nothing was left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

constexpr int kLockHeldExitCode = 75;

// The second editor is refused before it touches the terminal, naming the file and the
// holder; --read-only is let in; --wait waits, and gets the file once the first has
// saved and left.
TEST_F(OneWriter, SecondEditorIsRefusedUntilTheFirstLeaves) {
  EditorInPty first(folder_, {});
  WaitForTheScreen(first);
  const std::string holder = "process " + std::to_string(first.Pid());
  LaunchOptions byFolder;
  byFolder.arguments = {folder_.string()};
  for (const LaunchOptions& options : {LaunchOptions{}, byFolder}) {
    EditorInPty second(folder_, options);
    const int status = second.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kLockHeldExitCode) << status;
    EXPECT_NE(second.Written().find("vaskfile.dat"), std::string::npos) << second.Written();
    EXPECT_NE(second.Written().find(holder), std::string::npos) << second.Written();
    EXPECT_NE(second.Written().find("--read-only"), std::string::npos) << second.Written();
    EXPECT_NE(second.Written().find("--wait"), std::string::npos) << second.Written();
    EXPECT_EQ(second.Written().find('\x1b'), std::string::npos) << "the terminal is untouched";
    EXPECT_EQ(second.ModeDifference(), "");
  }
  {
    LaunchOptions readOnly;
    readOnly.arguments = {"--read-only"};
    EditorInPty reader(folder_, readOnly);
    WaitForTheScreen(reader);
    EXPECT_TRUE(reader.ScreenShows("Read-only: nothing is saved"));
    reader.Send("x");
    EXPECT_EQ(reader.WaitForEnd(), 0);
  }
  // A wait says whom it waits for on the terminal's own line, before the screen is
  // taken; a refusal after a bounded wait says it waited instead of advising a wait.
  LaunchOptions patient;
  patient.arguments = {"--wait"};
  EditorInPty waiting(folder_, patient);
  const std::string waitLine = "areaedit: waiting for another program (" + holder +
                               "), which holds vaskfile.dat for writing (Ctrl+C gives up)";
  EXPECT_TRUE(
      waiting.PumpUntil([&] { return waiting.Written().find(waitLine) != std::string::npos; }, 5s))
      << waiting.Written();
  EXPECT_FALSE(waiting.PumpUntil([&] { return waiting.ScreenShows("Your Selection:"); }, 1s))
      << "waits while the first holds the file";
  EXPECT_EQ(waiting.Written().find('\x1b'), std::string::npos) << "the terminal is untouched";
  first.Send("x");
  EXPECT_EQ(first.WaitForEnd(), 0);
  WaitForTheScreen(waiting);
  waiting.Send("x");
  EXPECT_EQ(waiting.WaitForEnd(), 0);
  // A bounded wait gives up with the refusal.
  EditorInPty next(folder_, {});
  WaitForTheScreen(next);
  LaunchOptions briefly;
  briefly.arguments = {"--wait=1"};
  EditorInPty gaveUp(folder_, briefly);
  const int status = gaveUp.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kLockHeldExitCode) << status;
  EXPECT_NE(gaveUp.Written().find("at most 1 second (Ctrl+C gives up)"), std::string::npos)
      << gaveUp.Written();
  EXPECT_NE(gaveUp.Written().find("; waited 1 second for it."), std::string::npos)
      << gaveUp.Written();
  EXPECT_EQ(gaveUp.Written().find("--wait"), std::string::npos) << gaveUp.Written();
  next.Send("x");
  EXPECT_EQ(next.WaitForEnd(), 0);
}

// A reader holds a read lock on the file, which keeps every write lock out: the first
// editor is let in, shows nothing new, and keeps a second editor and areactl's writers
// out all the same; its save hands the lock over to the new file as ever.
TEST_F(OneWriter, BesideAReaderTheFirstEditorStillKeepsTheOthersOut) {
  ReadLockHolder reader((folder_ / "vaskfile.dat").string());
  ASSERT_GT(reader.pid, 0) << "the reader could not take its lock";
  EditorInPty first(folder_, {});
  WaitForTheScreen(first);
  EXPECT_FALSE(first.ScreenShows("Not locked"));
  const std::string holder = "(process " + std::to_string(first.Pid()) + ")";
  EditorInPty second(folder_, {});
  const int status = second.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kLockHeldExitCode) << status;
  EXPECT_NE(second.Written().find(holder), std::string::npos) << second.Written();
  const std::string before = Bytes("vaskfile.dat");
  const ToolRun rename = Areactl("rename Utilities U1 vaskfile.dat");
  EXPECT_EQ(rename.code, kLockHeldExitCode) << rename.output;
  EXPECT_NE(rename.output.find(holder), std::string::npos) << rename.output;
  EXPECT_EQ(Bytes("vaskfile.dat"), before);
  first.Send("d");
  first.Send("y");
  ASSERT_TRUE(first.InputTaken());
  first.Send("x");
  EXPECT_EQ(first.WaitForEnd(), 0);
  EXPECT_NE(Bytes("vaskfile.dat"), before) << "saved";
  EXPECT_FALSE(fs::exists(folder_ / "vaskfile-1.dat")) << "nothing kept beside";
  EXPECT_EQ(Areactl("rename Utilities U1 vaskfile.dat").code, 0) << "let go at the end";
}

// The lock is the file's: an editor on another structure file in the same folder is let
// in, and neither blocks the other.
TEST_F(OneWriter, AnotherFileInTheSameFolderIsItsOwn) {
  fs::copy_file(folder_ / "vaskfile.dat", folder_ / "a.dat");
  fs::copy_file(folder_ / "vaskfile.dat", folder_ / "b.dat");
  LaunchOptions onA;
  onA.arguments = {"a.dat"};
  EditorInPty first(folder_, onA);
  WaitForTheScreen(first);
  LaunchOptions onB;
  onB.arguments = {"b.dat"};
  EditorInPty second(folder_, onB);
  WaitForTheScreen(second);
  second.Send("x");
  EXPECT_EQ(second.WaitForEnd(), 0);
  first.Send("x");
  EXPECT_EQ(first.WaitForEnd(), 0);
}

// areactl's writing commands are refused while the editor has the file, and leave it
// as it was; its readers are not.
TEST_F(OneWriter, AreactlWritesAreRefusedWhileTheEditorHoldsTheFile) {
  EditorInPty editor(folder_, {});
  WaitForTheScreen(editor);
  ASSERT_EQ(Areactl("export vaskfile.dat > tree.json").code, 0);
  const std::string before = Bytes("vaskfile.dat");
  const std::vector<std::string> names = Names();
  const ToolRun import = Areactl("import --force tree.json vaskfile.dat");
  EXPECT_NE(import.code, 0) << import.output;
  EXPECT_NE(import.output.find("vaskfile.dat"), std::string::npos) << import.output;
  EXPECT_NE(import.output.find("(process " + std::to_string(editor.Pid()) + ")"), std::string::npos)
      << import.output;
  EXPECT_EQ(Bytes("vaskfile.dat"), before);
  EXPECT_EQ(Names(), names) << "no backup, no temporary file";
  for (const char* reader : {"check vaskfile.dat", "tree vaskfile.dat", "export vaskfile.dat"}) {
    EXPECT_EQ(Areactl(reader).code, 0) << reader;
  }
  editor.Send("x");
  EXPECT_EQ(editor.WaitForEnd(), 0);
  EXPECT_EQ(Areactl("import --force tree.json vaskfile.dat").code, 0);
}

// The lock lives in the process, not on disk: a holder killed with SIGKILL leaves
// nothing behind and blocks nobody.
TEST_F(OneWriter, AHolderKilledWithSigkillDoesNotBlockTheNextStart) {
  const std::vector<std::string> names = Names();
  {
    EditorInPty holder(folder_, {});
    WaitForTheScreen(holder);
    kill(holder.Pid(), SIGKILL);
    const int status = holder.WaitForEnd();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }
  EXPECT_EQ(Names(), names);
  EditorInPty next(folder_, {});
  WaitForTheScreen(next);
  next.Send("x");
  EXPECT_EQ(next.WaitForEnd(), 0);
}

// A program that ignores the lock puts a file of its own in place while the editor runs:
// a new file renamed over the name, as safe writers do, or the same file written over
// in place, as many old programs do. At X the editor asks; either answer keeps both
// versions, and the exit code says which was given.
TEST_F(OneWriter, AFileChangedUnderTheEditorIsNotOverwrittenUnasked) {
  const struct {
    const char* answer;
    int code;
    bool inPlace;
  } cases[] = {{"r", 10, false},
               {"K", 11, false},
               {"R", 10, true},
               {"k", 11, true},
               {"\x03", 255, false}};  // Ctrl-C at the question
  const std::string loaded = Bytes("vaskfile.dat");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + (c.inPlace ? " in place" : " renamed"));
    for (const char* name : {"vaskfile.dat", "vaskfile.bak", "vaskfile-1.dat"}) {
      fs::remove(folder_ / name);
    }
    fs::copy_file(AREAEDIT_EXAMPLE, folder_ / "vaskfile.dat");
    EditorInPty editor(folder_, {});
    WaitForTheScreen(editor);
    editor.Send("d");
    editor.Send("y");  // the run deletes the first entry
    ASSERT_TRUE(editor.InputTaken());
    // Made in another folder, which the editor's lock does not cover.
    fs::create_directories(folder_ / "elsewhere");
    fs::remove(folder_ / "elsewhere" / "theirs.dat");
    ASSERT_EQ(Areactl("init elsewhere/theirs.dat").code, 0);
    const std::string theirs = Bytes("elsewhere/theirs.dat");
    if (c.inPlace) {
      std::ofstream(folder_ / "vaskfile.dat", std::ios::binary | std::ios::trunc) << theirs;
    } else {
      fs::rename(folder_ / "elsewhere" / "theirs.dat", folder_ / "vaskfile.dat");
    }
    editor.Send("x");
    ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Another program changed"); }));
    EXPECT_TRUE(editor.ScreenShows("vaskfile-1.dat"));
    const std::string ours = Bytes("vaskfile-1.dat");
    EXPECT_NE(ours, loaded);
    EXPECT_NE(ours, theirs);
    editor.Send(c.answer);
    const int status = editor.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.code) << status;
    ExpectTerminalGivenBack(editor);
    if (c.code == 10) {
      EXPECT_EQ(Bytes("vaskfile.dat"), ours);
      EXPECT_EQ(Bytes("vaskfile.bak"), theirs);
      EXPECT_FALSE(fs::exists(folder_ / "vaskfile-1.dat"));
      // Broken at a blank, so that no word is cut by the terminal's last column.
      EXPECT_NE(editor.Written().find("another program's version is kept as\r\nvaskfile.bak."),
                std::string::npos)
          << editor.Written();
    } else {
      EXPECT_EQ(Bytes("vaskfile.dat"), theirs);
      EXPECT_EQ(Bytes("vaskfile-1.dat"), ours);
      EXPECT_NE(editor.Written().find(c.code == 255 ? "this run's tree is kept as vaskfile-1.dat"
                                                    : "this run's tree is saved as vaskfile-1.dat"),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace areaedit
