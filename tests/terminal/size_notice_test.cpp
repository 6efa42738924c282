#include "terminal/size_notice.hpp"

#include <gtest/gtest.h>

#include <string>

#include "terminal/virtual_terminal.hpp"

namespace areaedit {
namespace {

using testing::VirtualTerminal;

// Every size smaller than the picture, down to one cell: the notice stays within the
// terminal, says how to leave (Ctrl-C) wherever six columns give it room, and asks for
// 80x25 wherever there is room beside that.
TEST(SizeNotice, KeepsCtrlCInEverySizeThatHasRoomForIt) {
  for (int width = 1; width <= 80; ++width) {
    for (int height = 1; height <= 25; ++height) {
      if (width == 80 && height == 25) continue;
      SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
      // One column more than the terminal has, so that a line running past it shows.
      VirtualTerminal screen(width + 1, height + 1);
      screen.Feed(SizeNotice(width, height));
      std::string shown;
      for (int y = 0; y <= height; ++y) {
        EXPECT_EQ(screen.GlyphAt(width, y), U' ') << "row " << y << " runs past the width";
        shown += screen.RowText(y, width) + "\n";
      }
      EXPECT_EQ(screen.RowText(height, width + 1).find_first_not_of(' '), std::string::npos)
          << "a line below the last row";
      if (width >= 6) {
        EXPECT_NE(shown.find("Ctrl-C"), std::string::npos) << shown;
      }
      if (width >= 10 && height >= 2) {
        EXPECT_NE(shown.find("80x25"), std::string::npos) << shown;
      }
    }
  }
}

}  // namespace
}  // namespace areaedit
