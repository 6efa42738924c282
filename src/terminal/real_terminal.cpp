#include "terminal/real_terminal.hpp"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace areaedit {

namespace {

// First cut: a full repaint in 16 colours per frame and the common cursor keys.
class RealTerminal final : public Terminal {
 public:
  RealTerminal() {
    tcgetattr(STDIN_FILENO, &saved_);
    termios raw = saved_;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    Send("\x1b[?1049h");
  }
  ~RealTerminal() override { Restore(); }

  void Show(const Frame& frame) override {
    static const char* kGlyphs[256] = {};
    std::string out = "\x1b[H";
    for (int y = 0; y < kScreenHeight; ++y) {
      out += "\x1b[" + std::to_string(y + 1) + ";1H";
      for (int x = 0; x < kScreenWidth; ++x) {
        const Cell cell = frame.cells[y * kScreenWidth + x];
        static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        const int fg = cell.Attribute & 0x0F;
        const int bg = (cell.Attribute >> 4) & 0x07;
        out += "\x1b[0;" + std::to_string((fg & 8 ? 90 : 30) + kAnsi[fg & 7]) + ";" +
               std::to_string(40 + kAnsi[bg]) + "m";
        const uint8_t c = cell.Character;
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : (c == 0 ? ' ' : '#');
      }
    }
    (void)kGlyphs;
    out += "\x1b[0m\x1b[" + std::to_string(frame.cursorRow) + ";" +
           std::to_string(frame.cursorColumn) + "H";
    Send(out);
  }

  Key ReadKey() override {
    for (;;) {
      unsigned char c = 0;
      if (read(STDIN_FILENO, &c, 1) != 1) continue;
      if (c == 3) return Key::CtrlBreak();
      if (c == 0x7F) return Key::Char(8);
      if (c != 0x1B) return Key::Char(c);
      unsigned char seq[2];
      if (read(STDIN_FILENO, seq, 2) != 2) return Key::Char(27);
      switch (seq[1]) {
        case 'A': return Key::Extended(scan::Up);
        case 'B': return Key::Extended(scan::Down);
        case 'C': return Key::Extended(scan::Right);
        case 'D': return Key::Extended(scan::Left);
        default: continue;
      }
    }
  }

  void Bell() override { Send("\a"); }

  void Restore() override {
    if (restored_) return;
    restored_ = true;
    Send("\x1b[0m\x1b[?1049l");
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }

  [[noreturn]] void Exit(int exitCode, std::string_view farewell) override {
    std::fwrite(farewell.data(), 1, farewell.size(), stdout);
    std::fflush(stdout);
    std::exit(exitCode);
  }

 private:
  static void Send(const std::string& bytes) {
    if (write(STDOUT_FILENO, bytes.data(), bytes.size()) < 0) {
    }
  }
  termios saved_{};
  bool restored_ = false;
};

}  // namespace

std::unique_ptr<Terminal> OpenRealTerminal() {
  if (!isatty(STDIN_FILENO)) {
    std::fputs("areaedit: standard input is not a terminal\n", stderr);
    std::exit(1);
  }
  return std::make_unique<RealTerminal>();
}

}  // namespace areaedit
