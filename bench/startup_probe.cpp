// Start-up to the first frame, and peak memory, of the real editor in a pseudo-terminal:
//   startup_probe AREAEDIT_BINARY [RUNS]
// Each run writes a structure file with all 1000 slots in use (31002 bytes) into a
// fresh folder, starts the editor there on an 80x25 terminal, waits for the selection
// prompt to be drawn, then sends Ctrl-C (no save) and collects the child's peak
// resident set size.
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
#include <memory>
#include <string>
#include <vector>

#include "probe_folder.hpp"

namespace {

struct RunResult {
  double millisecondsToFrame = -1;
  long peakKilobytes = 0;
};

RunResult RunOnce(const char* binary, const std::filesystem::path& folder) {
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = areaedit::probe::StartEditor(binary, folder, master);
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
  std::string binary;
  int runs = 0;
  if (!areaedit::probe::ReadBinaryAndRuns(argc, argv, 20, binary, runs)) return 2;
  const std::vector<uint8_t> structure = areaedit::probe::FullStructure();
  std::vector<double> times;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    const std::filesystem::path folder = areaedit::probe::FolderHolding(structure);
    if (folder.empty()) return 1;
    const RunResult result = RunOnce(binary.c_str(), folder);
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
  std::printf("peak resident memory: %.1f MB (%ld KB)\n", static_cast<double>(peak) / 1024.0, peak);
  return 0;
}
