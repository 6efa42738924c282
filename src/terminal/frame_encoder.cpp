#include "terminal/frame_encoder.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/console.hpp"
#include "model/cp437.hpp"

namespace areaedit {

namespace {

// ASCII stand-ins for terminals that cannot show the glyphs: bytes 0x00 to 0x1F (their
// pictures), then 0x80 to 0xFF. Shades run from sparse to dense; lines become - | +.
constexpr std::string_view kLowStandIns = " @@****.ooomfdd*><|!PS_|^v><L-^v";
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    ".:#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_[]-"
    "aBGpSsutFOWd8fen"
    "=+><()/~o..vn2# ";
static_assert(kLowStandIns.size() == 32 && kHighStandIns.size() == 128);

constexpr uint8_t kFullBlock = 0xDB;

// The VT100 line-drawing name that draws a code page 437 glyph; double lines fall
// back to single ones and all three shades to the one checkerboard.
struct LineDrawingName {
  uint8_t Character;
  char Name;
};
constexpr LineDrawingName kLineDrawingNames[] = {
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xB3, 'x'}, {0xB4, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},
    {0xB7, 'k'}, {0xB8, 'k'}, {0xB9, 'u'}, {0xBA, 'x'}, {0xBB, 'k'}, {0xBC, 'j'}, {0xBD, 'j'},
    {0xBE, 'j'}, {0xBF, 'k'}, {0xC0, 'm'}, {0xC1, 'v'}, {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'},
    {0xC5, 'n'}, {0xC6, 't'}, {0xC7, 't'}, {0xC8, 'm'}, {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'},
    {0xCC, 't'}, {0xCD, 'q'}, {0xCE, 'n'}, {0xCF, 'v'}, {0xD0, 'v'}, {0xD1, 'w'}, {0xD2, 'w'},
    {0xD3, 'm'}, {0xD4, 'm'}, {0xD5, 'l'}, {0xD6, 'l'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'},
    {0xDA, 'l'}, {0xF8, 'f'}, {0xF1, 'g'}, {0xF2, 'z'}, {0xF3, 'y'}, {0xE3, '{'}, {0x9C, '}'},
    {0xF9, '~'}, {0xFA, '~'}, {0x07, '~'}, {0x18, '-'}, {0x19, '.'}, {0x1A, '+'}, {0x1B, ','},
    {0x1E, '-'}, {0x1F, '.'}, {0x10, '+'}, {0x11, ','},
};

char StandIn(uint8_t c) {
  if (c < 0x20) return kLowStandIns[c];
  if (c == 0x7F) return '^';
  if (c < 0x80) return static_cast<char>(c);
  return kHighStandIns[c - 0x80];
}

GlyphOut OneByte(char c) {
  GlyphOut glyph;
  glyph.Bytes[0] = c;
  glyph.Length = 1;
  return glyph;
}

GlyphOut UnicodeGlyph(uint8_t c) {
  std::string utf8;
  AppendUtf8(utf8, Cp437ToUnicode(c));
  GlyphOut glyph;
  std::memcpy(glyph.Bytes, utf8.data(), utf8.size());
  glyph.Length = static_cast<uint8_t>(utf8.size());
  return glyph;
}

// The standard 16 colours in the terminal's order, at the PC's standard intensities.
struct Rgb {
  int Red, Green, Blue;
};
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

// The 16 text colours in the terminal's terms for one frame, and for every pair of
// foreground and background text colours the colour and flags that text in that pair
// is shown in, worked out once per frame rather than once per cell.
struct TextColours {
  uint32_t Background[16];  // also the colour of a solid block in that foreground
  uint32_t Text[16][8];     // [foreground][background]
  uint8_t TextFlags[16][8];
};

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

void ResolveStandard(TextColours& colours, const Rgb (&tints)[16], ColourMode mode) {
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

TextColours ResolveTextColours(const Rgb (&tints)[16], ColourMode mode) {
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

bool SameTints(const Rgb (&a)[16], const Rgb (&b)[16]) {
  for (int c = 0; c < 16; ++c) {
    if (a[c].Red != b[c].Red || a[c].Green != b[c].Green || a[c].Blue != b[c].Blue) return false;
  }
  return true;
}

// The text colours for the registers' current tints. The tints change once or twice a
// run (the palette at start-up), while a frame goes out for every key, so the last
// answer is kept and worked out again only when the tints or the mode differ.
const TextColours& TextColoursFor(const ColourRegisters& registers, ColourMode mode) {
  struct Resolved {
    bool valid = false;
    ColourMode mode = ColourMode::Direct;
    Rgb tints[16] = {};
    TextColours colours{};
  };
  static Resolved last;
  Rgb tints[16];
  for (int c = 0; c < 16; ++c) {
    const ColourRegister& reg = registers[RegisterOfTextColour(c)];
    tints[c] = Rgb{ScaleLevel(reg.Red), ScaleLevel(reg.Green), ScaleLevel(reg.Blue)};
  }
  if (!last.valid || last.mode != mode || !SameTints(last.tints, tints)) {
    last.colours = ResolveTextColours(tints, mode);
    last.mode = mode;
    std::copy(std::begin(tints), std::end(tints), std::begin(last.tints));
    last.valid = true;
  }
  return last.colours;
}

// What a cell should look like on the terminal. Colours and attributes that cannot
// be seen (the foreground of a blank) are left open, so that changing them costs
// nothing.
ShownCell WantedCell(Cell cell, const OutputStyle& style, const TextColours& colours) {
  const GlyphOut& glyph = style.Glyphs[cell.Character];
  const int foreground = cell.Attribute & 0x0F;
  const int background = (cell.Attribute >> 4) & 0x07;
  if (glyph.Blank) return {0x20, {kAnyColour, colours.Background[background], kAnyFlags}};
  if (glyph.Solid) return {cell.Character, {kAnyColour, colours.Background[foreground], kAnyFlags}};
  const uint8_t blink = (cell.Attribute & 0x80) ? kBlinkFlag : 0;
  return {cell.Character,
          {colours.Text[foreground][background], colours.Background[background],
           static_cast<uint8_t>(colours.TextFlags[foreground][background] | blink)}};
}

void AppendNumber(std::string& out, int number) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

void AppendColour(std::string& out, ColourMode mode, uint32_t colour, bool background) {
  switch (mode) {
    case ColourMode::Direct:
      out += background ? "48;2;" : "38;2;";
      AppendNumber(out, static_cast<int>(colour >> 16));
      out += ';';
      AppendNumber(out, static_cast<int>((colour >> 8) & 0xFF));
      out += ';';
      AppendNumber(out, static_cast<int>(colour & 0xFF));
      return;
    case ColourMode::Indexed256:
      out += background ? "48;5;" : "38;5;";
      AppendNumber(out, static_cast<int>(colour));
      return;
    case ColourMode::Ansi16:
    case ColourMode::Ansi8: {
      const int n = static_cast<int>(colour);
      AppendNumber(out, n < 8 ? (background ? 40 : 30) + n : (background ? 100 : 90) + n - 8);
      return;
    }
  }
}

bool PenFits(const Pen& wanted, const Pen& current) {
  return (wanted.Foreground == kAnyColour || wanted.Foreground == current.Foreground) &&
         wanted.Background == current.Background &&
         (wanted.Flags == kAnyFlags || wanted.Flags == current.Flags);
}

// One select-graphic-rendition sequence that turns the terminal's current colours
// into wanted, or nothing when they already fit.
void AppendPen(const Pen& wanted, ColourMode mode, TerminalShadow& shadow, std::string& out) {
  Pen& now = shadow.Current;
  if (shadow.CurrentKnown && PenFits(wanted, now)) return;
  const bool flagsCount = wanted.Flags != kAnyFlags;
  out += "\x1b[";
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  // Bold and blink can only be turned off together with everything else.
  if (!shadow.CurrentKnown || (flagsCount && (now.Flags & ~wanted.Flags) != 0)) {
    separate();
    out += '0';
    now = Pen{};
    shadow.CurrentKnown = true;
  }
  if (flagsCount) {
    const uint8_t added = wanted.Flags & ~now.Flags;
    if (added & kBoldFlag) separate(), out += '1';
    if (added & kBlinkFlag) separate(), out += '5';
    now.Flags = wanted.Flags;
  }
  if (wanted.Foreground != kAnyColour && wanted.Foreground != now.Foreground) {
    separate();
    AppendColour(out, mode, wanted.Foreground, false);
    now.Foreground = wanted.Foreground;
  }
  if (wanted.Background != now.Background) {
    separate();
    AppendColour(out, mode, wanted.Background, true);
    now.Background = wanted.Background;
  }
  out += 'm';
}

void AppendCursorPosition(std::string& out, int x, int y) {
  out += "\x1b[";
  AppendNumber(out, y + 1);
  if (x > 0) {
    out += ';';
    AppendNumber(out, x + 1);
  }
  out += 'H';
}

// Where the terminal's cursor stands while a frame is written, and its character set.
struct Pencil {
  int x = -1;  // -1: not known (at the start, after the last column)
  int y = -1;
  bool lineDrawing = false;
};

int DigitCount(int n) {
  return n >= 10 ? 2 : 1;
}

// Unchanged cells between the pencil and x that can be written again as they are
// (same colours, same character set), when that is shorter than moving over them.
bool RewriteGap(int x, int y, const Pencil& pencil, const OutputStyle& style,
                const TerminalShadow& shadow, std::string& out) {
  const int gap = x - pencil.x;
  if (pencil.y != y || gap <= 0 || gap > 4) return false;
  const int moveCost = 3 + (gap > 1 ? DigitCount(gap) : 0);
  int cost = 0;
  for (int i = pencil.x; i < x; ++i) {
    const ShownCell& cell = shadow.Cells[y * kScreenWidth + i];
    const GlyphOut& glyph = style.Glyphs[cell.Character];
    if (glyph.LineDrawing != pencil.lineDrawing || !PenFits(cell.Look, shadow.Current)) {
      return false;
    }
    cost += glyph.Length;
  }
  if (cost > moveCost) return false;
  for (int i = pencil.x; i < x; ++i) {
    const GlyphOut& glyph = style.Glyphs[shadow.Cells[y * kScreenWidth + i].Character];
    out.append(glyph.Bytes, glyph.Length);
  }
  return true;
}

void MovePencil(int x, int y, Pencil& pencil, const OutputStyle& style,
                const TerminalShadow& shadow, std::string& out) {
  if (pencil.x == x && pencil.y == y) return;
  if (!RewriteGap(x, y, pencil, style, shadow, out)) {
    if (pencil.y == y && pencil.x >= 0 && x > pencil.x) {
      out += "\x1b[";
      if (x - pencil.x > 1) AppendNumber(out, x - pencil.x);
      out += 'C';
    } else {
      AppendCursorPosition(out, x, y);
    }
  }
  pencil.x = x;
  pencil.y = y;
}

void SetLineDrawing(bool on, Pencil& pencil, const OutputStyle& style, std::string& out) {
  if (pencil.lineDrawing == on) return;
  out += on ? style.LineDrawingOn : style.LineDrawingOff;
  pencil.lineDrawing = on;
}

}  // namespace

OutputStyle MakeOutputStyle(ColourMode colours, GlyphSet glyphs,
                            const LineDrawingSet& lineDrawing) {
  OutputStyle style;
  style.Colours = colours;
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<uint8_t>(c);
    GlyphOut& glyph = style.Glyphs[byte];
    if (byte == 0x00 || byte == 0x20 || byte == 0xFF) {
      glyph = OneByte(' ');
      glyph.Blank = true;
    } else if (glyphs != GlyphSet::Unicode && byte == kFullBlock) {
      glyph = OneByte(' ');
      glyph.Solid = true;
    } else {
      glyph = glyphs == GlyphSet::Unicode ? UnicodeGlyph(byte) : OneByte(StandIn(byte));
    }
  }
  if (glyphs == GlyphSet::LineDrawing) {
    style.LineDrawingOn = lineDrawing.Enter;
    style.LineDrawingOff = lineDrawing.Leave;
    for (const LineDrawingName& entry : kLineDrawingNames) {
      const char drawn = lineDrawing.Glyphs[static_cast<unsigned char>(entry.Name)];
      if (drawn <= 0x20 || drawn >= 0x7F) continue;  // the terminal lacks it
      style.Glyphs[entry.Character] = OneByte(drawn);
      style.Glyphs[entry.Character].LineDrawing = true;
    }
  }
  return style;
}

void EncodeFrame(const Frame& frame, const OutputStyle& style, TerminalShadow& shadow,
                 std::string& out) {
  const TextColours& colours = TextColoursFor(frame.registers, style.Colours);
  const bool repaint = !shadow.CellsKnown;
  if (repaint) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    shadow.Current = Pen{};
    shadow.CurrentKnown = true;
  }
  Pencil pencil;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int i = y * kScreenWidth + x;
      const ShownCell wanted = WantedCell(frame.cells[i], style, colours);
      if (!repaint && shadow.Cells[i] == wanted) continue;
      const GlyphOut& glyph = style.Glyphs[wanted.Character];
      MovePencil(x, y, pencil, style, shadow, out);
      SetLineDrawing(glyph.LineDrawing, pencil, style, out);
      AppendPen(wanted.Look, style.Colours, shadow, out);
      out.append(glyph.Bytes, glyph.Length);
      shadow.Cells[i] = wanted;
      // After the last column the cursor waits to wrap; where it stands is not sure.
      pencil.x = x + 1 < kScreenWidth ? x + 1 : -1;
    }
  }
  SetLineDrawing(false, pencil, style, out);
  shadow.CellsKnown = true;
  AppendCursorPosition(out, frame.cursorColumn - 1, frame.cursorRow - 1);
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
