// Start-up to the first frame, and peak memory, of the real editor in a pseudo-terminal:
//   startup_probe AREAEDIT_BINARY STRUCTURE_FILE [RUNS]
// Each run copies the structure file into a fresh folder, starts the editor there on
// an 80x25 terminal, waits for the selection prompt to be drawn, then sends Ctrl-C (no
// save) and collects the child's peak resident set size.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct RunResult {
  double millisecondsToFrame = -1;
  long peakKilobytes = 0;
};

RunResult RunOnce(const char* binary, const std::filesystem::path& folder) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
    execl(binary, binary, static_cast<char*>(nullptr));
    _exit(127);
  }
  RunResult result;
  std::string seen;
  char buffer[65536];
  for (;;) {
    pollfd pending{master, POLLIN, 0};
    if (poll(&pending, 1, 5000) <= 0) break;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<size_t>(got));
    if (result.millisecondsToFrame < 0 && seen.find("Your Selection:") != std::string::npos) {
      result.millisecondsToFrame =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      if (write(master, "\x03", 1) != 1) break;
    }
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  close(master);
  result.peakKilobytes = usage.ru_maxrss;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s AREAEDIT_BINARY STRUCTURE_FILE [RUNS]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
  std::vector<double> times;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    char pattern[] = "/tmp/areaedit-startup.XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern);
    std::filesystem::copy_file(argv[2], folder / "vaskfile.dat");
    const RunResult result = RunOnce(argv[1], folder);
    std::filesystem::remove_all(folder);
    if (result.millisecondsToFrame < 0) {
      std::fprintf(stderr, "run %d: the first frame never came\n", i + 1);
      return 1;
    }
    times.push_back(result.millisecondsToFrame);
    peak = std::max(peak, result.peakKilobytes);
  }
  std::sort(times.begin(), times.end());
  std::printf("start-up to first frame: median %.2f ms, best %.2f ms, worst %.2f ms (%d runs)\n",
              times[times.size() / 2], times.front(), times.back(), runs);
  std::printf("peak resident memory: %.1f MB\n", static_cast<double>(peak) / 1024.0);
  return 0;
}
