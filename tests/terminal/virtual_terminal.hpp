#pragma once
// A terminal emulator in memory (libvterm) that the tests feed the editor's output
// into, and the comparison of its screen with the console's cells.

#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/cp437.hpp"
#include "console/console.hpp"
#include "terminal/frame_encoder.hpp"

namespace areaedit::testing {

class VirtualTerminal {
 public:
  // Without alternateScreen the terminal ignores the switch to a screen of the
  // program's own and back altogether, cursor and all, as GNU screen does with
  // altscreen off.
  VirtualTerminal(int columns, int rows, bool alternateScreen = true)
      : vt_(vterm_new(rows, columns), vterm_free), ignoreAlternate_(!alternateScreen) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_enable_altscreen(screen_, 1);
    callbacks_.settermprop = &VirtualTerminal::OnProperty;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }

  void Feed(std::string_view bytes) {
    if (!ignoreAlternate_) {
      vterm_input_write(vt_.get(), bytes.data(), bytes.size());
      return;
    }
    // The switches taken out; a switch split between two reads waits for its end.
    held_ += bytes;
    for (const char* toggle : {"\x1b[?1049h", "\x1b[?1049l"}) {
      for (size_t at = held_.find(toggle); at != std::string::npos; at = held_.find(toggle))
        held_.erase(at, std::string_view(toggle).size());
    }
    const size_t escape = held_.rfind('\x1b');
    const bool partial = escape != std::string::npos && held_.size() - escape < 8 &&
                         std::string_view("\x1b[?1049").starts_with(held_.substr(escape));
    const size_t ready = partial ? escape : held_.size();
    vterm_input_write(vt_.get(), held_.data(), ready);
    held_.erase(0, ready);
  }
  void Resize(int columns, int rows) { vterm_set_size(vt_.get(), rows, columns); }

  // What the terminal says back (its answers to the program's requests) goes to fd, as
  // a terminal writes it to the program's input.
  void AnswerTo(int fd) {
    answerFd_ = fd;
    vterm_output_set_callback(vt_.get(), &VirtualTerminal::OnOutput, this);
  }

  VTermScreenCell CellAt(int x, int y) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{y, x}, &cell);
    return cell;
  }
  // The glyph shown at x, y; an erased cell shows a blank.
  char32_t GlyphAt(int x, int y) const {
    const char32_t glyph = CellAt(x, y).chars[0];
    return glyph == 0 ? U' ' : glyph;
  }
  std::string RowText(int y, int columns = kScreenWidth) const {
    std::string text;
    for (int x = 0; x < columns; ++x) AppendUtf8(text, GlyphAt(x, y));
    return text;
  }
  // 1-based, as the console counts.
  int CursorColumn() const { return Cursor().col + 1; }
  int CursorRow() const { return Cursor().row + 1; }
  bool OnAlternateScreen() const { return altScreen_; }
  bool CursorVisible() const { return cursorVisible_; }

 private:
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return pos;
  }
  static int OnProperty(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<VirtualTerminal*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean != 0;
    return 1;
  }

  static void OnOutput(const char* bytes, size_t length, void* user) {
    const int fd = static_cast<VirtualTerminal*>(user)->answerFd_;
    if (write(fd, bytes, length) != static_cast<ssize_t>(length)) std::abort();
  }

  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool altScreen_ = false;
  bool ignoreAlternate_ = false;
  std::string held_;
  bool cursorVisible_ = true;
  int answerFd_ = -1;
};

inline constexpr uint8_t kFullBlock = 0xDB;

// The glyph a console cell should show on a Unicode terminal; a full block is a blank
// in the block's colour.
inline char32_t ExpectedGlyph(uint8_t c) {
  return (c == 0x00 || c == 0x20 || c == 0xFF || c == kFullBlock) ? U' ' : Cp437ToUnicode(c);
}

inline bool IsBlankByte(uint8_t c) {
  return c == 0x00 || c == 0x20 || c == 0xFF;
}

// The 24-bit colour a text colour shows through its register.
inline uint32_t ExpectedRgb(const ColourRegisters& registers, int textColour) {
  const ColourRegister& reg = registers[RegisterOfTextColour(textColour)];
  return (uint32_t{ScaleLevel(reg.Red)} << 16) | (uint32_t{ScaleLevel(reg.Green)} << 8) |
         ScaleLevel(reg.Blue);
}

inline uint32_t RgbOf(const VTermColor& colour) {
  if (!VTERM_COLOR_IS_RGB(&colour)) return 0xFF000000;  // matches no expected colour
  return (uint32_t{colour.rgb.red} << 16) | (uint32_t{colour.rgb.green} << 8) | colour.rgb.blue;
}

// "" when the terminal shows the console's cells at the top left, in the registers'
// 24-bit colours, with the cursor where the console has it; else the first difference.
// A blank's foreground cannot be seen and is not compared.
inline std::string DifferenceFromConsole(const VirtualTerminal& terminal, const ScreenBuffer& cells,
                                         const ColourRegisters& registers, int column, int row) {
  char text[200];
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const Cell want = cells[y * kScreenWidth + x];
      const VTermScreenCell got = terminal.CellAt(x, y);
      const char32_t glyph = got.chars[0] == 0 ? U' ' : got.chars[0];
      const uint32_t fg = ExpectedRgb(registers, want.Attribute & 0x0F);
      const bool solid = want.Character == kFullBlock;
      // Half blocks whose two halves have one colour look like a blank, and may be one.
      const bool halfBlank = want.Character >= 0xDC && want.Character <= 0xDF &&
                             fg == ExpectedRgb(registers, (want.Attribute >> 4) & 0x07) &&
                             glyph == U' ';
      const uint32_t bg = solid ? fg : ExpectedRgb(registers, (want.Attribute >> 4) & 0x07);
      const bool blink = (want.Attribute & 0x80) != 0;
      const bool blank = IsBlankByte(want.Character) || solid || halfBlank;
      const char32_t expected = halfBlank ? U' ' : ExpectedGlyph(want.Character);
      if (glyph != expected || RgbOf(got.bg) != bg ||
          (!blank && (RgbOf(got.fg) != fg || (got.attrs.blink != 0) != blink))) {
        std::snprintf(text, sizeof text,
                      "cell x %d y %d: want U+%04X fg %06X bg %06X blink %d, got U+%04X fg %06X "
                      "bg %06X blink %d",
                      x, y, static_cast<unsigned>(expected), fg, bg, blink,
                      static_cast<unsigned>(glyph), RgbOf(got.fg), RgbOf(got.bg), got.attrs.blink);
        return text;
      }
    }
  }
  if (terminal.CursorColumn() != column || terminal.CursorRow() != row) {
    std::snprintf(text, sizeof text, "cursor: want column %d row %d, got column %d row %d", column,
                  row, terminal.CursorColumn(), terminal.CursorRow());
    return text;
  }
  return "";
}

}  // namespace areaedit::testing
