#include "terminal/palette_colours.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "console/console.hpp"

namespace areaedit {

namespace {

// The standard 16 colours in the terminal's order, at the PC's standard intensities.
constexpr Rgb kStandardColours[16] = {
    {0, 0, 0},     {170, 0, 0},     {0, 170, 0},    {170, 85, 0},    {0, 0, 170},   {170, 0, 170},
    {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},   {85, 255, 85}, {255, 255, 85},
    {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
};
// The same numbers as xterm shows them by default. Terminals do not agree on what the
// standard colours look like; the PC's intensities (also the Linux console's) and xterm's
// are the two ends that most others lie between: colour 3 is brown on the one and
// yellow on the other, colour 7 a mid grey on the one and nearly white on the other.
constexpr Rgb kXtermColours[16] = {
    {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},   {0, 0, 238}, {205, 0, 205},
    {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// A perceptual weighting of the squared distance ("redmean"): cheap and good enough
// to pick the nearest of a few hundred colours.
int Distance(Rgb a, Rgb b) {
  const int mean = (a.Red + b.Red) / 2;
  const int r = a.Red - b.Red, g = a.Green - b.Green, bl = a.Blue - b.Blue;
  return (((512 + mean) * r * r) >> 8) + 4 * g * g + (((767 - mean) * bl * bl) >> 8);
}

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int NearestCubeStep(int value) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(value - kCubeLevels[i]) < std::abs(value - kCubeLevels[best])) best = i;
  }
  return best;
}

// The first of the standard colours 0 to count - 1 at the least distance.
int NearestIn(const int (&distances)[16], int count) {
  int best = 0;
  for (int i = 1; i < count; ++i) {
    if (distances[i] < distances[best]) best = i;
  }
  return best;
}

// Readability is the contrast ratio of the Web Content Accessibility Guidelines: the
// relative luminances of the two sRGB colours, each plus 0.05, the lighter over the
// darker; 1 for a colour on itself, 21 for white on black.
double RelativeLuminance(Rgb colour) {
  // The sRGB curve of each 8-bit level, computed once: a frame needs 16 luminances.
  static const std::array<double, 256> linear = [] {
    std::array<double, 256> levels{};
    for (int level = 0; level < 256; ++level) {
      const double c = level / 255.0;
      levels[level] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return levels;
  }();
  return 0.2126 * linear[colour.Red] + 0.7152 * linear[colour.Green] + 0.0722 * linear[colour.Blue];
}

double ContrastRatio(double luminanceA, double luminanceB) {
  const double lighter = std::max(luminanceA, luminanceB);
  const double darker = std::min(luminanceA, luminanceB);
  return (lighter + 0.05) / (darker + 0.05);
}

// The contrast text in one standard colour has on another wherever the terminal lies
// between the two palettes: the lower of the two. Computed once.
struct StandardContrasts {
  double Ratio[16][16];
};

const StandardContrasts& ContrastOfStandardColours() {
  static const StandardContrasts table = [] {
    StandardContrasts contrasts{};
    for (int a = 0; a < 16; ++a) {
      for (int b = 0; b < 16; ++b) {
        contrasts.Ratio[a][b] = std::min(ContrastRatio(RelativeLuminance(kStandardColours[a]),
                                                       RelativeLuminance(kStandardColours[b])),
                                         ContrastRatio(RelativeLuminance(kXtermColours[a]),
                                                       RelativeLuminance(kXtermColours[b])));
      }
    }
    return contrasts;
  }();
  return table;
}

// Text needs 3:1 to stay readable: the least the guidelines accept for large text and
// for the parts of an interface, and the minimum the ISO 9241-3 display standard asks of
// characters. Their 4.5:1 for body text is out of reach on both palettes for colour 3
// (brown or yellow) and dark grey, and only white reaches it on magenta; 3:1 is reached
// on every standard background, by more than one colour on all but colour 3.
constexpr double kReadableContrast = 3.0;

// With a few standard colours for many tints, the nearest colours of text and of its
// background can be much closer than the tints are (white on the dark olive of the
// selected line came out bright yellow on yellow). Text then takes the nearest standard
// colour that keeps it readable against the background, which stays the nearest to its
// own tint; where none does, the one with the most contrast. A pair the program itself
// draws with less contrast (the shades of the picture, the title on the dark frame) is
// asked for no more than its tints have, so text in the very tint of its background
// stays as invisible as on the PC.
int ReadableStandard(const int (&distances)[16], int nearest, double wanted, int background) {
  const StandardContrasts& contrast = ContrastOfStandardColours();
  if (contrast.Ratio[nearest][background] >= wanted) return nearest;
  int best = -1;
  int mostContrast = 0;
  for (int i = 0; i < 16; ++i) {
    const double ratio = contrast.Ratio[i][background];
    if (ratio > contrast.Ratio[mostContrast][background]) mostContrast = i;
    if (ratio >= wanted && (best < 0 || distances[i] < distances[best])) best = i;
  }
  return best >= 0 ? best : mostContrast;
}

void ResolveStandard(TextColours& colours, const TextTints& tints, ColourMode mode) {
  const int count = mode == ColourMode::Ansi16 ? 16 : 8;
  int distances[16][16];
  int nearest[16];
  double luminance[16];
  for (int c = 0; c < 16; ++c) {
    for (int i = 0; i < 16; ++i) distances[c][i] = Distance(tints[c], kStandardColours[i]);
    nearest[c] = NearestIn(distances[c], 16);
    luminance[c] = RelativeLuminance(tints[c]);
    colours.Background[c] = static_cast<uint32_t>(NearestIn(distances[c], count));
  }
  for (int f = 0; f < 16; ++f) {
    for (int b = 0; b < 8; ++b) {
      const double wanted = std::min(kReadableContrast, ContrastRatio(luminance[f], luminance[b]));
      const int shown = ReadableStandard(distances[f], nearest[f], wanted,
                                         static_cast<int>(colours.Background[b]));
      // With eight colours a bright one is its plain one in bold.
      colours.Text[f][b] = static_cast<uint32_t>(count == 16 ? shown : shown & 7);
      colours.TextFlags[f][b] = count == 8 && shown >= 8 ? kBoldFlag : 0;
    }
  }
}

}  // namespace

TextTints TintsOf(const ColourRegisters& registers) {
  TextTints tints;
  for (int c = 0; c < 16; ++c) {
    const ColourRegister& reg = registers[RegisterOfTextColour(c)];
    tints[c] = Rgb{ScaleLevel(reg.Red), ScaleLevel(reg.Green), ScaleLevel(reg.Blue)};
  }
  return tints;
}

TextColours ChooseTextColours(const TextTints& tints, ColourMode mode) {
  TextColours colours{};
  if (mode == ColourMode::Ansi16 || mode == ColourMode::Ansi8) {
    ResolveStandard(colours, tints, mode);
    return colours;
  }
  for (int c = 0; c < 16; ++c) {
    const Rgb& tint = tints[c];
    const uint32_t code =
        mode == ColourMode::Direct
            ? (static_cast<uint32_t>(tint.Red) << 16) | (static_cast<uint32_t>(tint.Green) << 8) |
                  static_cast<uint32_t>(tint.Blue)
            : static_cast<uint32_t>(NearestOf256(static_cast<uint8_t>(tint.Red),
                                                 static_cast<uint8_t>(tint.Green),
                                                 static_cast<uint8_t>(tint.Blue)));
    colours.Background[c] = code;
    for (uint32_t& text : colours.Text[c]) text = code;
  }
  return colours;
}

uint8_t ScaleLevel(uint8_t level) {
  const int sixBit = level & 0x3F;
  return static_cast<uint8_t>((sixBit * 255 + 31) / 63);
}

int NearestOf256(uint8_t red, uint8_t green, uint8_t blue) {
  const Rgb wanted{red, green, blue};
  const int r = NearestCubeStep(red), g = NearestCubeStep(green), b = NearestCubeStep(blue);
  const Rgb cube{kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]};
  const int average = (red + green + blue) / 3;
  const int step = average <= 8 ? 0 : average >= 238 ? 23 : (average - 8 + 5) / 10;
  const int level = 8 + 10 * step;
  const Rgb grey{level, level, level};
  if (Distance(wanted, grey) < Distance(wanted, cube)) return 232 + step;
  return 16 + 36 * r + 6 * g + b;
}

int NearestStandard(uint8_t red, uint8_t green, uint8_t blue, int count) {
  int distances[16];
  for (int i = 0; i < 16; ++i) distances[i] = Distance(Rgb{red, green, blue}, kStandardColours[i]);
  return NearestIn(distances, count);
}

}  // namespace areaedit
