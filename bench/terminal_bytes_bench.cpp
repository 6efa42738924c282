// What the editor costs on the wire: the bytes the terminal frame encoder writes for a
// full repaint, for one Down key, and for Right into and Left out of a directory, with
// 24-bit and with 256 colours. Over a slow link these bytes are the user's wait.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.hpp"

namespace areaedit {
namespace {

// The MainDirectory holds 20 directories; the first holds 20 directories of its own;
// every one of these has a few children, so every line shows a size text.
void FillTwoFullDirectories(EntryTable& table) {
  int slot = 1;
  auto add = [&](EntryIndex parent, const std::string& name) {
    Entry& entry = table[slot];
    entry.InUse = 1;
    entry.IsDirectory = 1;
    entry.Parent = parent;
    entry.Name.Assign(name);
    return static_cast<EntryIndex>(slot++);
  };
  EntryIndex first = 0;
  for (int i = 0; i < 20; ++i) {
    const EntryIndex top = add(MainDirectory, "Area " + std::to_string(10 + i));
    if (i == 0) first = top;
  }
  for (int i = 0; i < 20; ++i) add(first, "Section " + std::to_string(10 + i));
  for (int i = 1; i <= 40; ++i) {
    for (int k = 0; k < 3; ++k) add(static_cast<EntryIndex>(i), "File area");
  }
}

// The editor at its first turn, with an encoder whose shadow follows every frame.
struct Wire {
  explicit Wire(ColourMode colours) : style(MakeOutputStyle(colours, GlyphSet::Unicode)) {
    FillTwoFullDirectories(*editor.table);
    DrawTurn(editor.state);
    Send();  // the first frame: a full repaint
  }

  size_t Send() { return editor.Encode(style, shadow, out); }
  // One key through the loop, then the frame that the next key read sends.
  size_t Press(Key key) {
    editor.terminal.Type({key});
    RunTurn(editor.state);
    DrawTurn(editor.state);
    return Send();
  }

  BenchEditor editor;
  OutputStyle style;
  TerminalShadow shadow;
  std::string out;
};

ColourMode ModeOf(const benchmark::State& bench) {
  return bench.range(0) == 24 ? ColourMode::Direct : ColourMode::Indexed256;
}

void Label(benchmark::State& bench) {
  bench.SetLabel(bench.range(0) == 24 ? "24-bit colour" : "256 colours");
}

void BM_FullRepaintBytes(benchmark::State& bench) {
  Wire wire(ModeOf(bench));
  size_t bytes = 0;
  for (auto _ : bench) {
    wire.shadow.CellsKnown = false;  // as after a resize
    wire.shadow.CurrentKnown = false;
    bytes = wire.Send();
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
  Label(bench);
}
BENCHMARK(BM_FullRepaintBytes)->Arg(24)->Arg(256);

void BM_DownKeyBytes(benchmark::State& bench) {
  Wire wire(ModeOf(bench));
  size_t bytes = 0;
  size_t keys = 0;
  for (auto _ : bench) {
    bytes += wire.Press(Key::Extended(scan::Down));
    ++keys;
  }
  bench.counters["bytes_per_key"] = static_cast<double>(bytes) / static_cast<double>(keys);
  Label(bench);
}
BENCHMARK(BM_DownKeyBytes)->Arg(24)->Arg(256);

void BM_RightLeftBytes(benchmark::State& bench) {
  Wire wire(ModeOf(bench));
  size_t bytes = 0;
  size_t keys = 0;
  for (auto _ : bench) {
    wire.editor.state.Selection = 1;  // Area 10, the directory of 20
    bytes += wire.Press(Key::Extended(scan::Right));
    bytes += wire.Press(Key::Extended(scan::Left));
    keys += 2;
  }
  bench.counters["bytes_per_key"] = static_cast<double>(bytes) / static_cast<double>(keys);
  Label(bench);
}
BENCHMARK(BM_RightLeftBytes)->Arg(24)->Arg(256);

}  // namespace
}  // namespace areaedit

BENCHMARK_MAIN();
