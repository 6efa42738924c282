// A 1 MB burst of Down keys typed ahead, as a paste into a terminal that does not mark
// pastes sends it, to the real editor in a pseudo-terminal:
//   paste_probe AREAEDIT_BINARY [RUNS]
// Each run starts the editor on a structure file with all 1000 slots in use (20
// directories holding the rest, then all 1000 at the top), waits for the selection
// prompt, writes the keys and a Ctrl-C behind them as fast as the editor takes them,
// reading what it draws meanwhile and answering its status requests (ESC [ 5 n) as a
// terminal does, and times the burst from its first byte to the editor's end.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "probe_folder.hpp"

namespace {

constexpr size_t kBurstBytes = 1 << 20;
constexpr std::string_view kDown = "\x1b[B";

// Seconds from the burst's first byte to the editor's end; negative when it failed.
double RunOnce(const char* binary, const std::filesystem::path& folder) {
  int master = -1;
  const pid_t child = areaedit::probe::StartEditor(binary, folder, master);
  std::string burst;
  while (burst.size() + kDown.size() <= kBurstBytes) burst += kDown;
  burst += '\x03';
  std::string seen;
  std::string answers;  // owed to the editor, sent before more of the burst
  size_t sent = 0;
  bool started = false;
  std::chrono::steady_clock::time_point start;
  char buffer[65536];
  for (;;) {
    pollfd pending{master, POLLIN, 0};
    if (!answers.empty() || (started && sent < burst.size())) pending.events |= POLLOUT;
    if (poll(&pending, 1, 10000) <= 0) break;
    if (pending.revents & POLLIN) {
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;  // the editor has ended and closed the terminal
      // Of what was read only the last bytes are kept, so that a request or the
      // prompt split between two reads is still seen, and seen once.
      seen.append(buffer, static_cast<size_t>(got));
      for (size_t at = seen.find("\x1b[5n"); at != std::string::npos;
           at = seen.find("\x1b[5n", at + 1)) {
        answers += "\x1b[0n";
      }
      if (!started && seen.find("Your Selection:") != std::string::npos) {
        started = true;
        start = std::chrono::steady_clock::now();
      }
      constexpr size_t kKept = sizeof "Your Selection:" - 2;  // a request is shorter
      seen.erase(0, seen.size() > kKept ? seen.size() - kKept : 0);
    } else if ((pending.revents & POLLOUT) && !answers.empty() && sent % kDown.size() == 0) {
      const ssize_t put = write(master, answers.data(), answers.size());
      if (put < 0) break;  // the editor has ended
      answers.erase(0, static_cast<size_t>(put));
    } else if (pending.revents & POLLOUT) {
      // Whole keys at a time, and an answer between two keys, never inside one, as a
      // terminal sends them: a key split between writes could wait on a loaded
      // machine past the Esc wait, and its Esc would be the Esc key (save and leave).
      const size_t upTo = answers.empty() ? 4095 : kDown.size() - sent % kDown.size();
      const ssize_t put =
          write(master, burst.data() + sent, std::min<size_t>(upTo, burst.size() - sent));
      if (put < 0) break;
      sent += static_cast<size_t>(put);
    } else {
      break;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(master);
  if (!started || sent != burst.size()) {
    std::fprintf(stderr, "the editor took %zu of the %zu bytes (exit status %#x)\n", sent,
                 burst.size(), static_cast<unsigned>(status));
    return -1;
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary;
  int runs = 0;
  if (!areaedit::probe::ReadBinaryAndRuns(argc, argv, 5, binary, runs)) return 2;
  for (const bool flat : {false, true}) {
    const std::vector<uint8_t> structure = areaedit::probe::FullStructure(flat);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      const std::filesystem::path folder = areaedit::probe::FolderHolding(structure);
      if (folder.empty()) return 1;
      const double seconds = RunOnce(binary.c_str(), folder);
      std::filesystem::remove_all(folder);
      if (seconds < 0) {
        std::fprintf(stderr, "run %d: the burst did not go through\n", i + 1);
        return 1;
      }
      times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    std::printf("1 MB of Down typed ahead, %s: median %.2f s, best %.2f s (%d runs)\n",
                flat ? "1000 entries at the top" : "1000 entries in 20 directories",
                times[times.size() / 2], times.front(), runs);
  }
  return 0;
}
