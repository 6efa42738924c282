#include "terminal/glyph_choice.hpp"

#include <cstring>
#include <string_view>

#include "base/cp437.hpp"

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

constexpr uint8_t kFirstHalfBlock = kLowerHalfBlock;  // lower, left, right and upper halves
constexpr uint8_t kLastHalfBlock = kUpperHalfBlock;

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

}  // namespace

GlyphTable ChooseGlyphs(GlyphSet glyphs, const LineDrawingSet& lineDrawing) {
  GlyphTable table;
  for (int c = 0; c < 256; ++c) {
    const auto byte = static_cast<uint8_t>(c);
    GlyphOut& glyph = table[byte];
    if (byte == 0x00 || byte == 0x20 || byte == 0xFF) {
      glyph = OneByte(' ');
      glyph.Blank = true;
    } else if (byte == kFullBlock) {
      // A blank in the block's colour looks the same, and fonts that draw the block a
      // pixel short of the cell (DejaVu Sans Mono, the default monospace font on many
      // desktops) show a dark seam at its top.
      glyph = OneByte(' ');
      glyph.Solid = true;
    } else {
      glyph = glyphs == GlyphSet::Unicode ? UnicodeGlyph(byte) : OneByte(StandIn(byte));
      glyph.HalfBlock = byte >= kFirstHalfBlock && byte <= kLastHalfBlock;
    }
  }
  if (glyphs != GlyphSet::LineDrawing) return table;
  for (const LineDrawingName& entry : kLineDrawingNames) {
    const char drawn = lineDrawing.Glyphs[static_cast<unsigned char>(entry.Name)];
    if (drawn <= 0x20 || drawn >= 0x7F) continue;  // the terminal lacks it
    table[entry.Character] = OneByte(drawn);
    table[entry.Character].LineDrawing = true;
  }
  return table;
}

}  // namespace areaedit
