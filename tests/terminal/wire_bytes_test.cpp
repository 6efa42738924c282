// The bytes each kind of key costs on the wire, held at what they are now and at or
// under the least bytes without erasing for the same change, in all four colour modes,
// and the start picture's, held under 60 % of its least: a change that sends more for
// any of them fails here rather than in a benchmark run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/session.hpp"
#include "terminal/frame_encoder.hpp"
#include "terminal/headless_terminal.hpp"
#include "terminal/least_bytes.hpp"
#include "terminal/virtual_terminal.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the session's key names read best unqualified

// Twenty directories in the MainDirectory, the first holding twenty of its own, and
// every one of these three lists: each line shows a size text.
void FillTwoFullDirectories(EditorSession& session) {
  int slot = 1;
  auto add = [&](EntryIndex parent, const std::string& name, bool directory) {
    session.Add(static_cast<EntryIndex>(slot), name, parent, directory, 1);
    return static_cast<EntryIndex>(slot++);
  };
  for (int i = 0; i < 20; ++i) add(MainDirectory, "Area " + std::to_string(10 + i), true);
  for (int i = 0; i < 20; ++i) add(1, "Section " + std::to_string(10 + i), true);
  for (int i = 1; i <= 40; ++i) {
    for (int k = 0; k < 3; ++k) add(static_cast<EntryIndex>(i), "File area", false);
  }
}

// The first cell whose colours (palette numbers) or boldness on the terminal are not
// what the encoder meant to show for cells; empty when all are.
std::string PaletteDifference(const VirtualTerminal& screen, const ScreenBuffer& cells,
                              const OutputStyle& style, const TextColours& colours) {
  for (int i = 0; i < kCellCount; ++i) {
    const ShownCell wanted = WantedCell(cells[i], style, colours);
    const VTermScreenCell got = screen.CellAt(i % kScreenWidth, i / kScreenWidth);
    const bool foregroundWrong =
        wanted.Look.Foreground != kAnyColour &&
        (!VTERM_COLOR_IS_INDEXED(&got.fg) || got.fg.indexed.idx != wanted.Look.Foreground);
    const bool backgroundWrong =
        !VTERM_COLOR_IS_INDEXED(&got.bg) || got.bg.indexed.idx != wanted.Look.Background;
    const bool boldWrong = wanted.Look.Flags != kAnyFlags &&
                           (got.attrs.bold != 0) != ((wanted.Look.Flags & kBoldFlag) != 0);
    if (foregroundWrong || backgroundWrong || boldWrong) {
      return "cell " + std::to_string(i % kScreenWidth) + "," + std::to_string(i / kScreenWidth);
    }
  }
  return "";
}

// One step of the session: its keys, and what the frame after its last key may cost in
// 24-bit, 256, 16 and 8 colours.
struct WireStep {
  const char* what;
  std::vector<Key> keys;
  size_t most[4];
};

const ColourMode kModes[] = {ColourMode::Direct, ColourMode::Indexed256, ColourMode::Ansi16,
                             ColourMode::Ansi8};

std::vector<WireStep> Steps() {
  return {
      {"Down", {kDown}, {128, 91, 52, 53}},
      {"Up", {kUp}, {106, 80, 47, 49}},
      {"PgDn", {kPgDn}, {111, 82, 49, 51}},
      {"PgUp", {kPgUp}, {108, 82, 49, 51}},
      {"Enter into a directory of 20", {kEnter}, {2319, 1725, 1208, 1275}},
      {"Left out of it", {kLeft}, {2217, 1638, 1151, 1226}},
      {"Enter into a directory of 3", {kDown, kEnter}, {689, 536, 403, 416}},
      {"M, which clears the menu box", {Key::Char('m')}, {294, 279, 257, 257}},
      {"L", {Key::Char('l')}, {101, 94, 83, 83}},
      {"first echoed character", {Key::Char('a')}, {19, 12, 6, 9}},
      {"echoed character", {Key::Char('b')}, {1, 1, 1, 1}},
      {"Enter after the name", {kEnter}, {65, 58, 52, 54}},
      {"echoed digit", {Key::Char('7')}, {19, 12, 6, 6}},
      {"Enter after the number", {kEnter}, {464, 363, 297, 315}},
      {"D, which clears the menu box", {Key::Char('d')}, {132, 117, 95, 95}},
      {"N", {Key::Char('n')}, {272, 259, 242, 242}},
      {"E", {Key::Char('e')}, {206, 169, 129, 128}},
      // The first character moves the right marker and the size text; from the second on
      // the pen is already in the name's colours.
      {"echoed character in the inline editor", {Key::Char('z')}, {50, 36, 25, 27}},
      {"second echoed character in the inline editor", {Key::Char('y')}, {17, 17, 17, 17}},
      {"Backspace in the inline editor", {Key::Char(8)}, {31, 28, 23, 23}},
      {"Enter after the edit", {kEnter}, {379, 321, 268, 269}},
      {"C", {Key::Char('c')}, {186, 146, 109, 114}},
      {"echoed digit in the list number editor", {Key::Char('4')}, {31, 24, 15, 15}},
      {"second echoed digit in the list number editor", {Key::Char('2')}, {13, 13, 15, 14}},
      {"Backspace in the list number editor", {Key::Char(8)}, {15, 15, 7, 7}},
      {"Enter after the list number", {kEnter}, {361, 317, 259, 266}},
  };
}

// The start picture's bytes in 24-bit, 256, 16 and 8 colours.
constexpr size_t kPictureMost[4] = {2424, 2288, 2105, 2107};

TEST(WireBytes, EveryKindOfKeyCostsAtMostWhatItDoesNow) {
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE(::testing::Message() << "colour mode " << m);
    EditorSession session;
    FillTwoFullDirectories(session);
    session.terminal.EncodeFor(XtermStyle(kModes[m]));
    VirtualTerminal screen(80, 25);
    const std::vector<WireStep> steps = Steps();
    std::vector<Key> script;
    std::vector<size_t> stepEnds;  // the key count after each step
    for (const WireStep& step : steps) {
      script.insert(script.end(), step.keys.begin(), step.keys.end());
      stepEnds.push_back(script.size());
    }
    session.terminal.Type(script);
    while (session.terminal.KeysLeft() > 0) RunTurn(session.state);
    session.Draw();
    ShowFrame();
    const auto& frames = session.terminal.wireFrames;
    ASSERT_EQ(frames.size(), script.size() + 1);
    for (size_t i = 0; i < steps.size(); ++i) {
      const size_t bytes = frames[stepEnds[i]].bytes.size();
      EXPECT_LE(bytes, steps[i].most[m]) << steps[i].what;
      const size_t least = LeastBytes(frames[stepEnds[i] - 1], frames[stepEnds[i]],
                                      XtermStyle(kModes[m]), session.terminal.wireShadow.Colours);
      EXPECT_LE(bytes, least) << steps[i].what << ": more than the least without erasing";
    }
    // The start picture, painted whole (as after a resize), against the least for
    // writing every cell: at most what it is now, and in 24-bit and 256 colours at most
    // 60 % of that least.
    HeadlessTerminal::WireFrame unknown{};
    unknown.cells.fill({0x01, 0x8F});  // a cell the picture nowhere has
    unknown.column = unknown.row = 1;
    const size_t pictureLeast =
        LeastBytes(unknown, frames[0], XtermStyle(kModes[m]), session.terminal.wireShadow.Colours);
    EXPECT_LE(frames[0].bytes.size(), kPictureMost[m]) << "the start picture";
    if (m < 2) {
      EXPECT_LE(frames[0].bytes.size() * 100, pictureLeast * 60) << "the start picture";
    }
    // Every frame shows its cells, cell for cell: compared in the colours of 24 bits,
    // and in 8 colours by palette number and bold, which 22 turns off there.
    for (size_t i = 0; i < frames.size(); ++i) {
      screen.Feed(frames[i].bytes);
      if (kModes[m] == ColourMode::Ansi8) {
        ASSERT_EQ(PaletteDifference(screen, frames[i].cells, XtermStyle(kModes[m]),
                                    session.terminal.wireShadow.Colours),
                  "")
            << "frame " << i;
      }
      if (kModes[m] != ColourMode::Direct) continue;
      ASSERT_EQ(DifferenceFromConsole(screen, frames[i].cells, ColourRegisterValues(),
                                      frames[i].column, frames[i].row),
                "")
          << "frame " << i;
    }
  }
}

}  // namespace
}  // namespace areaedit
