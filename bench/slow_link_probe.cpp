// A held key on a slow link: how long after the last key the terminal shows the last
// screen, and how many bytes the editor sent for the keys.
//   slow_link_probe AREAEDIT_BINARY [BITS_PER_SECOND] [KEYS] [KEYS_PER_SECOND] [ANSWERS]
//                   [flat|tree] [ANSWER_DELAY_MS]
// The editor runs on an 80x25 pseudo-terminal in a folder holding 1000 entries, 20
// directories at the top (flat: all at the top). The start picture is read at full speed; then KEYS
// Downs (default 20) are typed at KEYS_PER_SECOND (default 30) while the terminal side reads the
// editor's output at BITS_PER_SECOND (default 9600, ten bits a byte as on a serial line) and feeds
// it to libvterm, which answers the editor's status requests the way a terminal does (ANSWERS 0: a
// terminal that never answers). Once the output has been quiet for two seconds the screen shown is
// the last one; the figure is when it first showed, counted from the last key. ANSWER_DELAY_MS
// holds each answer back that long, as the way back of a far link would (keys and output are not
// delayed: on such a link both add the same time whatever the editor does).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "probe_folder.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The screen's glyphs and colours, enough to tell one screen from another.
std::string Snapshot(VTerm* vt) {
  VTermScreen* screen = vterm_obtain_screen(vt);
  std::string text;
  for (int y = 0; y < 25; ++y) {
    for (int x = 0; x < 80; ++x) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{y, x}, &cell);
      text.append(reinterpret_cast<const char*>(&cell.chars[0]), sizeof cell.chars[0]);
      text.append(reinterpret_cast<const char*>(&cell.fg), sizeof cell.fg);
      text.append(reinterpret_cast<const char*>(&cell.bg), sizeof cell.bg);
    }
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
  text.append(reinterpret_cast<const char*>(&cursor), sizeof cursor);
  return text;
}

struct Probe {
  int master = -1;
  VTerm* vt = nullptr;
  bool answers = true;
  double answerDelay = 0;  // seconds: the way back of a far link
  std::vector<std::pair<Clock::time_point, std::string>> answersDue;
  std::string written;  // everything the editor wrote since the first key
  size_t requests = 0;

  static void OnOutput(const char* bytes, size_t length, void* user) {
    auto* self = static_cast<Probe*>(user);
    if (!self->answers) return;
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(self->answerDelay));
    self->answersDue.emplace_back(due, std::string(bytes, length));
  }

  void SendAnswersDue() {
    while (!answersDue.empty() && answersDue.front().first <= Clock::now()) {
      const std::string& bytes = answersDue.front().second;
      if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        std::abort();
      answersDue.erase(answersDue.begin());
    }
  }

  // Reads at most `budget` bytes that are waiting, feeds them to the screen.
  size_t ReadSome(size_t budget, bool record) {
    char buffer[65536];
    budget = std::min(budget, sizeof buffer);
    if (budget == 0) return 0;
    pollfd waiting{master, POLLIN, 0};
    if (poll(&waiting, 1, 0) <= 0) return 0;
    const ssize_t got = read(master, buffer, budget);
    if (got <= 0) return 0;
    vterm_input_write(vt, buffer, static_cast<size_t>(got));
    if (record) written.append(buffer, static_cast<size_t>(got));
    return static_cast<size_t>(got);
  }
};

struct Options {
  double bitsPerSecond = 9600;
  int keys = 20;
  double keysPerSecond = 30;
  bool answers = true;
  bool flat = false;
  double answerDelay = 0;
};

int Run(const char* binary, const std::filesystem::path& folder, const Options& options) {
  Probe probe;
  probe.answers = options.answers;
  probe.answerDelay = options.answerDelay;
  const pid_t child = areaedit::probe::StartEditor(binary, folder, probe.master);
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt(vterm_new(25, 80), vterm_free);
  probe.vt = vt.get();
  vterm_set_utf8(vt.get(), 1);
  vterm_screen_enable_altscreen(vterm_obtain_screen(vt.get()), 1);
  vterm_screen_reset(vterm_obtain_screen(vt.get()), 1);
  vterm_output_set_callback(vt.get(), &Probe::OnOutput, &probe);

  // The start picture at full speed, until the output has been quiet for half a second.
  for (auto quiet = Clock::now(); SecondsBetween(quiet, Clock::now()) < 0.5;) {
    pollfd waiting{probe.master, POLLIN, 0};
    if (poll(&waiting, 1, 50) > 0 && probe.ReadSome(65536, false) > 0) quiet = Clock::now();
  }

  const double bytesPerSecond = options.bitsPerSecond / 10;
  const auto start = Clock::now();
  const double keyGap = 1 / options.keysPerSecond;
  int keysSent = 0;
  Clock::time_point lastKey = start;
  double allowance = 0;
  auto lastRead = start;
  auto lastOutput = start;
  std::vector<std::pair<Clock::time_point, std::string>> screens;
  for (;;) {
    const auto now = Clock::now();
    if (keysSent < options.keys && SecondsBetween(start, now) >= keysSent * keyGap) {
      if (write(probe.master, "\x1b[B", 3) != 3) break;
      lastKey = now;
      ++keysSent;
    }
    allowance = std::min(allowance + SecondsBetween(lastRead, now) * bytesPerSecond, 64.0);
    lastRead = now;
    const size_t got = probe.ReadSome(static_cast<size_t>(allowance), true);
    if (got > 0) {
      allowance -= static_cast<double>(got);
      lastOutput = Clock::now();
      screens.emplace_back(lastOutput, Snapshot(vt.get()));
    }
    if (keysSent == options.keys && SecondsBetween(lastOutput, now) > 2.0 &&
        SecondsBetween(lastKey, now) > 2.0) {
      break;
    }
    probe.SendAnswersDue();
    usleep(1000);
  }
  if (write(probe.master, "\x03", 1) != 1) return 1;
  for (auto until = Clock::now(); SecondsBetween(until, Clock::now()) < 1;) {
    if (probe.ReadSome(65536, false) == 0) usleep(10000);
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) break;
  }
  close(probe.master);
  waitpid(child, nullptr, 0);

  const std::string last = screens.empty() ? Snapshot(vt.get()) : screens.back().second;
  Clock::time_point shown = lastKey;
  for (size_t i = screens.size(); i > 0 && screens[i - 1].second == last; --i) {
    shown = screens[i - 1].first;
  }
  for (size_t at = probe.written.find("\x1b[5n"); at != std::string::npos;
       at = probe.written.find("\x1b[5n", at + 1)) {
    ++probe.requests;
  }
  const std::string late =
      options.answerDelay > 0
          ? ", answers " + std::to_string(std::lround(options.answerDelay * 1000)) + " ms late"
          : "";
  std::printf(
      "%.0f bit/s, %d Downs at %.0f a second%s%s%s: last screen %.2f s after the last key, "
      "%zu bytes (%zu status requests)\n",
      options.bitsPerSecond, options.keys, options.keysPerSecond,
      options.flat ? " in a listing of 1000" : "", late.c_str(),
      options.answers ? "" : ", terminal never answers",
      std::max(0.0, SecondsBetween(lastKey, shown)), probe.written.size(), probe.requests);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: %s AREAEDIT_BINARY [BITS_PER_SECOND] [KEYS] [KEYS_PER_SECOND] "
                 "[ANSWERS] [flat|tree] [ANSWER_DELAY_MS]\n",
                 argv[0]);
    return 2;
  }
  const std::string binary = std::filesystem::absolute(argv[1]).string();
  Options options;
  if (argc > 2) options.bitsPerSecond = std::atof(argv[2]);
  if (argc > 3) options.keys = std::max(1, std::atoi(argv[3]));
  if (argc > 4) options.keysPerSecond = std::atof(argv[4]);
  if (argc > 5) options.answers = std::atoi(argv[5]) != 0;
  if (argc > 6) options.flat = std::string_view(argv[6]) == "flat";
  if (argc > 7) options.answerDelay = std::atof(argv[7]) / 1000;
  const std::filesystem::path folder =
      areaedit::probe::FolderHolding(areaedit::probe::FullStructure(options.flat));
  if (folder.empty()) return 1;
  const int result = Run(binary.c_str(), folder, options);
  std::filesystem::remove_all(folder);
  return result;
}
