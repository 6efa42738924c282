// One turn of the selection loop on a full table: listing, both panels, the prompt.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "browser/editor.hpp"
#include "console/console.hpp"
#include "screen/background.hpp"
#include "terminal/headless_terminal.hpp"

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
  HeadlessTerminal terminal;
  AttachTerminal(&terminal);
  auto table = std::make_unique<EntryTable>();
  auto list = std::make_unique<ChildList>();
  FillFullTable(*table);
  EditorState state;
  state.table = table.get();
  state.list = list.get();
  SetTextMode();
  LoadPalette();
  DrawBackground();
  InitDisplayDefaults();
  for (auto _ : bench) {
    DrawTurn(state);
    benchmark::DoNotOptimize(ScreenCells.data());
  }
  AttachTerminal(nullptr);
}
BENCHMARK(BM_SelectionLoopTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace areaedit

BENCHMARK_MAIN();
