#pragma once
// Code page 437, the character set of names and of the screen, against Unicode.

#include <cstdint>
#include <string>
#include <string_view>

namespace areaedit {

// The shade and block glyphs that the picture is drawn with.
inline constexpr uint8_t kLightShade = 0xB0;
inline constexpr uint8_t kMediumShade = 0xB1;
inline constexpr uint8_t kDarkShade = 0xB2;
inline constexpr uint8_t kFullBlock = 0xDB;
inline constexpr uint8_t kLowerHalfBlock = 0xDC;
inline constexpr uint8_t kUpperHalfBlock = 0xDF;

// The glyph that byte c shows as on the PC screen: 0x01-0x1F and 0x7F as their
// pictures (so no byte is a terminal control), 0x00 as U+0000 for the caller to treat
// as a blank.
char32_t Cp437ToUnicode(uint8_t c);

// The byte whose glyph is u, or -1 when code page 437 has none. U+0000 to U+007E map to
// themselves, so control characters come back as control bytes.
int Cp437FromUnicode(char32_t u);

// Appends u to out as UTF-8.
void AppendUtf8(std::string& out, char32_t u);

// A byte text as UTF-8, every byte by its glyph (a NUL as U+2400 when nulAsSymbol,
// else as a blank), for showing names outside the editor.
std::string Cp437ToUtf8(std::string_view bytes, bool nulAsSymbol = false);

// The other way: text as code page 437 bytes into bytes; false when a character has no
// such byte, with missing set to the first of them (U+FFFD for malformed UTF-8).
bool Utf8ToCp437(std::string_view text, std::string& bytes, char32_t& missing);

// Decodes one UTF-8 sequence at the front of text; returns its length (0 when text is
// empty) and the code point. A malformed sequence (a stray or unused byte, a sequence cut
// short, an overlong form, a surrogate, a value past U+10FFFF) gives U+FFFD and 1, so the
// caller steps past one byte.
int DecodeUtf8(std::string_view text, char32_t& u);

// True for a character a terminal acts on rather than shows: the C0 and C1 controls
// and DEL, and the marks that reorder the text after them.
bool IsTerminalControl(char32_t u);

// Text for the terminal, such as a path in a message: valid UTF-8 stays, every control
// character (C0, DEL, C1), which a hostile file name can hold to move the cursor or
// retitle the window, and every byte of a malformed sequence becomes '?'.
std::string Printable(std::string_view text);

// Printable(text) as one word of a POSIX shell command line, for the commands that
// messages suggest: left bare when it holds only characters no shell treats
// specially, else in single quotes (a quote inside as '\''), so that a pasted
// suggestion runs exactly the command shown and nothing after a ';' or '$('.
std::string ShellWord(std::string_view text);

// Printable text (no controls but the line feeds) with each line broken at blanks so
// that no row is wider than width columns, one column a character; a word wider than a
// row keeps a row to itself. For messages left in the terminal after the screen, which
// would otherwise break a word wherever the terminal's last column falls.
std::string WrapAtBlanks(std::string_view text, size_t width);

}  // namespace areaedit
