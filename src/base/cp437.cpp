#include "base/cp437.hpp"

#include <algorithm>
#include <array>

namespace areaedit {

namespace {

// Written out because the C library's iconv tables name CP437's control range as
// controls; the screen shows pictures there.
constexpr std::array<char32_t, 32> kLow = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char32_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t Cp437ToUnicode(uint8_t c) {
  if (c < 0x20) return kLow[c];
  if (c == 0x7F) return 0x2302;
  if (c < 0x80) return c;
  return kHigh[c - 0x80];
}

int Cp437FromUnicode(char32_t u) {
  if (u < 0x7F) return static_cast<int>(u);
  for (int c = 1; c < 256; ++c) {
    if ((c < 0x20 || c >= 0x7F) && Cp437ToUnicode(static_cast<uint8_t>(c)) == u) return c;
  }
  return -1;
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view bytes, bool nulAsSymbol) {
  std::string out;
  for (char c : bytes) {
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(c));
    AppendUtf8(out, u == 0 ? (nulAsSymbol ? 0x2400 : U' ') : u);
  }
  return out;
}

int DecodeUtf8(std::string_view text, char32_t& u) {
  if (text.empty()) return 0;
  u = 0xFFFD;
  const auto lead = static_cast<uint8_t>(text[0]);
  if (lead < 0x80) {
    u = lead;
    return 1;
  }
  int length = 0;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 1;  // a continuation byte, or a lead byte UTF-8 never uses
  }
  if (static_cast<int>(text.size()) < length) return 1;
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[i]);
    if ((next & 0xC0) != 0x80) return 1;
    value = (value << 6) | (next & 0x3F);
  }
  // The shortest form only, no surrogates, nothing past U+10FFFF.
  constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kShortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 1;
  }
  u = value;
  return length;
}

bool IsTerminalControl(char32_t u) {
  // The controls, and the marks that reorder the text shown after them, which a name
  // could use to make a message read otherwise than it is.
  return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x200E || u == 0x200F ||
         (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

std::string Printable(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    char32_t u = 0;
    const int length = DecodeUtf8(text, u);
    if (u == 0xFFFD || IsTerminalControl(u)) {
      out += '?';
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out;
}

std::string ShellWord(std::string_view text) {
  const std::string shown = Printable(text);
  constexpr std::string_view kPlain =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./,:@%+=";
  if (!shown.empty() && shown.find_first_not_of(kPlain) == std::string::npos) return shown;
  std::string word = "'";
  for (char c : shown) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}

namespace {
size_t Columns(std::string_view text) {
  // Every byte but the continuations of a UTF-8 sequence starts a character.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
}  // namespace

// By hand: the only break point wanted is a blank (a path must not be cut elsewhere),
// which needs no line-breaking library's rules.
std::string WrapAtBlanks(std::string_view text, size_t width) {
  std::string out;
  size_t rowColumns = 0;  // of the row being filled, with the blank it ends in
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find_first_of(" \n", start), text.size());
    const std::string_view word = text.substr(start, end - start);
    const size_t columns = Columns(word);
    if (rowColumns > 0 && rowColumns + columns > width) {
      out.back() = '\n';  // the blank before this word ends the row instead
      rowColumns = 0;
    }
    out.append(word);
    rowColumns += columns;
    if (end == text.size()) break;
    out += text[end];
    rowColumns = text[end] == '\n' ? 0 : rowColumns + 1;
    start = end + 1;
  }
  return out;
}

bool Utf8ToCp437(std::string_view text, std::string& bytes, char32_t& missing) {
  bytes.clear();
  bool fits = true;
  while (!text.empty()) {
    char32_t u = 0;
    text.remove_prefix(static_cast<size_t>(DecodeUtf8(text, u)));
    const int c = Cp437FromUnicode(u);
    if (c < 0 && fits) missing = u;
    fits = fits && c >= 0;
    bytes += static_cast<char>(c);
  }
  return fits;
}

}  // namespace areaedit
