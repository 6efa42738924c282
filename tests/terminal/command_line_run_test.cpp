// The real editor started with each kind of command line: refusals before the terminal
// is touched, another file by PATH, read-only mode, and the lines after a stop that say
// what to do.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "storage/storage_support.hpp"
#include "terminal/editor_in_pty.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the harness's names read best unqualified

class CommandLineRun : public RealTerminal {};

LaunchOptions WithArguments(std::vector<std::string> arguments) {
  LaunchOptions options;
  options.arguments = std::move(arguments);
  return options;
}

// Read without moving the file's access time, which the tests watch.
std::string Contents(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOATIME | O_CLOEXEC);
  std::string bytes;
  char buffer[4096];
  for (ssize_t got = 0; fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<size_t>(got));
  }
  if (fd >= 0) close(fd);
  return bytes;
}

// Everything a look at the folder could tell: the names, and each file's bytes, its
// modes and all three of its times, to the nanosecond.
std::string FolderSnapshot(const fs::path& folder) {
  std::string snapshot;
  struct stat status {};
  stat(folder.c_str(), &status);
  snapshot += "folder mtime " + std::to_string(status.st_mtim.tv_sec) + "." +
              std::to_string(status.st_mtim.tv_nsec) + "\n";
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    lstat(entry.path().c_str(), &status);
    files[entry.path().filename()] =
        std::to_string(status.st_mode) + " a" + std::to_string(status.st_atim.tv_sec) + "." +
        std::to_string(status.st_atim.tv_nsec) + " m" + std::to_string(status.st_mtim.tv_sec) +
        "." + std::to_string(status.st_mtim.tv_nsec) + " c" +
        std::to_string(status.st_ctim.tv_sec) + "." + std::to_string(status.st_ctim.tv_nsec) + " " +
        (S_ISREG(status.st_mode) ? Contents(entry.path()) : "");
  }
  for (const auto& [name, facts] : files) snapshot += name + ": " + facts + "\n";
  return snapshot;
}

// Every refusal (TERM=dumb among them), and --help and --version, end before the
// editor writes a byte of its own to the terminal or changes its mode.
TEST_F(CommandLineRun, EndsBeforeTheTerminalIsTouched) {
  fs::create_directory(folder_ / "empty");
  const struct {
    std::vector<std::string> arguments;
    int code;
    const char* says;
    const char* term = "xterm-256color";
  } cases[] = {
      {{"--bogus"}, 64, "Usage: areaedit [--read-only] [--wait[=SECONDS]] [PATH]"},
      {{"missing.dat"}, 2, "missing.dat: no such file or folder"},
      {{"empty"}, 2, "the folder holds no vaskfile.dat"},
      {{"vaskfile.dat", "vaskfile.dat"}, 64, "Usage:"},
      {{"/dev/tty"}, 64, "neither a folder nor a structure file"},
      {{"--help"}, 0, "Up, Down, PgUp, PgDn"},
      {{"--version"}, 0, "areaedit "},
      {{},
       1,
       "areaedit: the terminal (TERM=dumb) cannot move its cursor; set TERM to the terminal's "
       "type\r\n",
       "dumb"},
  };
  const std::string before = FolderSnapshot(folder_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? c.term : c.arguments.front());
    LaunchOptions options = WithArguments(c.arguments);
    options.term = c.term;
    EditorInPty editor(folder_, options);
    const int status = editor.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.code) << status;
    EXPECT_NE(editor.Written().find(c.says), std::string::npos) << editor.Written();
    EXPECT_EQ(editor.Written().find('\x1b'), std::string::npos) << "no escape sequence";
    EXPECT_EQ(editor.ModeDifference(), "");
  }
  EXPECT_EQ(FolderSnapshot(folder_), before);
}

// What the editor writes on standard output (--help, --version, --svg) that a full disk
// does not take ends with the run-time error's number and a line that says so, never
// with success.
TEST_F(CommandLineRun, StandardOutputThatCannotBeWrittenIsNoSuccess) {
  for (const char* option : {"--help", "--version", "--svg"}) {
    SCOPED_TRACE(option);
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    const pid_t child = fork();
    if (child == 0) {
      const int full = open("/dev/full", O_WRONLY);
      if (chdir(folder_.c_str()) != 0 || full < 0 || dup2(full, STDOUT_FILENO) < 0 ||
          dup2(errors[1], STDERR_FILENO) < 0) {
        _exit(126);
      }
      execl(AREAEDIT_BINARY, AREAEDIT_BINARY, option, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(errors[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got = 0; (got = read(errors[0], buffer, sizeof buffer)) > 0;) {
      said.append(buffer, static_cast<size_t>(got));
    }
    close(errors[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == error::DiskFull) << status;
    EXPECT_EQ(said, "areaedit: standard output could not be written\n");
  }
}

// Started as before, by a folder or by a file under another name: the same screen
// from the same file, and X writes the same bytes back, its backup named after it.
TEST_F(CommandLineRun, PathOpensAnotherFileAsTheFolderWouldBeOpened) {
  fs::create_directories(folder_ / "boards" / "two");
  fs::copy_file(folder_ / "vaskfile.dat", folder_ / "boards" / "two" / "board2.struct");
  fs::copy_file(folder_ / "vaskfile.dat", folder_ / "boards" / "vaskfile.dat");
  const std::string bytes = Contents(folder_ / "vaskfile.dat");
  const struct {
    std::vector<std::string> arguments;
    fs::path file;
    fs::path backup;
  } cases[] = {
      {{}, "vaskfile.dat", "vaskfile.bak"},
      {{"boards"}, "boards/vaskfile.dat", "boards/vaskfile.bak"},
      {{"boards/two/board2.struct"}, "boards/two/board2.struct", "boards/two/board2.bak"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ConsoleEditor console(folder_);
    EditorInPty editor(folder_, WithArguments(c.arguments));
    ExpectSameScreen(editor, console, "start");
    console.Press(kDown);
    editor.Send("\x1b[B");
    ExpectSameScreen(editor, console, "down");
    editor.Send("x");
    const int status = editor.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ExpectTerminalGivenBack(editor);
    EXPECT_EQ(Contents(folder_ / c.file), bytes);
    EXPECT_EQ(Contents(folder_ / c.backup), bytes);
    EXPECT_TRUE(editor.ScreenShows("entries to " + c.file.string() + "; the previous"));
  }
}

// Root ignores permission bits, so for root the file and the folder are made
// immutable instead; for others their modes say read-only.
bool MakeFolderReadOnly(const fs::path& folder) {
  return geteuid() == 0 ? MakeReadOnly(folder) : chmod(folder.c_str(), 0555) == 0;
}
void MakeFolderWritable(const fs::path& folder) {
  if (geteuid() == 0) {
    MakeWritable(folder);
  } else {
    chmod(folder.c_str(), 0755);
  }
}

// Takes the read-only marks off again however the test ends, so that the folder can
// be removed.
struct WritableAgain {
  fs::path file;
  fs::path folder;
  ~WritableAgain() {
    MakeFolderWritable(folder);
    MakeWritable(file);
  }
};

// A read-only file in a read-only folder: refused for editing with the hint, opened
// by --read-only, browsed, left with X and with Esc, and nothing on disk changes, not
// even the file's access time.
TEST_F(CommandLineRun, ReadOnlyOpensWhatCannotBeWrittenAndTouchesNothing) {
  const fs::path file = folder_ / "vaskfile.dat";
  fs::last_write_time(file, fs::file_time_type::clock::now() - 48h);
  const WritableAgain undo{file, folder_};
  if (!MakeReadOnly(file) || !MakeFolderReadOnly(folder_)) {
    GTEST_SKIP() << "cannot make a file read-only here";
  }
  const std::string before = FolderSnapshot(folder_);
  {
    EditorInPty editor(folder_, {});
    const int status = editor.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5) << status;
    EXPECT_TRUE(editor.ScreenShows("Runtime error 005 at 0003:0010."));
    EXPECT_TRUE(editor.ScreenShows(
        "vaskfile.dat cannot be opened for writing; 'areaedit --read-only' opens it"));
  }
  for (const char* leave : {"x", "\x1b"}) {
    ConsoleEditor console(folder_, {.ReadOnly = true});
    EditorInPty editor(folder_, WithArguments({"--read-only"}));
    ExpectSameScreen(editor, console, "start");
    EXPECT_TRUE(editor.ScreenShows("Read-only: nothing is saved"));
    for (const char* key : {"m", "D", "e", "C"}) {
      console.Press(Key::Char(static_cast<uint8_t>(key[0])));
      editor.Send(key);
      ExpectSameScreen(editor, console, key);
    }
    console.Press(kEnter);
    editor.Send("\r");
    ExpectSameScreen(editor, console, "enter");
    editor.Send(leave);
    const int status = editor.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ExpectTerminalGivenBack(editor);
    EXPECT_TRUE(editor.ScreenShows("Nothing was saved."));
    EXPECT_FALSE(editor.ScreenShows("Saving"));
  }
  EXPECT_EQ(FolderSnapshot(folder_), before);
}

TEST_F(CommandLineRun, MissingFileStopsWithErrorTwoAndSaysHowToMakeOne) {
  fs::remove(folder_ / "vaskfile.dat");
  EditorInPty editor(folder_, {});
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  ExpectTerminalGivenBack(editor);
  EXPECT_TRUE(editor.ScreenShows("Runtime error 002 at 0003:0010."));
  EXPECT_TRUE(editor.ScreenShows(
      "There is no vaskfile.dat in this folder; 'areactl init' makes an empty one."));
  EXPECT_EQ(FolderSnapshot(folder_).find("vaskfile"), std::string::npos);
}

}  // namespace
}  // namespace areaedit
