#include "terminal/terminal_profile.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "terminal/terminfo.hpp"

namespace areaedit {
namespace {

struct ProfileCase {
  const char* term;
  const char* colorTerm;
  const char* lang;
  ColourMode colours;
  bool unicode;
  bool lineDrawing;
  const char* enterHas;
  const char* leaveEndsWith;
};

// From the system's terminfo database: a 256-colour xterm, the 8-colour xterm, the Linux
// console (no alternate screen: the picture is cleared instead), and a type the
// database does not know, which gets the common ANSI sequences.
const ProfileCase kProfiles[] = {
    {"xterm-256color", "", "C.UTF-8", ColourMode::Indexed256, true, false, "\x1b[?1049h",
     "\x1b[?1049l\x1b[23;0;0t"},
    {"xterm-256color", "truecolor", "en_GB.utf8", ColourMode::Direct, true, false, "\x1b[?1h",
     "\x1b[?1049l\x1b[23;0;0t"},
    {"xterm", "", "C.UTF-8", ColourMode::Ansi8, true, false, "\x1b[?1049h",
     "\x1b[?1049l\x1b[23;0;0t"},
    {"linux", "", "C", ColourMode::Ansi8, false, true, "\x1b[?25h", "\x1b[H\x1b[J"},
    {"no-such-terminal", "", "POSIX", ColourMode::Ansi16, false, false, "\x1b[?1049h",
     "\x1b[?1049l"},
    {"", "24bit", "C.UTF-8", ColourMode::Direct, true, false, "\x1b[?1049h", "\x1b[?1049l"},
};

TEST(TerminalProfile, ComesFromTheDescriptionOrSensibleDefaults) {
  for (const ProfileCase& test : kProfiles) {
    TerminalEnvironment environment;
    environment.Term = test.term;
    environment.ColorTerm = test.colorTerm;
    environment.Lang = test.lang;
    const TerminalProfile profile = ReadTerminalProfile(environment);
    EXPECT_EQ(profile.Output.Colours, test.colours) << test.term;
    EXPECT_EQ(profile.Utf8, test.unicode) << test.term;
    EXPECT_EQ(profile.Output.Glyphs[0xB0].LineDrawing, test.lineDrawing) << test.term;
    EXPECT_EQ(profile.Output.Glyphs[0xB0].Length, test.unicode ? 3 : 1) << test.term;
    EXPECT_NE(profile.Enter.find(test.enterHas), std::string::npos) << test.term;
    EXPECT_TRUE(profile.Leave.ends_with(test.leaveEndsWith)) << test.term;
    EXPECT_NE(profile.Leave.find("\x1b[?25h"), std::string::npos) << test.term;
    EXPECT_EQ(profile.Bell, "\a") << test.term;
  }
}

// Erasing is used only where the terminal fills erased cells with the current background
// (screen and vt100 have erase to line end but not that) and gives the standard sequences;
// inserting and deleting characters wherever the description has them (xterm gives only
// the counted insertion); only an alternate screen hides what is drawn last.
TEST(TerminalProfile, EraseOnlyInTheBackgroundColourAndTheAlternateScreen) {
  const struct {
    const char* term;
    bool erase;
    bool alternate;
    bool insertDelete;
  } cases[] = {
      {"xterm-256color", true, true, true},
      {"linux", true, false, true},
      {"screen", false, true, true},
      {"vt100", false, false, false},
      {"no-such-terminal", false, true, false},
  };
  for (const auto& test : cases) {
    TerminalEnvironment environment;
    environment.Term = test.term;
    const TerminalProfile profile = ReadTerminalProfile(environment);
    EXPECT_EQ(profile.Output.EraseCharacters, test.erase) << test.term;
    EXPECT_EQ(profile.Output.EraseLineEnd, test.erase) << test.term;
    EXPECT_EQ(profile.AlternateScreen, test.alternate) << test.term;
    EXPECT_EQ(profile.Output.InsertDeleteCharacters, test.insertDelete) << test.term;
  }
}

// The repeat of the last character only where the description has it and xterm itself
// runs, outside tmux and screen: terminals that borrow xterm's name may not repeat.
TEST(TerminalProfile, RepeatOnlyOnXtermItself) {
  const struct {
    const char* term;
    const char* xtermVersion;
    bool multiplexed;
    bool repeat;
  } cases[] = {
      {"xterm-256color", "XTerm(379)", false, true},
      {"xterm-256color", "", false, false},
      {"xterm-256color", "XTerm(379)", true, false},
      {"screen", "XTerm(379)", false, false},
  };
  for (const auto& test : cases) {
    TerminalEnvironment environment;
    environment.Term = test.term;
    environment.XtermVersion = test.xtermVersion;
    environment.Multiplexed = test.multiplexed;
    EXPECT_EQ(ReadTerminalProfile(environment).Output.RepeatCharacter, test.repeat)
        << test.term << " " << test.xtermVersion << " " << test.multiplexed;
  }
}

TEST(TerminalProfile, DescribedKeysAreTakenOnlyWhenTheyBeginWithEsc) {
  TerminalEnvironment environment;
  environment.Term = "linux";
  const TerminalProfile profile = ReadTerminalProfile(environment);
  ASSERT_FALSE(profile.Keys.empty());
  bool sawF1 = false;
  for (const KeySequence& key : profile.Keys) {
    EXPECT_EQ(key.Bytes[0], '\x1b');
    sawF1 = sawF1 || (key.Bytes == "\x1b[[A" && key.Result == Key::Extended(scan::F1));
  }
  EXPECT_TRUE(sawF1);
}

// A described key that is only the start of other sequences is left out, so that the
// cursor keys still decode whole; real descriptions lose nothing.
TEST(TerminalProfile, DescribedKeysThatBeginLongerSequencesAreLeftOut) {
  const Key f1 = Key::Extended(scan::F1), f5 = Key::Extended(scan::F1 + 4);
  const std::vector<KeySequence> kept =
      KeysThatStandAlone({{"\x1b[", f5},
                          {"\x1b[15~", f5},
                          {"\x1bO", f1},
                          {"\x1bOP", f1},
                          {"\x1b[1;", f5},
                          {"\x1b[[A", f1},  // the Linux console's F1
                          {"\x1b[[", f5},   // the start of the key above
                          {"\x1bX", f5},
                          {"\x1b[0n", f1},      // the terminal's answer to a status request
                          {"\x1b[201~", f1}});  // a paste's end
  std::vector<std::string> bytes;
  for (const KeySequence& key : kept) bytes.push_back(key.Bytes);
  EXPECT_EQ(bytes, (std::vector<std::string>{"\x1b[15~", "\x1bOP", "\x1b[[A", "\x1bX"}));
  KeyDecoder decoder;
  decoder.Known = kept;
  std::vector<Key> keys;
  FeedKeys(decoder, "\x1b[D\x1b[B\x1b[15~", keys);
  EXPECT_EQ(keys, (std::vector<Key>{Key::Extended(scan::Left), Key::Extended(scan::Down), f5}));
  for (const char* term : {"xterm-256color", "linux", "screen", "tmux-256color", "vt220"}) {
    ASSERT_TRUE(LoadTerminfo(term));
    std::vector<std::string> described;
    for (const char* name : {"kcuu1", "kcub1", "khome", "kdch1", "kf1", "kf5", "kf10"}) {
      if (auto value = TerminfoString(name); value && value->starts_with('\x1b'))
        described.push_back(*value);
    }
    TerminalEnvironment environment;
    environment.Term = term;
    std::vector<std::string> taken;
    for (const KeySequence& key : ReadTerminalProfile(environment).Keys) taken.push_back(key.Bytes);
    for (const std::string& key : described) {
      EXPECT_NE(std::find(taken.begin(), taken.end(), key), taken.end()) << term;
    }
  }
}

TEST(TerminalProfile, LocaleAndEscapeDelay) {
  EXPECT_TRUE(IsUtf8Locale({"", "", "", "", "de_DE.UTF-8", "", "", false}));
  EXPECT_FALSE(
      IsUtf8Locale({"", "", "C", "en_US.UTF-8", "en_US.UTF-8", "", "", false}));  // LC_ALL wins
  EXPECT_TRUE(IsUtf8Locale({"", "", "", "C.utf8", "C", "", "", false}));
  EXPECT_FALSE(IsUtf8Locale({}));
  EXPECT_EQ(EscapeDelay(""), 100);
  EXPECT_EQ(EscapeDelay("25"), 25);
  EXPECT_EQ(EscapeDelay("0"), 0);
  EXPECT_EQ(EscapeDelay("-5"), 100);
  EXPECT_EQ(EscapeDelay("25ms"), 100);
  EXPECT_EQ(EscapeDelay("999999"), 10000);
}

// Marked pastes where the description says the terminal has them, or its type is one
// known to: on in Enter, off in Leave (which a stop and every end send); never for the
// Linux console, a DEC terminal or a type nobody knows.
TEST(TerminalProfile, BracketedPasteOnlyWhereTheTerminalMarksPastes) {
  const struct {
    const char* term;
    bool marked;
  } cases[] = {
      {"xterm-256color", true},
      {"tmux-256color", true},
      {"screen-256color", true},
      {"rxvt-unicode", true},
      {"linux", false},
      {"vt100", false},
      {"no-such-terminal", false},
      {"", false},
  };
  for (const auto& c : cases) {
    TerminalEnvironment environment;
    environment.Term = c.term;
    const TerminalProfile profile = ReadTerminalProfile(environment);
    EXPECT_EQ(profile.BracketedPaste, c.marked) << c.term;
    EXPECT_EQ(profile.Enter.find("\x1b[?2004h") != std::string::npos, c.marked) << c.term;
    EXPECT_EQ(profile.Leave.find("\x1b[?2004l") != std::string::npos, c.marked) << c.term;
  }
}

// Only a terminal the database describes without cursor addressing is refused, with
// the fix; an unknown type, and none at all, are taken as common ANSI terminals.
TEST(TerminalProfile, OnlyATerminalThatCannotMoveItsCursorCannotDraw) {
  const struct {
    const char* term;
    const char* reason;
  } cases[] = {
      {"dumb", "the terminal (TERM=dumb) cannot move its cursor; set TERM to the terminal's type"},
      {"xterm-256color", ""},
      {"vt100", ""},
      {"linux", ""},
      {"no-such-terminal", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    TerminalEnvironment environment;
    environment.Term = c.term;
    EXPECT_EQ(WhyTerminalCannotDraw(environment), c.reason) << c.term;
  }
}

// The check leaves its description loaded for the profile that follows; a profile of
// another type must still be read from that type's own description.
TEST(TerminalProfile, IsReadFromItsOwnTypeAfterTheDrawingCheck) {
  const struct {
    const char* checked;
    const char* read;
    bool alternateScreen;
  } cases[] = {
      {"dumb", "xterm-256color", true},
      {"xterm-256color", "dumb", false},
      {"xterm-256color", "xterm-256color", true},
  };
  for (const auto& c : cases) {
    TerminalEnvironment checked;
    checked.Term = c.checked;
    WhyTerminalCannotDraw(checked);
    TerminalEnvironment read;
    read.Term = c.read;
    EXPECT_EQ(ReadTerminalProfile(read).AlternateScreen, c.alternateScreen)
        << c.checked << " then " << c.read;
  }
}

}  // namespace
}  // namespace areaedit
