#include "base/cp437.hpp"

#include <gtest/gtest.h>

#include <string>

namespace areaedit {
namespace {

TEST(Cp437, GlyphsRoundTripAndControlsShowAsPictures) {
  for (int c = 1; c < 256; ++c) {
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(c));
    if (c >= 0x20 && c < 0x7F) {
      EXPECT_EQ(u, static_cast<char32_t>(c));
    } else {
      EXPECT_GE(u, 0xA0u) << c;  // never a C0 or C1 control
      EXPECT_EQ(Cp437FromUnicode(u), c) << c;
    }
  }
  EXPECT_EQ(Cp437FromUnicode(U'é'), 0x82);
  EXPECT_EQ(Cp437FromUnicode(U'€'), -1);
  EXPECT_EQ(Cp437ToUtf8(std::string("A\0\xB0", 3)), "A \u2591");
  EXPECT_EQ(Cp437ToUtf8(std::string("\0", 1), true), "\u2400");
}

TEST(Utf8, DecodesShortestFormsAndRejectsTheRest) {
  struct Case {
    const char* name;
    std::string bytes;
    int length;
    char32_t value;
  };
  const Case cases[] = {
      {"ascii", "a", 1, U'a'},
      {"two bytes", "\xC3\xA9", 2, U'é'},
      {"three bytes", "\xE2\x96\x91", 3, 0x2591},
      {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
      {"stray continuation", "\x80", 1, 0xFFFD},
      {"overlong two", "\xC0\xAF", 1, 0xFFFD},
      {"overlong three", "\xE0\x80\xAF", 1, 0xFFFD},
      {"overlong four", "\xF0\x80\x80\xAF", 1, 0xFFFD},
      {"surrogate", "\xED\xA0\x80", 1, 0xFFFD},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 1, 0xFFFD},
      {"unused lead F5", "\xF5\x80\x80\x80", 1, 0xFFFD},
      {"unused lead FF", "\xFF", 1, 0xFFFD},
      {"cut short", "\xE2\x96", 1, 0xFFFD},
      {"broken continuation", "\xE2\x41\x91", 1, 0xFFFD},
  };
  for (const Case& c : cases) {
    char32_t u = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, u), c.length) << c.name;
    EXPECT_EQ(u, c.value) << c.name;
  }
  char32_t u = 0;
  EXPECT_EQ(DecodeUtf8("", u), 0);
}

// A suggested command pasted into a POSIX shell runs exactly what it shows: a word
// that a shell would split, expand or end is quoted, a quote inside it escaped.
TEST(ShellWord, QuotesWhatAShellWouldReadOtherwise) {
  const struct {
    std::string text;
    std::string word;
  } cases[] = {
      {"board/vaskfile.dat", "board/vaskfile.dat"},
      {"sp ace;x/vaskfile.dat", "'sp ace;x/vaskfile.dat'"},
      {"$(reboot)", "'$(reboot)'"},
      {"it's", "'it'\\''s'"},
      {"~/a", "'~/a'"},
      {"", "''"},
      {"a\x1b]0;x\x07", "'a?]0;x?'"},  // and never a control character
      {"caf\xc3\xa9", "'caf\xc3\xa9'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShellWord(c.text), c.word) << c.text;
}

// Rows are broken only at blanks, at the last one that lets a row fit; a line feed
// starts a row of its own, a word wider than a row keeps one to itself, and a
// character of several bytes takes one column.
TEST(WrapAtBlanks, BreaksRowsAtTheLastBlankThatFits) {
  const std::string eight = "abcdefgh";
  const struct {
    std::string text;
    std::string rows;
  } cases[] = {
      {"ab cd ef\n", "ab cd ef\n"},
      {"ab cd efg\n", "ab cd\nefg\n"},
      {"ab\ncd ef ghi", "ab\ncd ef\nghi"},
      {"a " + eight + eight + " b", "a\n" + eight + eight + "\nb"},
      {"\xc3\xa4\xc3\xa4\xc3\xa4 \xc3\xa4\xc3\xa4\xc3\xa4 x",
       "\xc3\xa4\xc3\xa4\xc3\xa4 \xc3\xa4\xc3\xa4\xc3\xa4\nx"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(WrapAtBlanks(c.text, 8), c.rows) << c.text;
}

}  // namespace
}  // namespace areaedit
