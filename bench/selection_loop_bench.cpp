// One turn of the selection loop on a full table: the listing, both panels, the prompt
// and the terminal frame (24-bit colour) into memory, with the highlight moving down a
// line every turn as it does under the Down key.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.hpp"

namespace areaedit {
namespace {

// All 1000 slots in use; the MainDirectory holds 20 directories and every other slot
// hangs below one of them, so each of the 20 lines counts its children.
void FillFullTable(EntryTable& table) {
  for (int i = 1; i <= kSlotCount; ++i) {
    Entry& entry = table[i];
    entry.InUse = 1;
    entry.IsDirectory = 1;
    entry.Parent = i <= 20 ? MainDirectory : static_cast<EntryIndex>(1 + i % 20);
    entry.Name.Assign("Directory number " + std::to_string(1000 + i));
  }
}

void BM_SelectionLoopTurn(benchmark::State& bench) {
  BenchEditor editor;
  FillFullTable(*editor.table);
  const OutputStyle style = MakeOutputStyle(ColourMode::Direct, GlyphSet::Unicode);
  TerminalShadow shadow;
  std::string sink;
  for (auto _ : bench) {
    ++editor.state.Selection;  // what Down does; the turn's wrap brings it round
    DrawTurn(editor.state);
    benchmark::DoNotOptimize(editor.Encode(style, shadow, sink));
  }
}
BENCHMARK(BM_SelectionLoopTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace areaedit

BENCHMARK_MAIN();
