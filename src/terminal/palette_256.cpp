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

// The palette in OKLab, computed once.
const std::array<OkLab, kCount>& PaletteInOkLab() {
  static const std::array<OkLab, kCount> palette = [] {
    std::array<OkLab, kCount> colours{};
    for (int i = 0; i < kCount; ++i) colours[i] = ToOkLab(ColourOf256(kFirst + i));
    return colours;
  }();
  return palette;
}

double SquaredDistance(const OkLab& a, const OkLab& b) {
  const double l = a.L - b.L, x = a.A - b.A, y = a.B - b.B;
  return l * l + x * x + y * y;
}

// The nearest palette colour that allowed accepts, among those of the tint's hue when
// keepHue; -1 when there is none.
template <typename Allowed>
int NearestWhere(const OkLab& tint, bool keepHue, Allowed allowed) {
  const std::array<OkLab, kCount>& palette = PaletteInOkLab();
  int best = -1;
  for (int i = 0; i < kCount; ++i) {
    const OkLab& candidate = palette[i];
    if (!allowed(kFirst + i, candidate)) continue;
    if (keepHue && (Chroma(candidate) < kHueBearingChroma / 2 ||
                    HueDifference(candidate, tint) > kHueTolerance)) {
      continue;
    }
    if (best < 0 || SquaredDistance(candidate, tint) < SquaredDistance(palette[best], tint)) {
      best = i;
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
  const double degrees =
      std::abs(std::atan2(a.B, a.A) - std::atan2(b.B, b.A)) * 180.0 / std::numbers::pi;
  return degrees > 180.0 ? 360.0 - degrees : degrees;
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
  return NearestKeepingHue(Rgb{red, green, blue}, [](int, const OkLab&) { return true; });
}

int NearestOf256LighterThan(Rgb colour, double lightness) {
  const int found = NearestKeepingHue(
      colour, [lightness](int, const OkLab& candidate) { return candidate.L > lightness; });
  return found >= 0
             ? found
             : NearestOf256(static_cast<uint8_t>(colour.Red), static_cast<uint8_t>(colour.Green),
                            static_cast<uint8_t>(colour.Blue));
}

int ReadableOf256(Rgb colour, int background, double contrast) {
  const Rgb behind = ColourOf256(background);
  return NearestKeepingHue(colour, [&](int index, const OkLab&) {
    return ContrastBetween(ColourOf256(index), behind) >= contrast;
  });
}

}  // namespace areaedit
