#pragma once
// The 256-colour palette's colour cube and grey ramp, and the choice of the one that
// shows a tint best: the nearest in OKLab, a space made so that equal distances look
// equally different, among those of the tint's hue where the tint has a clear one.

#include <cstdint>

#include "terminal/palette_colours.hpp"

namespace areaedit {

// A colour in OKLab: lightness 0 (black) to 1 (white), and two axes of colour whose
// angle is the hue and whose length the chroma.
struct OkLab {
  double L = 0;
  double A = 0;
  double B = 0;
};
OkLab ToOkLab(Rgb colour);
double Chroma(const OkLab& colour);
// The difference of two hues in degrees, 0 to 180.
double HueDifference(const OkLab& a, const OkLab& b);

// A tint with at least this chroma has a hue to keep; below it, it passes for a grey.
inline constexpr double kHueBearingChroma = 0.04;
// How far the chosen colour's hue may stray from such a tint's.
inline constexpr double kHueTolerance = 30.0;

// The sRGB colour of palette number 16 to 255 as xterm and most terminals show it.
Rgb ColourOf256(int index);

// The palette number (16 to 255) of the cube or grey ramp nearest to the colour.
int NearestOf256(uint8_t red, uint8_t green, uint8_t blue);
// The same, among the colours lighter than lightness; the plain nearest when none is.
int NearestOf256LighterThan(Rgb colour, double lightness);
// The nearest with at least that contrast on palette colour background; -1 when none has.
int ReadableOf256(Rgb colour, int background, double contrast);

}  // namespace areaedit
