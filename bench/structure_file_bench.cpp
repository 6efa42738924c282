// Loading and saving a 1000-record structure file (31002 bytes), progress lines and
// all, as the editor does at start-up and at exit.
//
// "tmpfs" runs in /dev/shm, where flushing to disk costs nothing: that is the cost of
// the work itself. "disk" runs in a folder on the build's own file system, where every
// save waits for its flushes (the new file, the backup and the folder).
//
// Every save keeps the version it replaces in the history and logs the change; the
// "without history" runs plant a file under the history folder's name, which every
// save then refuses to use, so they cost what a save cost before the history.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "application/load_and_save.hpp"
#include "bench_support.hpp"

namespace areaedit {
namespace {

void FillAllSlots(EntryTable& table) {
  for (int i = 1; i <= kSlotCount; ++i) {
    table[i].InUse = 1;
    table[i].IsDirectory = i % 3 == 0 ? 1 : 0;
    table[i].Parent = static_cast<EntryIndex>(i <= 20 ? 0 : i % 20 + 1);
    table[i].ListNumber = static_cast<int16_t>(i);
    table[i].Name.Assign("Entry number " + std::to_string(i));
  }
}

// A fresh folder under base, made current for the benchmark's life.
struct ScratchFolder {
  explicit ScratchFolder(const char* base) : previous(std::filesystem::current_path()) {
    std::string pattern = std::string(base) + "/areaedit-bench.XXXXXX";
    path = mkdtemp(pattern.data());
    std::filesystem::current_path(path);
  }
  ~ScratchFolder() {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(path);
  }
  std::filesystem::path previous;
  std::filesystem::path path;
};

// A full table in a scratch folder on tmpfs (range 0) or on disk (range 1), with the
// console that the progress lines go to.
struct StorageBench {
  explicit StorageBench(benchmark::State& bench)
      : folder(bench.range(0) == 0 ? "/dev/shm" : AREAEDIT_BENCH_DISK_FOLDER) {
    FillAllSlots(*editor.table);
    bench.SetLabel(bench.range(0) == 0 ? "tmpfs" : "disk");
  }
  BenchEditor editor;
  ScratchFolder folder;
};

void BM_SaveStructure(benchmark::State& bench) {
  StorageBench storage(bench);
  for (auto _ : bench) SaveStructure(*storage.editor.table);
}
BENCHMARK(BM_SaveStructure)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SaveStructureWithoutHistory(benchmark::State& bench) {
  StorageBench storage(bench);
  std::ofstream(".vaskfile.history") << "not a folder";
  for (auto _ : bench) SaveStructure(*storage.editor.table);
}
BENCHMARK(BM_SaveStructureWithoutHistory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the history holds after 1000 saves of a 1000-entry file, each renaming one
// entry: the bytes its files take on the file system, and how many generations.
void BM_HistoryAfter1000Saves(benchmark::State& bench) {
  StorageBench storage(bench);
  for (auto _ : bench) {
    for (int save = 1; save <= 1000; ++save) {
      (*storage.editor.table)[save].Name.Assign("Renamed " + std::to_string(save));
      SaveStructure(*storage.editor.table);
    }
  }
  uintmax_t bytes = 0;
  int generations = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".vaskfile.history")) {
    struct stat status {};
    if (lstat(entry.path().c_str(), &status) == 0)
      bytes += static_cast<uintmax_t>(status.st_blocks) * 512;
    generations += entry.path().extension() == ".dat" ? 1 : 0;
  }
  bench.counters["generations"] = generations;
  bench.counters["MB_on_disk"] = static_cast<double>(bytes) / 1e6;
  bench.counters["log_KB"] =
      static_cast<double>(std::filesystem::file_size(".vaskfile.history/changes.jsonl")) / 1e3;
}
BENCHMARK(BM_HistoryAfter1000Saves)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadStructure(benchmark::State& bench) {
  StorageBench storage(bench);
  SaveStructure(*storage.editor.table);
  for (auto _ : bench) {
    LoadStructure(*storage.editor.table);
    benchmark::DoNotOptimize(storage.editor.table->items.data());
  }
}
BENCHMARK(BM_LoadStructure)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace areaedit

BENCHMARK_MAIN();
