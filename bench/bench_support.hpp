#pragma once
// The editor as start-up leaves it, on a table the benchmark fills instead of a file:
// a headless terminal, the picture, the tints and the display defaults.

#include <memory>
#include <string>

#include "application/editor.hpp"
#include "console/console.hpp"
#include "screen/background.hpp"
#include "terminal/frame_encoder.hpp"
#include "terminal/headless_terminal.hpp"

namespace areaedit {

struct BenchEditor {
  BenchEditor() {
    AttachTerminal(&terminal);
    state.table = table.get();
    state.list = list.get();
    SetTextMode();
    LoadPalette();
    DrawBackground();
    InitDisplayDefaults();
  }
  ~BenchEditor() { AttachTerminal(nullptr); }

  // The console's frame as the real terminal would send it, into out; its size.
  size_t Encode(const OutputStyle& style, TerminalShadow& shadow, std::string& out) const {
    out.clear();
    EncodeFrame(TakeFrame(), style, shadow, out);
    return out.size();
  }

  HeadlessTerminal terminal;
  std::unique_ptr<EntryTable> table = std::make_unique<EntryTable>();
  std::unique_ptr<ChildList> list = std::make_unique<ChildList>();
  EditorState state;
};

}  // namespace areaedit
