// What the editor costs on the wire: the bytes the terminal frame encoder writes for each
// kind of key, in 24-bit and in 256 colours (the inline editors in 16 and 8 too), on a terminal
// that erases in its background colour and inserts and deletes characters (xterm's description),
// and beside each the least bytes for the same change computed from the two frames: the changed
// cells' glyphs, the colour changes between them and the cursor moves, with no erase sequences.
// Over a slow link these bytes are the user's wait.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "terminal/least_bytes.hpp"
#include "terminal/terminal_profile.hpp"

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

ColourMode ModeOf(const benchmark::State& bench) {
  switch (bench.range(0)) {
    case 24:
      return ColourMode::Direct;
    case 256:
      return ColourMode::Indexed256;
    case 16:
      return ColourMode::Ansi16;
    default:
      return ColourMode::Ansi8;
  }
}

const char* ModeLabel(const benchmark::State& bench) {
  switch (bench.range(0)) {
    case 24:
      return "24-bit colour";
    case 256:
      return "256 colours";
    case 16:
      return "16 colours";
    default:
      return "8 colours";
  }
}

// The editor at its first turn, its frames encoded as they are shown.
struct Wire {
  explicit Wire(ColourMode colours) : style(XtermStyle(colours)) {
    FillTwoFullDirectories(*editor.table);
    editor.terminal.EncodeFor(style);
  }
  // Runs the keys through the loop and the commands until the next key is asked for;
  // adds the bytes and least bytes of the frame shown then.
  void Run(const std::vector<Key>& keys, size_t& bytes, size_t& least) {
    editor.terminal.Type(keys);
    try {
      for (;;) RunTurn(editor.state);
    } catch (const KeyScriptExhausted&) {
      // the frame after the last key has been shown
    }
    const auto& frames = editor.terminal.wireFrames;
    bytes += frames.back().bytes.size();
    least += LeastBytes(frames[frames.size() - 2], frames.back(), style,
                        editor.terminal.wireShadow.Colours);
  }

  BenchEditor editor;
  OutputStyle style;
};

void Report(benchmark::State& bench, size_t bytes, size_t least, size_t keys) {
  bench.counters["bytes_per_key"] = static_cast<double>(bytes) / static_cast<double>(keys);
  bench.counters["least_per_key"] = static_cast<double>(least) / static_cast<double>(keys);
  bench.SetLabel(ModeLabel(bench));
}

constexpr Key kDown = Key::Extended(scan::Down);
constexpr Key kEnter = Key::Char(13);

// The keys that bring a fresh editor to where it is measured, then the key measured:
// every iteration measures the same change.
void MeasureKey(benchmark::State& bench, std::vector<Key> setup, Key measured) {
  size_t bytes = 0, least = 0, count = 0;
  setup.push_back(measured);
  for (auto _ : bench) {
    Wire wire(ModeOf(bench));
    wire.Run(setup, bytes, least);
    ++count;
  }
  Report(bench, bytes, least, count);
}

void BM_DownKeyBytes(benchmark::State& bench) {
  MeasureKey(bench, {kDown}, kDown);
}
BENCHMARK(BM_DownKeyBytes)->Arg(24)->Arg(256);

void BM_UpKeyBytes(benchmark::State& bench) {
  MeasureKey(bench, {kDown}, Key::Extended(scan::Up));
}
BENCHMARK(BM_UpKeyBytes)->Arg(24)->Arg(256);

void BM_PgUpKeyBytes(benchmark::State& bench) {
  MeasureKey(bench, {Key::Extended(scan::PgDn)}, Key::Extended(scan::PgUp));
}
BENCHMARK(BM_PgUpKeyBytes)->Arg(24)->Arg(256);

// Area 10, the directory of 20.
void BM_EnterDirectoryBytes(benchmark::State& bench) {
  MeasureKey(bench, {}, kEnter);
}
BENCHMARK(BM_EnterDirectoryBytes)->Arg(24)->Arg(256);

// The second character typed into the description of a new list: M, L, then text.
void BM_EchoedCharacterBytes(benchmark::State& bench) {
  MeasureKey(bench, {kDown, kEnter, Key::Char('m'), Key::Char('l'), Key::Char('a')},
             Key::Char('b'));
}
BENCHMARK(BM_EchoedCharacterBytes)->Arg(24)->Arg(256);

// A character typed into the name editor (E) on a list of the small directory: the
// right marker and the size text after the name move one cell on.
void BM_InlineNameEchoBytes(benchmark::State& bench) {
  MeasureKey(bench, {kDown, kEnter, Key::Char('e'), Key::Char('a')}, Key::Char('b'));
}
BENCHMARK(BM_InlineNameEchoBytes)->Arg(24)->Arg(256)->Arg(16)->Arg(8);

// A digit typed into the list number editor (C): ") " after the number moves on.
void BM_InlineNumberEchoBytes(benchmark::State& bench) {
  MeasureKey(bench, {kDown, kEnter, Key::Char('c'), Key::Char('1')}, Key::Char('2'));
}
BENCHMARK(BM_InlineNumberEchoBytes)->Arg(24)->Arg(256)->Arg(16)->Arg(8);

// D clears the menu box for its question.
void BM_DeleteQuestionBytes(benchmark::State& bench) {
  MeasureKey(bench, {kDown, kEnter}, Key::Char('d'));
}
BENCHMARK(BM_DeleteQuestionBytes)->Arg(24)->Arg(256);

// A session of every kind of key: moving, into a directory of 20 and out, into a small
// one, a new list made with M (a name typed, a number), D answered N, a name edited
// with E. Its bytes against the sum of the least bytes of its frames.
void BM_KeySessionBytes(benchmark::State& bench) {
  const std::vector<Key> session = {kDown,
                                    Key::Extended(scan::Up),
                                    Key::Extended(scan::PgDn),
                                    Key::Extended(scan::PgUp),
                                    kEnter,
                                    Key::Extended(scan::Left),
                                    kDown,
                                    kEnter,
                                    Key::Char('m'),
                                    Key::Char('l'),
                                    Key::Char('a'),
                                    Key::Char('b'),
                                    kEnter,
                                    Key::Char('7'),
                                    kEnter,
                                    Key::Char('d'),
                                    Key::Char('n'),
                                    Key::Char('e'),
                                    Key::Char('z'),
                                    kEnter};
  size_t bytes = 0, least = 0;
  for (auto _ : bench) {
    Wire wire(ModeOf(bench));
    size_t unused = 0;
    wire.Run(session, unused, unused);
    const auto& frames = wire.editor.terminal.wireFrames;
    bytes = least = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
      bytes += frames[i].bytes.size();
      least +=
          LeastBytes(frames[i - 1], frames[i], wire.style, wire.editor.terminal.wireShadow.Colours);
    }
  }
  bench.counters["bytes"] = static_cast<double>(bytes);
  bench.counters["least"] = static_cast<double>(least);
  bench.counters["ratio"] = static_cast<double>(bytes) / static_cast<double>(least);
  bench.SetLabel(ModeLabel(bench));
}
BENCHMARK(BM_KeySessionBytes)->Arg(24)->Arg(256);

// After a resize the terminal's screen is unknown: the whole picture goes out. The least
// is that of writing every cell.
void BM_ResizeBytes(benchmark::State& bench) {
  Wire wire(ModeOf(bench));
  DrawTurn(wire.editor.state);
  HeadlessTerminal::WireFrame unknown{};
  unknown.cells.fill({0x01, 0x8F});  // a cell the picture nowhere has
  unknown.column = unknown.row = 1;
  size_t bytes = 0, least = 0, count = 0;
  for (auto _ : bench) {
    wire.editor.terminal.wireShadow = TerminalShadow{};
    ShowFrame();
    const auto& frames = wire.editor.terminal.wireFrames;
    bytes += frames.back().bytes.size();
    least +=
        LeastBytes(unknown, frames.back(), wire.style, wire.editor.terminal.wireShadow.Colours);
    ++count;
  }
  Report(bench, bytes, least, count);
}
BENCHMARK(BM_ResizeBytes)->Arg(24)->Arg(256);

// Leaving with X: the last frame is not sent before the alternate screen goes, so what
// goes out is only the sequence that gives the terminal back.
void BM_LeaveBytes(benchmark::State& bench) {
  TerminalEnvironment environment;
  environment.Term = "xterm-256color";
  environment.Lang = "C.UTF-8";
  size_t bytes = 0;
  for (auto _ : bench) bytes = ReadTerminalProfile(environment).Leave.size();
  bench.counters["bytes_per_key"] = static_cast<double>(bytes);
  bench.SetLabel("xterm-256color");
}
BENCHMARK(BM_LeaveBytes);

}  // namespace
}  // namespace areaedit

BENCHMARK_MAIN();
