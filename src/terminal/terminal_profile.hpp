#pragma once
// What the user's terminal can do, from its terminfo description and the environment:
// how to take its screen and give it back, its colours and characters, its keys.

#include <string>
#include <string_view>
#include <vector>

#include "terminal/frame_encoder.hpp"
#include "terminal/key_decoder.hpp"

namespace areaedit {

// The environment variables the profile is chosen from.
struct TerminalEnvironment {
  std::string Term;       // TERM
  std::string ColorTerm;  // COLORTERM
  std::string LcAll;      // LC_ALL, LC_CTYPE, LANG: the character set
  std::string LcCtype;
  std::string Lang;
  std::string EscDelay;      // ESCDELAY: how long a lone Esc waits, in milliseconds
  std::string XtermVersion;  // XTERM_VERSION: set by xterm itself for its programs
  bool Multiplexed = false;  // TMUX or STY set: inside tmux or GNU screen
};

TerminalEnvironment EnvironmentOfProcess();

struct TerminalProfile {
  OutputStyle Output;
  std::string Enter;  // alternate screen, keypad keys, cursor shown
  std::string Leave;  // colours and characters reset, cursor shown, normal screen back
  // Whether Enter switches to a screen of the editor's own that Leave switches away
  // from, so that nothing drawn last is seen.
  bool AlternateScreen = false;
  // Enter turns on xterm's bracketed paste and Leave turns it off: a paste then comes
  // marked, and the key decoder gives it as one (key_decoder.hpp).
  bool BracketedPaste = false;
  std::string Bell;
  std::vector<KeySequence> Keys;
  bool Utf8 = true;
  int EscapeDelayMilliseconds = 100;
};

// The described keys whose bytes are not just the start of longer sequences. A key the
// description gives as "ESC [" (a damaged or crafted entry) would be matched at once,
// cutting every cursor key short and leaving its last byte to act as a letter command
// (Left, "ESC [ D", as that key and then D). Dropped too: "ESC O" alone, a control
// sequence without its final byte, the start of another described key, and the
// sequences the decoder keeps for itself (a status answer as Down would move the
// highlight on its own).
std::vector<KeySequence> KeysThatStandAlone(std::vector<KeySequence> keys);

// A terminal type the database does not know gets the common ANSI sequences and 16
// colours (24-bit when COLORTERM says so).
TerminalProfile ReadTerminalProfile(const TerminalEnvironment& environment);

// Why the editor cannot draw on the terminal, in a message's words, "" where it can: a
// type the database describes without cursor addressing (TERM=dumb, as in an editor's
// shell buffer or a log) can place no cell of the picture, which would arrive as a
// screenful of escape codes. A type the database does not know is taken to be a common
// ANSI terminal, as ReadTerminalProfile takes it.
std::string WhyTerminalCannotDraw(const TerminalEnvironment& environment);

// 24-bit when COLORTERM is truecolor or 24bit or the description says RGB, else by the
// description's number of colours (below 16: 8, bright foregrounds as bold).
ColourMode ChooseColourMode(std::string_view colorTerm, bool describedRgb, int colours);
// Whether the locale's character set (LC_ALL, else LC_CTYPE, else LANG) is UTF-8.
bool IsUtf8Locale(const TerminalEnvironment& environment);
// ESCDELAY in milliseconds, 100 when unset or not a number.
int EscapeDelay(std::string_view text);

}  // namespace areaedit
