#include "terminal/palette_256.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace areaedit {

namespace {

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
constexpr int kFirst = 16;
constexpr int kCount = 240;  // the cube's 216 and the ramp's 24

double Linear(int level) {
  const double c = level / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// A palette colour as a choice weighs it: in OKLab, with its chroma, the angle of its
// hue and its relative luminance.
struct PaletteColour {
  OkLab lab;
  double chroma;
  double hueAngle;  // radians, as std::atan2 gives it
  double luminance;
};

// The palette, computed once: a choice of colours looks at all 240 for each of the 16
// tints and of up to 128 pairs of text and background colours.
const std::array<PaletteColour, kCount>& Palette() {
  static const std::array<PaletteColour, kCount> palette = [] {
    std::array<PaletteColour, kCount> colours{};
    for (int i = 0; i < kCount; ++i) {
      const Rgb rgb = ColourOf256(kFirst + i);
      const OkLab lab = ToOkLab(rgb);
      colours[i] = {lab, Chroma(lab), std::atan2(lab.B, lab.A), RelativeLuminance(rgb)};
    }
    return colours;
  }();
  return palette;
}

double SquaredDistance(const OkLab& a, const OkLab& b) {
  const double l = a.L - b.L, x = a.A - b.A, y = a.B - b.B;
  return l * l + x * x + y * y;
}

// The difference of two hue angles in degrees, 0 to 180.
double DegreesBetween(double hueA, double hueB) {
  const double degrees = std::abs(hueA - hueB) * 180.0 / std::numbers::pi;
  return degrees > 180.0 ? 360.0 - degrees : degrees;
}

// The nearest palette colour that allowed accepts, among those of the tint's hue when
// keepHue; -1 when there is none.
template <typename Allowed>
int NearestWhere(const OkLab& tint, bool keepHue, Allowed allowed) {
  const std::array<PaletteColour, kCount>& palette = Palette();
  const double tintHue = std::atan2(tint.B, tint.A);
  int best = -1;
  double bestDistance = 0;
  for (int i = 0; i < kCount; ++i) {
    const PaletteColour& candidate = palette[i];
    if (keepHue && (candidate.chroma < kHueBearingChroma / 2 ||
                    DegreesBetween(candidate.hueAngle, tintHue) > kHueTolerance)) {
      continue;
    }
    if (!allowed(candidate)) continue;
    const double distance = SquaredDistance(candidate.lab, tint);
    if (best < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best < 0 ? -1 : kFirst + best;
}

// The nearest that allowed accepts, of the tint's hue where it has one and some such
// colour is allowed; -1 when allowed accepts none.
template <typename Allowed>
int NearestKeepingHue(Rgb colour, Allowed allowed) {
  const OkLab tint = ToOkLab(colour);
  if (Chroma(tint) >= kHueBearingChroma) {
    if (const int found = NearestWhere(tint, true, allowed); found >= 0) return found;
  }
  return NearestWhere(tint, false, allowed);
}

}  // namespace

// Björn Ottosson's OKLab, from linear sRGB through his published matrices.
OkLab ToOkLab(Rgb colour) {
  const double r = Linear(colour.Red), g = Linear(colour.Green), b = Linear(colour.Blue);
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

double Chroma(const OkLab& colour) {
  return std::hypot(colour.A, colour.B);
}

double HueDifference(const OkLab& a, const OkLab& b) {
  return DegreesBetween(std::atan2(a.B, a.A), std::atan2(b.B, b.A));
}

Rgb ColourOf256(int index) {
  if (index >= 232) {
    const int level = 8 + 10 * (index - 232);
    return {level, level, level};
  }
  const int n = index - kFirst;
  return {kCubeLevels[n / 36], kCubeLevels[(n / 6) % 6], kCubeLevels[n % 6]};
}

int NearestOf256(uint8_t red, uint8_t green, uint8_t blue) {
  return NearestKeepingHue(Rgb{red, green, blue}, [](const PaletteColour&) { return true; });
}

int NearestOf256LighterThan(Rgb colour, double lightness) {
  const int found = NearestKeepingHue(
      colour, [lightness](const PaletteColour& candidate) { return candidate.lab.L > lightness; });
  return found >= 0
             ? found
             : NearestOf256(static_cast<uint8_t>(colour.Red), static_cast<uint8_t>(colour.Green),
                            static_cast<uint8_t>(colour.Blue));
}

int ReadableOf256(Rgb colour, int background, double contrast) {
  const double behind = RelativeLuminance(ColourOf256(background));
  return NearestKeepingHue(colour, [&](const PaletteColour& candidate) {
    return LuminanceContrast(candidate.luminance, behind) >= contrast;
  });
}

}  // namespace areaedit
