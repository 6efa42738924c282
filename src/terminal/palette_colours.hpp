#pragma once
// The colours a terminal is told for the 16 text colours, in the tints the console's
// colour registers give them: the tints themselves with 24-bit colour, the nearest of
// the 256-colour palette, or, with 16 or 8 colours, the nearest that keep text readable.
// Pure: the same tints and mode always give the same choice.

#include <array>
#include <cstdint>

#include "console/terminal.hpp"

namespace areaedit {

// How many colours the terminal can show.
enum class ColourMode : uint8_t {
  Direct,      // 24-bit: the registers' own tints
  Indexed256,  // the nearest of the colour cube and grey ramp of the 256-colour palette
  Ansi16,      // the nearest of the 16 standard colours
  Ansi8,       // the nearest of 8; a bright foreground as bold
};
// With 16 or 8 colours a background is the nearest to its tint, and text the nearest
// colour that keeps it readable there: a contrast ratio of 3:1, or the tints' own where
// that is less, on the PC's standard colours and on xterm's alike.

// An 8-bit sRGB colour.
struct Rgb {
  int Red = 0;
  int Green = 0;
  int Blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The 16 text colours as their registers show them now.
using TextTints = std::array<Rgb, 16>;
TextTints TintsOf(const ColourRegisters& registers);

inline constexpr uint8_t kBoldFlag = 1;
inline constexpr uint8_t kBlinkFlag = 2;

// The 16 text colours in the terminal's terms, and for every pair of foreground and
// background text colours the colour and flags that text in that pair is shown in. A
// colour is 0xRRGGBB in the direct mode and a palette number otherwise.
struct TextColours {
  uint32_t Background[16];  // also the colour of a solid block in that foreground
  uint32_t Text[16][8];     // [foreground][background]
  uint8_t TextFlags[16][8];
};

TextColours ChooseTextColours(const TextTints& tints, ColourMode mode);

// The contrast ratio of the Web Content Accessibility Guidelines between two colours:
// 1 for a colour on itself, 21 for white on black.
double ContrastBetween(Rgb a, Rgb b);
// Its two halves, for a choice that weighs one colour against many: the relative
// luminance of a colour (0 for black to 1 for white), and the ratio of two of them.
double RelativeLuminance(Rgb colour);
double LuminanceContrast(double luminanceA, double luminanceB);

// A 6-bit register level as an 8-bit one (0 to 63 onto 0 to 255).
uint8_t ScaleLevel(uint8_t level);
// The standard colour number (0 to count - 1, in the terminal's order: black, red,
// green, yellow, blue, magenta, cyan, white, then the bright ones) nearest to the
// colour; count is 8 or 16.
int NearestStandard(uint8_t red, uint8_t green, uint8_t blue, int count);

}  // namespace areaedit
