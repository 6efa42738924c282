#include "terminal/palette_colours.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "terminal/palette_256.hpp"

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

// The first of the standard colours 0 to count - 1 at the least distance.
int NearestIn(const int (&distances)[16], int count) {
  int best = 0;
  for (int i = 1; i < count; ++i) {
    if (distances[i] < distances[best]) best = i;
  }
  return best;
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
        contrasts.Ratio[a][b] = std::min(LuminanceContrast(RelativeLuminance(kStandardColours[a]),
                                                           RelativeLuminance(kStandardColours[b])),
                                         LuminanceContrast(RelativeLuminance(kXtermColours[a]),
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

// The colours of the picture's frame.
constexpr int kFrameFirst = 1;
constexpr int kFrameLast = 4;

// With a few standard colours for many tints, the nearest colours of text and of its
// background can be much closer than the tints are (white on the dark olive of the
// selected line came out bright yellow on yellow). Text then takes the nearest standard
// colour that keeps it readable against the background, which stays the nearest to its
// own tint; where none does, the one with the most contrast. A pair the program itself
// draws with less contrast (the shades of the picture, the title on the dark frame) is
// asked for no more than its tints have, so text in the very tint of its background
// stays as invisible as on the PC.
int ReadableStandard(const int (&distances)[16], int nearest, double wanted, int background,
                     int count) {
  const StandardContrasts& contrast = ContrastOfStandardColours();
  if (contrast.Ratio[nearest][background] >= wanted) return nearest;
  int best = -1;
  int mostContrast = 0;
  for (int i = 0; i < count; ++i) {
    const double ratio = contrast.Ratio[i][background];
    if (ratio > contrast.Ratio[mostContrast][background]) mostContrast = i;
    if (ratio >= wanted && (best < 0 || distances[i] < distances[best])) best = i;
  }
  return best >= 0 ? best : mostContrast;
}

// The nearest of the first count standard colours that is neither of two.
int NearestExcept(const int (&distances)[16], int count, int notThis, int norThis) {
  int best = -1;
  for (int i = 0; i < count; ++i) {
    if (i == notThis || i == norThis) continue;
    if (best < 0 || distances[i] < distances[best]) best = i;
  }
  return best;
}

// The picture's frame shades from colour 1 to colour 4, every step drawn as shades or
// half blocks of one colour on the one before, and each on black: with few colours
// neighbouring tints can fall on one colour, and the step, or the frame itself on
// black, disappears. Each then takes the nearest colour that differs from both.
void KeepFrameStepsVisible(uint32_t (&background)[16], const int (&distances)[16][16], int count) {
  const int black = static_cast<int>(background[0]);
  for (int c = kFrameFirst; c <= kFrameLast; ++c) {
    const int before = static_cast<int>(background[c - 1]);
    const int chosen = static_cast<int>(background[c]);
    if (chosen != before && chosen != black) continue;
    background[c] = static_cast<uint32_t>(NearestExcept(distances[c], count, before, black));
  }
}

// The hue of a colour in degrees, or -1 for a grey, which has none.
double HueOf(Rgb c) {
  const int high = std::max({c.Red, c.Green, c.Blue});
  const int low = std::min({c.Red, c.Green, c.Blue});
  if (high - low < 8) return -1;
  const double span = high - low;
  double hue = 0;
  if (high == c.Red) {
    hue = 60 * std::fmod((c.Green - c.Blue) / span + 6, 6.0);
  } else if (high == c.Green) {
    hue = 60 * ((c.Blue - c.Red) / span + 2);
  } else {
    hue = 60 * ((c.Red - c.Green) / span + 4);
  }
  return hue;
}

// The turn from hue a to hue b, -180 to 180 degrees.
double HueTurn(double a, double b) {
  double turn = std::fmod(b - a + 540, 360.0) - 180;
  return turn;
}

// The frame's four tints turn one way round the colour circle, from a blue green at
// the top to an orange brown at the bottom. The nearest standard colours lose that
// (grey, yellow, grey, yellow with 16; green, yellow, red, yellow with 8): the shading
// becomes stripes. Where the tints' hues turn one way, the frame takes the four
// distinct plain colours (black and grey left out) whose hues turn the same way, by
// less than a full circle, with the hues nearest to the tints' in sum (of these, the
// colours nearest to the tints): cyan, green, brown or yellow, red. False, and nothing
// changed, where the tints have no such order or no four colours keep it.
bool OrderFrameByHue(uint32_t (&background)[16], const TextTints& tints,
                     const int (&distances)[16][16]) {
  double hue[kFrameLast + 1];
  for (int c = kFrameFirst; c <= kFrameLast; ++c) {
    hue[c] = HueOf(tints[c]);
    if (hue[c] < 0) return false;
  }
  const double direction = HueTurn(hue[kFrameFirst], hue[kFrameFirst + 1]);
  for (int c = kFrameFirst + 1; c <= kFrameLast; ++c) {
    if (HueTurn(hue[c - 1], hue[c]) * direction <= 0) return false;
  }
  // The plain colours only: their bright forms would put a light step into a ramp of
  // dark tints, and the 8 are what every terminal has.
  std::vector<int> chromatic;
  for (int i = 1; i < 8; ++i) {
    if (HueOf(kStandardColours[i]) >= 0) chromatic.push_back(i);
  }
  int best[kFrameLast + 1] = {};
  std::pair<double, long> bestCost{-1, 0};  // the hues' error, then the distance
  int pick[kFrameLast + 1] = {};
  // Four of at most 6 colours: a few hundred tries, once when the colours are chosen.
  const auto search = [&](auto& self, int c, double turned) -> void {
    if (c > kFrameLast) {
      std::pair<double, long> cost{0, 0};
      for (int k = kFrameFirst; k <= kFrameLast; ++k) {
        cost.first += std::abs(HueTurn(hue[k], HueOf(kStandardColours[pick[k]])));
        cost.second += distances[k][pick[k]];
      }
      if (bestCost.first < 0 || cost < bestCost) {
        bestCost = cost;
        std::copy(std::begin(pick), std::end(pick), std::begin(best));
      }
      return;
    }
    for (int i : chromatic) {
      if (std::find(pick + kFrameFirst, pick + c, i) != pick + c) continue;
      double turn = 0;
      if (c > kFrameFirst) {
        turn = HueTurn(HueOf(kStandardColours[pick[c - 1]]), HueOf(kStandardColours[i]));
        if (turn * direction <= 0 || std::abs(turned + turn) >= 360) continue;
      }
      pick[c] = i;
      self(self, c + 1, turned + turn);
    }
  };
  search(search, kFrameFirst, 0);
  if (bestCost.first < 0) return false;
  for (int c = kFrameFirst; c <= kFrameLast; ++c) background[c] = static_cast<uint32_t>(best[c]);
  return true;
}

// Text in the 16 colours, or in the 8 plain ones where bold need not brighten: an
// xterm with boldColors off, mlterm, and others show bold in the same colour, so
// readability cannot hang on it. Bold is added only where the text's nearest colour is
// the bright form of the one chosen and that stays readable too: where bold does
// brighten, the text comes nearer its tint.
void ResolveStandard(TextColours& colours, const TextTints& tints, ColourMode mode) {
  const int count = mode == ColourMode::Ansi16 ? 16 : 8;
  const StandardContrasts& contrast = ContrastOfStandardColours();
  int distances[16][16];
  int nearest[16];
  double luminance[16];
  for (int c = 0; c < 16; ++c) {
    for (int i = 0; i < 16; ++i) distances[c][i] = Distance(tints[c], kStandardColours[i]);
    nearest[c] = NearestIn(distances[c], 16);
    luminance[c] = RelativeLuminance(tints[c]);
    colours.Background[c] = static_cast<uint32_t>(NearestIn(distances[c], count));
  }
  if (!OrderFrameByHue(colours.Background, tints, distances)) {
    KeepFrameStepsVisible(colours.Background, distances, count);
  }
  for (int f = 0; f < 16; ++f) {
    // The frame's own colour where it has one, so that its shades match its blocks.
    const int preferred = f < 8 ? static_cast<int>(colours.Background[f]) : nearest[f];
    for (int b = 0; b < 8; ++b) {
      const int background = static_cast<int>(colours.Background[b]);
      const double wanted =
          std::min(kReadableContrast, LuminanceContrast(luminance[f], luminance[b]));
      const int shown = ReadableStandard(
          distances[f], preferred < count ? preferred : nearest[f] & 7, wanted, background, count);
      colours.Text[f][b] = static_cast<uint32_t>(shown);
      const bool brighter =
          count == 8 && nearest[f] == shown + 8 && contrast.Ratio[nearest[f]][background] >= wanted;
      colours.TextFlags[f][b] = brighter ? kBoldFlag : 0;
    }
  }
}

// The nearest of 256 for every tint; the frame's colours, which run from dark to light
// down the picture, keep that order of lightness, or the ramp would break into steps
// up and down.
void Resolve256(TextColours& colours, const TextTints& tints) {
  for (int c = 0; c < 16; ++c) {
    const Rgb& tint = tints[c];
    colours.Background[c] = static_cast<uint32_t>(NearestOf256(static_cast<uint8_t>(tint.Red),
                                                               static_cast<uint8_t>(tint.Green),
                                                               static_cast<uint8_t>(tint.Blue)));
  }
  int frame[kFrameLast - kFrameFirst + 1];
  for (int c = kFrameFirst; c <= kFrameLast; ++c) frame[c - kFrameFirst] = c;
  std::sort(std::begin(frame), std::end(frame),
            [&](int a, int b) { return ToOkLab(tints[a]).L < ToOkLab(tints[b]).L; });
  double lightest = -1.0;
  for (int c : frame) {
    double lightness = ToOkLab(ColourOf256(static_cast<int>(colours.Background[c]))).L;
    if (lightness <= lightest) {
      colours.Background[c] = static_cast<uint32_t>(NearestOf256LighterThan(tints[c], lightest));
      lightness = ToOkLab(ColourOf256(static_cast<int>(colours.Background[c]))).L;
    }
    lightest = lightness;
  }
  // Text keeps its tint's contrast on its background, up to the readable 3:1, as with
  // few colours: the nearest colours can come closer together than the tints are.
  for (int f = 0; f < 16; ++f) {
    for (int b = 0; b < 8; ++b) {
      const auto background = static_cast<int>(colours.Background[b]);
      const double wanted = std::min(kReadableContrast, ContrastBetween(tints[f], tints[b]));
      uint32_t& text = colours.Text[f][b];
      text = colours.Background[f];
      if (ContrastBetween(ColourOf256(static_cast<int>(text)), ColourOf256(background)) >= wanted) {
        continue;
      }
      if (const int readable = ReadableOf256(tints[f], background, wanted); readable >= 0) {
        text = static_cast<uint32_t>(readable);
      }
    }
  }
}

}  // namespace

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

double LuminanceContrast(double luminanceA, double luminanceB) {
  const double lighter = std::max(luminanceA, luminanceB);
  const double darker = std::min(luminanceA, luminanceB);
  return (lighter + 0.05) / (darker + 0.05);
}

double ContrastBetween(Rgb a, Rgb b) {
  return LuminanceContrast(RelativeLuminance(a), RelativeLuminance(b));
}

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
  if (mode == ColourMode::Indexed256) {
    Resolve256(colours, tints);
    return colours;
  }
  for (int c = 0; c < 16; ++c) {
    const Rgb& tint = tints[c];
    const uint32_t code = (static_cast<uint32_t>(tint.Red) << 16) |
                          (static_cast<uint32_t>(tint.Green) << 8) |
                          static_cast<uint32_t>(tint.Blue);
    colours.Background[c] = code;
    for (uint32_t& text : colours.Text[c]) text = code;
  }
  return colours;
}

uint8_t ScaleLevel(uint8_t level) {
  const int sixBit = level & 0x3F;
  return static_cast<uint8_t>((sixBit * 255 + 31) / 63);
}

int NearestStandard(uint8_t red, uint8_t green, uint8_t blue, int count) {
  int distances[16];
  for (int i = 0; i < 16; ++i) distances[i] = Distance(Rgb{red, green, blue}, kStandardColours[i]);
  return NearestIn(distances, count);
}

}  // namespace areaedit
