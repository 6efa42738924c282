#pragma once
// The real editor in a pseudo-terminal, its output fed into libvterm, and the same
// session on the console in this process to compare it with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "application/editor.hpp"
#include "console/console.hpp"
#include "support/session.hpp"
#include "terminal/headless_terminal.hpp"
#include "terminal/virtual_terminal.hpp"

namespace areaedit::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct LaunchOptions {
  const char* term = "xterm-256color";
  const char* colorTerm = "truecolor";
  const char* lang = "C.UTF-8";
  int columns = 80;
  int rows = 25;
  // Whether the terminal has an alternate screen, or ignores the switch to one.
  bool alternateScreen = true;
  // Under a small job-control shell, so that Ctrl-Z really stops the editor.
  bool jobControl = false;
  // Started as a background job: the shell keeps the terminal.
  bool background = false;
  // Started by a shell script that waits for it, in the same process group.
  bool wrapped = false;
  // The editor's command line after its name.
  std::vector<std::string> arguments;
  // Whether the terminal answers a status request, as terminals do.
  bool answersStatus = true;
};

// The child's side: the environment, then the editor, or the shell that runs it.
[[noreturn]] inline void RunEditorProcess(const fs::path& folder, const LaunchOptions& options) {
  if (chdir(folder.c_str()) != 0) _exit(126);
  setenv("TERM", options.term, 1);
  setenv("LANG", options.lang, 1);
  setenv("ESCDELAY", "50", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  if (*options.colorTerm != '\0') {
    setenv("COLORTERM", options.colorTerm, 1);
  } else {
    unsetenv("COLORTERM");
  }
  std::vector<char*> argv{const_cast<char*>(AREAEDIT_BINARY)};
  for (const std::string& argument : options.arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  if (options.wrapped) {
    // The command after the editor keeps the shell from running it in its own place.
    std::vector<char*> script{const_cast<char*>("sh"), const_cast<char*>("-c"),
                              const_cast<char*>("\"$0\" \"$@\"; exit $?")};
    script.insert(script.end(), argv.begin(), argv.end());
    execv("/bin/sh", script.data());
    _exit(127);
  }
  execv(AREAEDIT_BINARY, argv.data());
  _exit(127);
}

// What the test tells the job shell to do with the stopped editor.
constexpr char kForeground = 'f';  // fg
constexpr char kBackground = 'b';  // bg
constexpr char kTerminate = 't';   // kill -TERM, which a shell follows with SIGCONT
// What the shell says when the editor stopped for touching the terminal from the
// background; no line break, which the terminal's mode would change.
constexpr std::string_view kTtyOutputNotice = "[tty output]";

// A shell's job control in a few lines: the editor in its own process group, in the
// foreground unless started in the background; when it stops, the shell takes the
// terminal, says so ("[tty output]" for a stop by SIGTTOU), and does what the test
// writes to the command pipe.
[[noreturn]] inline void RunJobShell(const fs::path& folder, const LaunchOptions& options,
                                     int commands) {
  signal(SIGTTOU, SIG_IGN);
  const pid_t editor = fork();
  if (editor == 0) {
    setpgid(0, 0);
    if (!options.background) tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    RunEditorProcess(folder, options);
  }
  setpgid(editor, editor);
  if (!options.background) tcsetpgrp(STDIN_FILENO, editor);
  for (;;) {
    int status = 0;
    if (waitpid(editor, &status, WUNTRACED) < 0) _exit(125);
    if (!WIFSTOPPED(status))
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    tcsetpgrp(STDIN_FILENO, getpgrp());
    const std::string_view notice = WSTOPSIG(status) == SIGTTOU ? kTtyOutputNotice : "[stopped]";
    if (write(STDOUT_FILENO, notice.data(), notice.size()) < 0) _exit(125);
    char command = 0;
    if (read(commands, &command, 1) != 1) _exit(125);
    if (command == kForeground) tcsetpgrp(STDIN_FILENO, editor);
    if (command == kTerminate) kill(-editor, SIGTERM);
    kill(-editor, SIGCONT);
  }
}

// The editor on the slave side of a pseudo-terminal. The test keeps the slave open, so
// that its mode can still be read after the editor has ended.
class EditorInPty {
 public:
  EditorInPty(const fs::path& folder, const LaunchOptions& options)
      : screen(options.columns, options.rows, options.alternateScreen) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(options.columns);
    size.ws_row = static_cast<unsigned short>(options.rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
    if (options.answersStatus) screen.AnswerTo(master_);
    tcgetattr(slave_, &initialMode);
    if (pipe(commands_) != 0) std::abort();
    child_ = fork();
    if (child_ == 0) {
      close(master_);
      close(commands_[1]);
      if (login_tty(slave_) != 0) _exit(124);
      if (options.jobControl) RunJobShell(folder, options, commands_[0]);
      RunEditorProcess(folder, options);
    }
    close(commands_[0]);
  }

  ~EditorInPty() {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
    close(slave_);
    close(commands_[1]);
  }

  void Send(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Feeds the editor's output to the screen until done() holds or time runs out.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump(20);
    }
    return true;
  }

  // The child's wait status once it has ended, or -1 when it has not within the limit.
  int WaitForEnd(std::chrono::milliseconds limit = 15s) {
    int status = -1;
    const bool ended =
        PumpUntil([&] { return waitpid(child_, &status, WNOHANG) == child_; }, limit);
    if (!ended) return -1;
    ended_ = true;
    while (Pump(50)) {
    }
    return status;
  }

  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    screen.Resize(columns, rows);
    ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
  }

  // Waits until the editor has read everything sent to it.
  bool InputTaken() {
    return PumpUntil([&] {
      int waiting = 0;
      return ioctl(slave_, FIONREAD, &waiting) == 0 && waiting == 0;
    });
  }

  // Bytes the terminal sent that nobody has read (after the editor's end: what the
  // shell would read as typed). Counted in raw mode: a line not yet ended counts too.
  int UnreadInput() const {
    termios mode{};
    tcgetattr(slave_, &mode);
    termios raw = mode;
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    int waiting = -1;
    ioctl(slave_, FIONREAD, &waiting);
    tcsetattr(slave_, TCSANOW, &mode);
    return waiting;
  }

  // To the job shell, once the editor has stopped.
  void Command(char command) { ASSERT_EQ(write(commands_[1], &command, 1), 1); }

  // SIGSTOP to the foreground job, which passes by the editor's handlers.
  void StopForegroundJob() {
    const pid_t job = tcgetpgrp(master_);
    ASSERT_GT(job, 1);
    ASSERT_NE(job, getpgrp());
    kill(-job, SIGSTOP);
  }

  pid_t Pid() const { return child_; }

  // Everything the editor and its shell have written so far.
  const std::string& Written() const { return written_; }
  bool WroteSince(size_t from, std::string_view text) const {
    return written_.find(text, from) != std::string::npos;
  }

  // The mode the editor left the terminal in: the same as at the start.
  std::string ModeDifference() const {
    termios now{};
    tcgetattr(slave_, &now);
    if (now.c_lflag != initialMode.c_lflag) return "local modes differ";
    if (now.c_iflag != initialMode.c_iflag) return "input modes differ";
    if (now.c_oflag != initialMode.c_oflag) return "output modes differ";
    if (now.c_cc[VMIN] != initialMode.c_cc[VMIN]) return "VMIN differs";
    return "";
  }

  bool ScreenShows(std::string_view text) const {
    for (int y = 0; y < kScreenHeight; ++y) {
      if (screen.RowText(y, 80).find(text) != std::string::npos) return true;
    }
    return false;
  }

  VirtualTerminal screen;
  termios initialMode{};

 private:
  // One read of whatever the editor wrote within the wait; false when it wrote nothing.
  bool Pump(int milliseconds) {
    pollfd output{master_, POLLIN, 0};
    if (poll(&output, 1, milliseconds) <= 0) return false;
    char bytes[8192];
    const ssize_t got = read(master_, bytes, sizeof bytes);
    if (got <= 0) return false;
    screen.Feed(std::string_view(bytes, static_cast<size_t>(got)));
    written_.append(bytes, static_cast<size_t>(got));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  int commands_[2] = {-1, -1};
  pid_t child_ = -1;
  bool ended_ = false;
  std::string written_;
};

// The same session on the console in this process, from the same structure file: what
// the editor's screen must show before each key.
struct ConsoleEditor {
  explicit ConsoleEditor(const fs::path& folder, EditorOptions options = {}) {
    state.Options = std::move(options);
    AttachTerminal(&terminal);
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    StartUp(state);
    fs::current_path(before);
    DrawTurn(state);
  }
  ~ConsoleEditor() {
    delete state.table;
    delete state.list;
    AttachTerminal(nullptr);
  }
  void Press(Key key) {
    terminal.Type({key});
    RunTurn(state);
    DrawTurn(state);
  }
  std::string DifferenceFrom(const VirtualTerminal& screen) const {
    return DifferenceFromConsole(screen, ScreenCells, ColourRegisterValues(), CursorColumn(),
                                 CursorRow());
  }

  HeadlessTerminal terminal;
  EditorState state;
};

class RealTerminal : public ::testing::Test {
 protected:
  RealTerminal() {
    char pattern[] = "/tmp/areaedit-terminal-test.XXXXXX";
    folder_ = mkdtemp(pattern);
    fs::copy_file(AREAEDIT_EXAMPLE, folder_ / "vaskfile.dat");
  }
  ~RealTerminal() override { fs::remove_all(folder_); }

  // Waits until the editor's screen is the console's.
  static void ExpectSameScreen(EditorInPty& editor, const ConsoleEditor& console,
                               const std::string& step) {
    const bool same =
        editor.PumpUntil([&] { return console.DifferenceFrom(editor.screen).empty(); });
    EXPECT_TRUE(same) << step << ": " << console.DifferenceFrom(editor.screen);
  }

  static void ExpectTerminalGivenBack(const EditorInPty& editor) {
    EXPECT_EQ(editor.ModeDifference(), "");
    EXPECT_FALSE(editor.screen.OnAlternateScreen());
    EXPECT_TRUE(editor.screen.CursorVisible());
  }

  fs::path folder_;
};

}  // namespace areaedit::testing
