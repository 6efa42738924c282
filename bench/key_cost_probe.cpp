// What one key costs, from the moment it is read to the end of the frame it leads to
// (the action, the next turn's listing and panels, and the frame encoded for xterm in
// 24-bit colour), on 1000-entry tables. Meant to run under callgrind, which counts the
// instructions of each key between the client requests below:
//   valgrind --tool=callgrind --collect-atstart=no key_cost_probe
// scripts/key-costs.sh does that and prints one line per key. Outside callgrind the
// requests do nothing and the probe prints only the bytes of each key's frame.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include "application/editor.hpp"
#include "console/console.hpp"
#include "screen/background.hpp"
#include "terminal/frame_encoder.hpp"
#include "terminal/headless_terminal.hpp"

namespace areaedit {
namespace {

// A scripted key, measured when it has a name.
struct ProbeKey {
  Key key;
  const char* name = nullptr;
};

// Reads the script and encodes every frame; counts from a measured key's arrival to
// the end of the frame after it.
class ProbeTerminal final : public Terminal {
 public:
  explicit ProbeTerminal(std::vector<ProbeKey> script) : script_(std::move(script)) {}

  void Show(const Frame& frame) override {
    out_.clear();
    if (measuring_ == nullptr) {
      EncodeFrame(frame, style_, shadow_, out_);
      return;
    }
    // The cells the frame changes on the terminal, counted outside the measurement.
    CALLGRIND_TOGGLE_COLLECT;
    const auto before = shadow_.Cells;
    CALLGRIND_TOGGLE_COLLECT;
    EncodeFrame(frame, style_, shadow_, out_);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(measuring_);
    int changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] == shadow_.Cells[i] ? 0 : 1;
    std::printf("%-40s %6zu bytes %5d cells\n", measuring_, out_.size(), changed);
    measuring_ = nullptr;
  }
  Key ReadKey() override {
    if (next_ >= script_.size()) throw KeyScriptExhausted("end of the probe's keys");
    const ProbeKey& key = script_[next_++];
    if (key.name != nullptr) {
      measuring_ = key.name;
      CALLGRIND_TOGGLE_COLLECT;
    }
    return key.key;
  }
  void Bell() override {}
  void Restore() override {}
  [[noreturn]] void Exit(int, std::string_view) override { throw KeyScriptExhausted("exit"); }

 private:
  std::vector<ProbeKey> script_;
  size_t next_ = 0;
  const char* measuring_ = nullptr;
  OutputStyle style_ = XtermStyle(ColourMode::Direct);
  TerminalShadow shadow_;
  std::string out_;
};

void Name(Entry& entry, const std::string& name, EntryIndex parent, bool directory) {
  entry.InUse = 1;
  entry.IsDirectory = directory ? 1 : 0;
  entry.Parent = parent;
  entry.ListNumber = 7;
  entry.Name.Assign(name);
}

// Twenty directories in the MainDirectory and every other slot below one of them.
void FillTwentyBranches(EntryTable& table) {
  for (int i = 1; i <= kSlotCount; ++i) {
    Name(table[i], "Directory number " + std::to_string(1000 + i),
         i <= 20 ? MainDirectory : static_cast<EntryIndex>(1 + i % 20), true);
  }
}

// All 1000 slots in the MainDirectory, named in an order the sort must undo.
void FillOneWideDirectory(EntryTable& table) {
  for (int i = 1; i <= kSlotCount; ++i) {
    Name(table[i], "Area " + std::to_string((i * 7919) % 1000), MainDirectory, i % 3 != 0);
  }
}

// Slot 1 in the MainDirectory and each slot below the one before: a branch 1000 deep,
// the last one named unlike the rest.
void FillOneChain(EntryTable& table) {
  for (int i = 1; i <= kSlotCount; ++i) {
    Name(table[i], i == kSlotCount ? "Bottom" : "Level " + std::to_string(i),
         static_cast<EntryIndex>(i - 1), true);
  }
}

void RunProbe(const char* title, void (*fill)(EntryTable&), std::vector<ProbeKey> script) {
  std::printf("%s\n", title);
  ProbeTerminal terminal(std::move(script));
  AttachTerminal(&terminal);
  auto table = std::make_unique<EntryTable>();
  auto list = std::make_unique<ChildList>();
  EditorState state;
  state.table = table.get();
  state.list = list.get();
  state.Options.ReadOnly = false;
  SetTextMode();
  LoadPalette();
  DrawBackground();
  InitDisplayDefaults();
  fill(*table);
  try {
    for (;;) RunTurn(state);
  } catch (const KeyScriptExhausted&) {
  }
  AttachTerminal(nullptr);
}

constexpr Key kDown = Key::Extended(scan::Down);
constexpr Key kPgDn = Key::Extended(scan::PgDn);
constexpr Key kLeft = Key::Extended(scan::Left);
constexpr Key kF1 = Key::Extended(scan::F1);
constexpr Key kEnter = Key::Char(keys::kEnter);

}  // namespace
}  // namespace areaedit

int main() {
  using namespace areaedit;
  RunProbe("1000 entries in 20 directories of the MainDirectory", FillTwentyBranches,
           {
               {kDown},  // the first frames, not measured
               {kDown, "Down"},
               {kDown, "Down again"},
               {kPgDn, "PgDn"},
               {kEnter, "Enter into a directory of 49"},
               {kDown, "Down in it"},
               {kLeft, "Left out of it"},
               {Key::Char('e'), "E"},
               {Key::Char('x')},
               {kEnter, "Enter after the edit"},
               {Key::Char('m'), "M, refused with 20 or more shown"},
               {kDown, "the key after M's message"},
               {Key::Char('d'), "D"},
               {Key::Char('n'), "N, the answer to D"},
               {kF1, "F1"},
               {kDown, "the key after F1"},
               {Key::Char('/'), "/"},
               {Key::Char('1')},
               {Key::Char('5')},
               {kEnter, "Enter after /"},
               {Key::Char('n'), "N"},
               {Key::Char('n'), "N again"},
           });
  // The worst case for / and N: nothing matches, so the walk goes through the whole
  // tree and sorts every group the listings have not sorted yet.
  RunProbe("1000 entries in 20 directories, a find that matches nothing", FillTwentyBranches,
           {
               {kDown},
               {Key::Char('/')},
               {Key::Char('q')},
               {kEnter, "Enter after / finding nothing, first find"},
               {kDown},
               {Key::Char('n'), "N finding nothing again"},
               {kDown},
           });
  // Finds that go (almost) all the way round: the only match is the entry just before
  // the highlighted one in the tree's order (the last of the first directory's branch),
  // then the highlighted one itself; and a list number that no entry has.
  RunProbe("1000 entries in 20 directories, finds that go round", FillTwentyBranches,
           {
               {kDown},
               {Key::Char('/')},
               {Key::Char('2')},
               {Key::Char('0')},
               {Key::Char('0')},
               {Key::Char('0')},
               {kEnter, "Enter after / finding the entry before"},
               {Key::Char('n'), "N finding only the highlighted entry"},
               {Key::Char('/')},
               {Key::Char('#')},
               {Key::Char('7')},
               {kEnter, "Enter after / for a list number unused"},
               {kDown},
           });
  RunProbe("1000 entries in the MainDirectory, finds that go round or match all",
           FillOneWideDirectory,
           {
               {kDown},
               {Key::Char('/')},
               {Key::Char('q')},
               {kEnter, "Enter after / finding nothing among 1000"},
               {kDown},
               {Key::Char('/')},
               {Key::Char('a')},
               {kEnter, "Enter after / matching all among 1000"},
               {Key::Char('/')},
               {Key::Char('#')},
               {Key::Char('7')},
               {kEnter, "Enter after / for list number 7 among 1000"},
               {Key::Char('n'), "N for list number 7 among 1000"},
           });
  // From the top to the only match at the bottom and round to it again; then from the
  // bottom round to the first of ten matches in the branch above it.
  RunProbe("1000 entries in one branch 1000 deep", FillOneChain,
           {
               {kDown},
               {Key::Char('/')},
               {Key::Char('b')},
               {Key::Char('o')},
               {Key::Char('t')},
               {kEnter, "Enter after / to the bottom of 1000"},
               {Key::Char('n'), "N round a branch of 1000"},
               {Key::Char('/')},
               {Key::Char('l')},
               {Key::Char(' ')},
               {Key::Char('9')},
               {Key::Char('9')},
               {kEnter, "Enter after / from the bottom, 10 found"},
           });
  RunProbe("1000 entries in the MainDirectory", FillOneWideDirectory,
           {
               {kDown},
               {kDown, "Down among 1000"},
               {kDown, "Down among 1000 again"},
               {kPgDn, "PgDn among 1000"},
               {Key::Char('/'), "/"},
               {Key::Char('9')},
               {Key::Char('9')},
               {kEnter, "Enter after / among 1000"},
               {Key::Char('n'), "N among 1000"},
           });
  return 0;
}
