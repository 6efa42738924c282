#include "terminal/terminal_profile.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "terminal/terminfo.hpp"

namespace areaedit {

namespace {

constexpr int kDefaultEscapeDelay = 100;
constexpr int kLongestEscapeDelay = 10000;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A capability of a described terminal, or the common ANSI sequence for a terminal
// the database does not know.
std::string Capability(bool described, const char* name, const char* ansi) {
  if (std::optional<std::string> value = TerminfoString(name)) return *value;
  return described ? "" : ansi;
}

struct KeyCapability {
  const char* name;
  uint8_t scanCode;
};
constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", scan::Up},     {"kcud1", scan::Down},   {"kcub1", scan::Left}, {"kcuf1", scan::Right},
    {"kpp", scan::PgUp},     {"knp", scan::PgDn},     {"khome", scan::Home}, {"kend", scan::End},
    {"kich1", scan::Insert}, {"kdch1", scan::Delete}, {"kf1", scan::F1},     {"kf2", scan::F1 + 1},
    {"kf3", scan::F1 + 2},   {"kf4", scan::F1 + 3},   {"kf5", scan::F1 + 4}, {"kf6", scan::F1 + 5},
    {"kf7", scan::F1 + 6},   {"kf8", scan::F1 + 7},   {"kf9", scan::F1 + 8}, {"kf10", scan::F10},
    {"kf11", scan::F11},     {"kf12", scan::F12},
};

// Whether bytes are only the start of longer sequences: a control sequence without its
// final byte ("ESC [", "ESC [ 1 ;"), "ESC O" without its letter, or the start of another
// of keys.
bool BeginsLongerSequences(const std::string& bytes, const std::vector<KeySequence>& keys) {
  if (bytes == "\x1bO") return true;
  const auto parameter = [](char c) { return c >= 0x20 && c <= 0x3F; };
  if (bytes.starts_with("\x1b[") && std::all_of(bytes.begin() + 2, bytes.end(), parameter)) {
    return true;
  }
  return std::any_of(keys.begin(), keys.end(), [&](const KeySequence& other) {
    return other.Bytes.size() > bytes.size() && other.Bytes.starts_with(bytes);
  });
}

// Only sequences that begin with Esc: anything else would take over a typed key.
std::vector<KeySequence> DescribedKeys() {
  std::vector<KeySequence> keys;
  for (const KeyCapability& capability : kKeyCapabilities) {
    const std::optional<std::string> bytes = TerminfoString(capability.name);
    if (bytes && bytes->size() >= 2 && (*bytes)[0] == '\x1b') {
      keys.push_back({*bytes, Key::Extended(capability.scanCode)});
    }
  }
  return KeysThatStandAlone(std::move(keys));
}

// acsc: pairs of a VT100 line-drawing name and the byte that draws it in the set.
LineDrawingSet DescribedLineDrawing() {
  LineDrawingSet set;
  set.Enter = TerminfoString("smacs").value_or("");
  set.Leave = TerminfoString("rmacs").value_or("");
  const std::string pairs = TerminfoString("acsc").value_or("");
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto name = static_cast<unsigned char>(pairs[i]);
    const char drawn = pairs[i + 1];
    if (name < 0x80 && drawn > 0x20 && drawn < 0x7F) set.Glyphs[name] = drawn;
  }
  return set;
}

OutputStyle ChooseGlyphsAndColours(const TerminalEnvironment& environment, bool described,
                                   bool utf8) {
  int colours = TerminfoNumber("colors");
  if (!described) colours = environment.Term.find("256color") != std::string::npos ? 256 : 16;
  const bool rgb = TerminfoFlag("RGB") || TerminfoFlag("Tc");
  const ColourMode mode = ChooseColourMode(environment.ColorTerm, rgb, colours);
  if (utf8) return MakeOutputStyle(mode, GlyphSet::Unicode);
  const LineDrawingSet lineDrawing = DescribedLineDrawing();
  if (lineDrawing.Enter.empty() || lineDrawing.Leave.empty()) {
    return MakeOutputStyle(mode, GlyphSet::Ascii);
  }
  return MakeOutputStyle(mode, GlyphSet::LineDrawing, lineDrawing);
}

// The encoder erases, inserts, deletes and repeats in the standard sequences, so a terminal's
// abilities count only where its description gives exactly those. Erasing counts only
// where what is erased takes the current background colour (bce); elsewhere an erased
// cell would show the terminal's own background instead of the picture's. An inserted
// blank is always drawn over, so insertion needs no bce.
OutputStyle ChooseOutput(const TerminalEnvironment& environment, bool described, bool utf8) {
  OutputStyle style = ChooseGlyphsAndColours(environment, described, utf8);
  const bool backgroundErase = TerminfoFlag("bce");
  style.EraseCharacters = backgroundErase && TerminfoString("ech") == "\x1b[%p1%dX";
  style.EraseLineEnd = backgroundErase && TerminfoString("el") == "\x1b[K";
  style.ClearInBackground = backgroundErase;
  // The encoder sends both with the count left out, which means one.
  style.InsertDeleteCharacters =
      (TerminfoString("ich1") == "\x1b[@" || TerminfoString("ich") == "\x1b[%p1%d@") &&
      (TerminfoString("dch1") == "\x1b[P" || TerminfoString("dch") == "\x1b[%p1%dP");
  // The character, then how many more of it: the form xterm's description gives. Many
  // terminals go by xterm's name without repeating (tmux 3.3 drops the repeat, and the
  // rest of the row lands short), so only xterm itself, which says so in XTERM_VERSION,
  // outside a multiplexer, is taken at its description's word.
  style.RepeatCharacter = TerminfoString("rep") == "%p1%c\x1b[%p2%{1}%-%db" &&
                          !environment.XtermVersion.empty() && !environment.Multiplexed;
  return style;
}

// Terminal types that take xterm's bracketed paste mode though their descriptions do
// not say so (the capabilities BE and BD are recent). A terminal that does not know the
// mode would ignore it, but the Linux console and the DEC terminals are left out: they
// have no paste to mark.
constexpr std::string_view kPasteMarkingTerminals[] = {
    "xterm", "screen", "tmux",    "rxvt",    "putty", "alacritty", "kitty",
    "foot",  "st-",    "wezterm", "konsole", "gnome", "vte",       "iterm",
};

// Marked pastes on and off, from the description, else by the terminal's type; empty
// for a terminal that does not mark them.
struct PasteMarking {
  std::string On;
  std::string Off;
};
PasteMarking ChoosePasteMarking(const std::string& term) {
  std::optional<std::string> on = TerminfoString("BE");
  std::optional<std::string> off = TerminfoString("BD");
  if (on && off && !on->empty() && !off->empty()) return {*on, *off};
  for (std::string_view known : kPasteMarkingTerminals) {
    if (term.starts_with(known) || term == known.substr(0, known.find('-'))) {
      return {"\x1b[?2004h", "\x1b[?2004l"};
    }
  }
  return {};
}

}  // namespace

TerminalEnvironment EnvironmentOfProcess() {
  return {Variable("TERM"),          Variable("COLORTERM"),
          Variable("LC_ALL"),        Variable("LC_CTYPE"),
          Variable("LANG"),          Variable("ESCDELAY"),
          Variable("XTERM_VERSION"), !Variable("TMUX").empty() || !Variable("STY").empty()};
}

ColourMode ChooseColourMode(std::string_view colorTerm, bool describedRgb, int colours) {
  const std::string lowered = Lower(colorTerm);
  if (lowered == "truecolor" || lowered == "24bit" || describedRgb || colours >= (1 << 24)) {
    return ColourMode::Direct;
  }
  if (colours >= 256) return ColourMode::Indexed256;
  if (colours >= 16) return ColourMode::Ansi16;
  return ColourMode::Ansi8;
}

bool IsUtf8Locale(const TerminalEnvironment& environment) {
  const std::string& locale = !environment.LcAll.empty()     ? environment.LcAll
                              : !environment.LcCtype.empty() ? environment.LcCtype
                                                             : environment.Lang;
  const std::string lowered = Lower(locale);
  return lowered.find("utf-8") != std::string::npos || lowered.find("utf8") != std::string::npos;
}

int EscapeDelay(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
    return kDefaultEscapeDelay;
  }
  return value < kLongestEscapeDelay ? value : kLongestEscapeDelay;
}

std::string WhyTerminalCannotDraw(const TerminalEnvironment& environment) {
  if (environment.Term.empty() || !LoadTerminfo(environment.Term.c_str())) return "";
  // Left loaded for ReadTerminalProfile, which comes next and unloads it.
  if (TerminfoString("cup").has_value()) return "";
  // The type names an entry of the database, so it is a name of printable characters.
  return "the terminal (TERM=" + environment.Term +
         ") cannot move its cursor; set TERM to the terminal's type";
}

std::vector<KeySequence> KeysThatStandAlone(std::vector<KeySequence> keys) {
  std::vector<KeySequence> kept;
  for (const KeySequence& key : keys) {
    if (!BeginsLongerSequences(key.Bytes, keys) && !IsDecodersOwnSequence(key.Bytes)) {
      kept.push_back(key);
    }
  }
  return kept;
}

constexpr const char* kToLastRowErased = "\x1b[999;1H\x1b[2K";

TerminalProfile ReadTerminalProfile(const TerminalEnvironment& environment) {
  TerminalProfile profile;
  profile.Utf8 = IsUtf8Locale(environment);
  profile.EscapeDelayMilliseconds = EscapeDelay(environment.EscDelay);
  const bool described = !environment.Term.empty() && LoadTerminfo(environment.Term.c_str());
  profile.Output = ChooseOutput(environment, described, profile.Utf8);
  profile.Keys = DescribedKeys();

  const std::string alternate = Capability(described, "smcup", "\x1b[?1049h");
  const std::string cursorShown = Capability(described, "cnorm", "\x1b[?25h");
  profile.Enter = Capability(described, "enacs", "") + alternate +
                  Capability(described, "smkx", "") + cursorShown;
  profile.Leave = TerminfoString("sgr0").value_or("\x1b[0m") + profile.Output.LineDrawingOff +
                  Capability(described, "rmkx", "") + cursorShown;
  // Without an alternate screen the picture is cleared away instead. With one, the
  // cursor first goes to column 1 of the last row (999 stands for it: a row past the
  // last is taken as the last) and that row is erased: a terminal may ignore the switch
  // back (GNU screen with altscreen off), and the closing line must then stand on a
  // line of its own below the picture, not start inside the selection box.
  profile.AlternateScreen = !alternate.empty();
  profile.Leave += alternate.empty()
                       ? TerminfoString("clear").value_or("\x1b[H\x1b[2J")
                       : kToLastRowErased + Capability(described, "rmcup", "\x1b[?1049l");
  // On with the rest of Enter and off first in Leave, so that every way out (the end,
  // a stop, a fatal signal) leaves the user's shell without marked pastes.
  const PasteMarking paste = ChoosePasteMarking(environment.Term);
  profile.BracketedPaste = !paste.On.empty();
  profile.Enter += paste.On;
  profile.Leave.insert(0, paste.Off);
  profile.Bell = TerminfoString("bel").value_or("\a");
  UnloadTerminfo();
  return profile;
}

}  // namespace areaedit
