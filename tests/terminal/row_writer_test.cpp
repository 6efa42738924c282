/*
 * Paints random row changes twice through WriteRow, once with a writer that produces bytes and
 * once with a measure that counts them, and expects both to agree. Each trial builds a shadow of
 * what the terminal shows, the row wanted on it and a random cursor and pen, then gives each pass
 * its own copy of that shadow. One generator with a fixed seed feeds all trials, so an added or
 * removed draw changes the cases after it.
 */
#include "terminal/row_writer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "console/console.hpp"
#include "screen/background.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

// A way of painting is chosen by its length measured before it is written: the measure
// must come out just as long as the bytes, and leave the terminal's shadow just as the
// writing does, whatever the row, the cursor and the pen before it, in every style.
TEST(RowWriter, MeasuredRowIsAsLongAsWrittenAndLeavesTheSameShadow) {
  testing::ConsoleSession session;
  LoadPalette();
  LineDrawingSet vt100{"\x1b(0", "\x1b(B", {}};
  for (const char c : std::string("`afgjklmnopqrstuvwxyz{|}~")) {
    vt100.Glyphs[static_cast<unsigned char>(c)] = c;
  }
  struct Capabilities {
    GlyphSet glyphs;
    bool erase, lineEnd, repeat;
  };
  const Capabilities capabilities[] = {{GlyphSet::Unicode, true, true, true},
                                       {GlyphSet::LineDrawing, true, false, false},
                                       {GlyphSet::Ascii, false, true, true},
                                       {GlyphSet::Unicode, false, false, false}};
  // Few characters and colours, so that runs, repeats and blanks to erase come often.
  const uint8_t characters[] = {0x20, 0x20, 0x00, 0xB0, 0xB1, 0xDB, 0xDC, 'a', 'b', 0xC4, 0xB3};
  const uint8_t attributes[] = {0x07, 0x1F, 0x17, 0x8E, 0x40, 0x04};
  std::mt19937 random(7);
  auto pick = [&](auto& from) { return from[random() % std::size(from)]; };
  for (ColourMode mode :
       {ColourMode::Direct, ColourMode::Indexed256, ColourMode::Ansi16, ColourMode::Ansi8}) {
    for (const Capabilities& can : capabilities) {
      OutputStyle style = MakeOutputStyle(mode, can.glyphs, vt100);
      style.EraseCharacters = can.erase;
      style.EraseLineEnd = can.lineEnd;
      style.RepeatCharacter = can.repeat;
      const TextColours colours = ChooseTextColours(TintsOf(ColourRegisterValues()), mode);
      for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(mode) << ", glyphs "
                                          << static_cast<int>(can.glyphs) << ", trial " << trial);
        const int y = static_cast<int>(random() % kScreenHeight);
        auto written = std::make_unique<TerminalShadow>();
        RowChange row;
        for (int x = 0; x < kScreenWidth; ++x) {
          // Braces evaluate left to right, so the character is always drawn before the attribute
          // and the seed gives the same cells everywhere.
          const Cell shown{pick(characters), pick(attributes)};
          const Cell wanted = random() % 3 == 0 ? Cell{pick(characters), pick(attributes)} : shown;
          written->Cells[y * kScreenWidth + x] = WantedCell(shown, style, colours);
          row.wanted[x] = WantedCell(wanted, style, colours);
          // Compared after WantedCell, so cells that come out equal in this style count as
          // unchanged even if their characters or attributes differ.
          row.changed[x] = !(row.wanted[x] == written->Cells[y * kScreenWidth + x]);
          if (!row.changed[x]) continue;
          // Changes at columns 3, 7 and 9 leave 3 here and 9 in lastChanged; a row without changes
          // keeps firstChanged negative.
          if (row.firstChanged < 0) row.firstChanged = x;
          row.lastChanged = x;
        }
        written->CurrentKnown = random() % 4 != 0;
        written->Current = row.wanted[random() % kScreenWidth].Look;
        // A wanted look may leave its foreground open, but the pen in force needs a definite
        // colour.
        if (written->Current.Foreground == kAnyColour) written->Current.Foreground = 0;
        written->Current.Flags = 0;
        // Gives -1 to kScreenWidth: -1 goes with an unknown row, and kScreenWidth is one past the
        // last column.
        written->CursorX = static_cast<int>(random() % (kScreenWidth + 2)) - 1;
        written->CursorY =
            written->CursorX < 0 ? kCursorUnknown : static_cast<int>(random() % kScreenHeight);
        const bool lineDrawing = can.glyphs == GlyphSet::LineDrawing && random() % 2 == 0;
        // Copied before the first WriteRow, which changes the written shadow.
        auto measured = std::make_unique<TerminalShadow>(*written);

        std::string out;
        FrameWriter writer{style, *written, out, lineDrawing};
        WriteRow(row, y, writer);
        ByteCount bytes;
        FrameMeasure measure{style, *measured, bytes, lineDrawing};
        WriteRow(row, y, measure);

        if (row.firstChanged >= 0) {
          EXPECT_FALSE(out.empty());
        }
        ASSERT_EQ(bytes.size(), out.size());
        // Compares the whole screen, so a change outside row y in just one shadow fails too.
        EXPECT_TRUE(measured->Cells == written->Cells);
        EXPECT_EQ(measured->Current, written->Current);
        EXPECT_EQ(measured->CurrentKnown, written->CurrentKnown);
        EXPECT_EQ(measured->CursorX, written->CursorX);
        EXPECT_EQ(measured->CursorY, written->CursorY);
        // This state lives in the writers, not in the shadow, so it needs its own check.
        EXPECT_EQ(measure.lineDrawing, writer.lineDrawing);
      }
    }
  }
}

}  // namespace
}  // namespace areaedit
