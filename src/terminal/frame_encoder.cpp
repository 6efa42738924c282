#include "terminal/frame_encoder.hpp"

#include <charconv>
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

int NearestStandardExcept(Rgb wanted, int count, int except) {
  int best = -1;
  for (int i = 0; i < count; ++i) {
    if (i == except) continue;
    if (best < 0 ||
        Distance(wanted, kStandardColours[i]) < Distance(wanted, kStandardColours[best])) {
      best = i;
    }
  }
  return best;
}

// The 16 text colours in the terminal's terms for one frame. Where a few standard
// colours stand for the tints, two different tints can fall on one colour; text in
// the one on the other takes its next nearest colour instead, so that it stays
// readable (the title, black on the dark blue-green of colour 1, would vanish on an
// 8-colour terminal).
struct TextColours {
  uint32_t Foreground[16];
  uint8_t ForegroundFlags[16];
  uint32_t Instead[16];
  uint8_t InsteadFlags[16];
  uint32_t Background[16];  // also the colour of a solid block in that foreground
  ColourRegister Tint[16];
};

void ResolveStandard(TextColours& colours, int c, Rgb tint, ColourMode mode) {
  const int nearest = NearestStandardExcept(tint, 16, -1);
  const int next = NearestStandardExcept(tint, 16, nearest);
  if (mode == ColourMode::Ansi16) {
    colours.Foreground[c] = static_cast<uint32_t>(nearest);
    colours.Instead[c] = static_cast<uint32_t>(next);
    colours.Background[c] = static_cast<uint32_t>(nearest);
    return;
  }
  colours.Foreground[c] = static_cast<uint32_t>(nearest & 7);
  colours.ForegroundFlags[c] = nearest >= 8 ? kBoldFlag : 0;
  colours.Instead[c] = static_cast<uint32_t>(next & 7);
  colours.InsteadFlags[c] = next >= 8 ? kBoldFlag : 0;
  colours.Background[c] = static_cast<uint32_t>(NearestStandardExcept(tint, 8, -1));
}

TextColours ResolveTextColours(const ColourRegisters& registers, ColourMode mode) {
  TextColours colours{};
  for (int c = 0; c < 16; ++c) {
    const ColourRegister& reg = registers[RegisterOfTextColour(c)];
    colours.Tint[c] = reg;
    const uint8_t r = ScaleLevel(reg.Red), g = ScaleLevel(reg.Green), b = ScaleLevel(reg.Blue);
    uint32_t code = 0;
    if (mode == ColourMode::Ansi16 || mode == ColourMode::Ansi8) {
      ResolveStandard(colours, c, Rgb{r, g, b}, mode);
      continue;
    }
    if (mode == ColourMode::Direct) {
      code = (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    } else {
      code = static_cast<uint32_t>(NearestOf256(r, g, b));
    }
    colours.Foreground[c] = code;
    colours.Instead[c] = code;
    colours.Background[c] = code;
  }
  return colours;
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
  uint32_t colour = colours.Foreground[foreground];
  uint8_t flags = colours.ForegroundFlags[foreground];
  if (colour == colours.Background[background] && flags == 0 &&
      !(colours.Tint[foreground] == colours.Tint[background])) {
    colour = colours.Instead[foreground];
    flags = colours.InsteadFlags[foreground];
  }
  const uint8_t blink = (cell.Attribute & 0x80) ? kBlinkFlag : 0;
  return {cell.Character,
          {colour, colours.Background[background], static_cast<uint8_t>(flags | blink)}};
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
  const TextColours colours = ResolveTextColours(frame.registers, style.Colours);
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
  return NearestStandardExcept(Rgb{red, green, blue}, count, -1);
}

}  // namespace areaedit
