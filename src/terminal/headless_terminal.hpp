#pragma once
// A terminal with no screen and a scripted keyboard, for tests and benchmarks. It
// records what the console showed and how the program ended instead of ending it.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/terminal.hpp"
#include "terminal/frame_encoder.hpp"

namespace areaedit {

// Thrown by HeadlessTerminal::Exit in place of ending the process.
struct ProgramEnded {
  int exitCode;
  std::string farewell;
};

// Thrown when the program asks for a key after the script's last one: a test that
// runs out of keys fails at once instead of waiting for input that never comes.
struct KeyScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The style of a terminal that erases in its background colour, inserts and deletes
// characters and repeats the last one, as xterm's description says, in Unicode and the
// given colours: what the wire-byte checks and the byte benchmark encode for.
OutputStyle XtermStyle(ColourMode mode);

class HeadlessTerminal final : public Terminal {
 public:
  explicit HeadlessTerminal(std::vector<Key> script = {});

  void Show(const Frame& frame) override;
  Key ReadKey() override;
  // The next key of the script when typedAhead is set; nothing otherwise, as for a
  // person who waits for each frame before the next key.
  const Key* KeyTypedAhead() override;
  void Bell() override { ++bells; }
  void Restore() override { ++restores; }
  [[noreturn]] void Exit(int exitCode, std::string_view farewell) override;

  // Appends keys to the script.
  void Type(const std::vector<Key>& keys);
  // From now on every frame shown is also encoded as a real terminal of this style
  // would be sent it, and kept in wireFrames with its bytes.
  void EncodeFor(const OutputStyle& style);
  size_t KeysLeft() const { return script_.size() - next_; }

  bool typedAhead = false;
  int bells = 0;
  int restores = 0;
  int frames = 0;
  ScreenBuffer shownCells{};
  int shownColumn = 0;
  int shownRow = 0;
  std::string farewell;  // what Exit would have printed on standard output
  struct WireFrame {
    ScreenBuffer cells;
    int column;
    int row;
    Pen penBefore;  // the terminal's colours when the frame began
    std::string bytes;
  };
  std::vector<WireFrame> wireFrames;
  TerminalShadow wireShadow;  // what the terminal would show

 private:
  std::vector<Key> script_;
  size_t next_ = 0;
  bool encode_ = false;
  OutputStyle style_;
};

}  // namespace areaedit
