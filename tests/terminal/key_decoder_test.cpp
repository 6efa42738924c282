#include "terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace areaedit {
namespace {

Key X(uint8_t scanCode) {
  return Key::Extended(scanCode);
}
Key C(uint8_t byte) {
  return Key::Char(byte);
}
const Key kBreak = Key::CtrlBreak();
Key P(uint8_t byte) {
  return Key::Pasted(byte);
}
const Key kPasteEnd = Key::EndOfPaste();
uint8_t F(int n) {
  return static_cast<uint8_t>(scan::F1 + n - 1);
}

// The reads a terminal delivers, one string per read; an empty string stands for a
// wait for more that ran out.
struct DecodeCase {
  const char* what;
  std::vector<std::string> reads;
  std::vector<Key> keys;
};

std::vector<Key> Decode(KeyDecoder& decoder, const std::vector<std::string>& reads) {
  std::vector<Key> keys;
  for (const std::string& read : reads) {
    if (read.empty()) {
      ExpireKeys(decoder, keys);
    } else {
      FeedKeys(decoder, read, keys);
    }
  }
  return keys;
}

// Reads as in DecodeCase, and how many status answers they hold.
struct AnswerCase {
  const char* what;
  std::vector<std::string> reads;
  std::vector<Key> keys;
  unsigned answers;
};

// The same bytes, one a read (a wait stays where it is).
std::vector<std::string> OneByteEach(const std::vector<std::string>& reads) {
  std::vector<std::string> bytes;
  for (const std::string& read : reads) {
    if (read.empty()) bytes.push_back(read);
    for (char c : read) bytes.emplace_back(1, c);
  }
  return bytes;
}

// Stands for the wait for an answer ending (no terminal sends this byte alone).
const std::string kAnswerWaitEnds = "\xFF";

std::string Show(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    text += key.kind == Key::Kind::Break        ? "Break"
            : key.kind == Key::Kind::Extended   ? "X" + std::to_string(key.code)
            : key.kind == Key::Kind::PastedChar ? "P" + std::to_string(key.code)
            : key.kind == Key::Kind::PasteEnd   ? std::string("PasteEnd")
                                                : "C" + std::to_string(key.code);
    text += ' ';
  }
  return text;
}

const std::string kLongParameters(40, '1');

const std::vector<DecodeCase> kCases = {
    // Cursor keys: xterm, vt220, the Linux console, tmux/screen, PuTTY; application mode.
    {"arrows",
     {"\x1b[A\x1b[B\x1b[C\x1b[D"},
     {X(scan::Up), X(scan::Down), X(scan::Right), X(scan::Left)}},
    {"application arrows",
     {"\x1bOA\x1bOB\x1bOC\x1bOD"},
     {X(scan::Up), X(scan::Down), X(scan::Right), X(scan::Left)}},
    {"modified arrows",
     {"\x1b[1;5A\x1b[1;2B\x1bO5C"},
     {X(scan::Up), X(scan::Down), X(scan::Right)}},
    {"rxvt shifted and controlled arrows", {"\x1b[a\x1bOd"}, {X(scan::Up), X(scan::Left)}},
    {"home and end",
     {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
     {X(scan::Home), X(scan::End), X(scan::Home), X(scan::End), X(scan::Home), X(scan::End),
      X(scan::Home), X(scan::End)}},
    {"editing keys",
     {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
     {X(scan::Insert), X(scan::Delete), X(scan::PgUp), X(scan::PgDn)}},
    {"rxvt shifted and controlled keys",
     {"\x1b[5$\x1b[6^\x1b[3@"},
     {X(scan::PgUp), X(scan::PgDn), X(scan::Delete)}},
    {"F1 to F4, application and vt220",
     {"\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[11~\x1b[14~\x1b[1;2P"},
     {X(F(1)), X(F(2)), X(F(3)), X(F(4)), X(F(1)), X(F(4)), X(F(1))}},
    {"Linux console F1 to F5",
     {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
     {X(F(1)), X(F(2)), X(F(3)), X(F(4)), X(F(5))}},
    {"F5 to F12",
     {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"},
     {X(F(5)), X(F(6)), X(F(7)), X(F(8)), X(F(9)), X(scan::F10), X(scan::F11), X(scan::F12)}},
    {"keypad in application mode", {"\x1bOp\x1bOy\x1bOM\x1bOk"}, {C('0'), C('9'), C(13), C('+')}},
    // Single bytes.
    {"backspace both ways, enter, tab", {"\x7f\x08\r\t"}, {C(8), C(8), C(13), C(9)}},
    {"control keys arrive as keys", {"\x13\x11\x1a"}, {C(0x13), C(0x11), C(0x1A)}},
    {"Ctrl-C is Break",
     {"a\x03"
      "b"},
     {C('a'), kBreak, C('b')}},
    {"Ctrl-Space gives nothing", {std::string("\0a", 2)}, {C('a')}},
    // Typed UTF-8.
    {"characters of code page 437",
     {"\xc3\xa9\xc3\x9f\xe2\x96\x91\xc2\xa0\xe2\x8c\x82"},
     {C(0x82), C(0xE1), C(0xB0), C(0xFF), C(0x7F)}},
    {"characters without a byte dropped",
     {"a\xe2\x82\xac"
      "b\xf0\x9f\x98\x80"},
     {C('a'), C('b')}},
    {"pictures of control bytes dropped",
     {"\xe2\x98\xba\xe2\x97\x98\xe2\x99\xaa"
      "a"},
     {C('a')}},
    {"malformed UTF-8 dropped",
     {"\xc3"
      "a\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xff"
      "b"},
     {C('a'), C('b')}},
    // Split reads.
    {"sequence split after Esc", {"\x1b", "[A"}, {X(scan::Up)}},
    {"sequence split in its parameters", {"\x1b[", "1", "5~"}, {X(F(5))}},
    {"modified sequence split", {"\x1b[1;", "5A"}, {X(scan::Up)}},
    {"Linux F-key split", {"\x1b[", "[", "C"}, {X(F(3))}},
    {"character split", {"\xc3", "\xa9"}, {C(0x82)}},
    // The lone Esc.
    {"lone Esc after the wait", {"\x1b", ""}, {C(27)}},
    {"Esc held while the wait runs", {"\x1b"}, {}},
    {"Esc, wait, then a letter", {"\x1b", "", "x"}, {C(27), C('x')}},
    {"Esc pressed twice", {"\x1b\x1b", ""}, {C(27), C(27)}},
    {"Esc then Ctrl-C", {"\x1b\x03"}, {C(27), kBreak}},
    {"Esc then a whole sequence", {"\x1b\x1b[B"}, {C(27), X(scan::Down)}},
    // Unknown sequences go whole.
    {"unknown numbered key", {"\x1b[99~x"}, {C('x')}},
    {"unknown final",
     {"\x1b[1;5u\x1bOz"
      "x"},
     {C('x')}},
    {"private sequence (a report)",
     {"\x1b[?1;2c\x1b[>0;1;2c"
      "x"},
     {C('x')}},
    // Bracketed paste: text only, whatever it holds, until the end mark.
    {"paste", {"\x1b[200~dy\x1b[201~x"}, {P('d'), P('y'), kPasteEnd, C('x')}},
    {"paste of keys and control bytes",
     {"\x1b[200~a\x1b[A\r\x03\x1a\x7f\xc3\xa9\x1b[201~"},
     {P('a'), P('['), P('A'), P(0x82), kPasteEnd}},
    {"paste split in its end mark", {"\x1b[200~a\x1b[2", "01~b"}, {P('a'), kPasteEnd, C('b')}},
    {"empty paste", {"\x1b[200~\x1b[201~"}, {kPasteEnd}},
    {"paste whose end mark never came",
     {"\x1b[200~ab", "", "x"},
     {P('a'), P('b'), kPasteEnd, C('x')}},
    {"end mark alone", {"\x1b[201~x"}, {C('x')}},
    {"Alt with a key",
     {"\x1bx\x1b\xc3\xa9"
      "y"},
     {C('y')}},
    {"unfinished sequence after the wait", {"\x1b[12;", "", "x"}, {C('x')}},
    {"unfinished sequence cut by Esc", {"\x1b[1\x1b[A"}, {X(scan::Up)}},
    {"unfinished sequence cut by a control byte", {"\x1b[2\r"}, {C(13)}},
    {"over-long sequence", {"\x1b[" + kLongParameters + "~x"}, {C('x')}},
    {"over-long sequence ending like rxvt's", {"\x1b[" + std::string(30, ':') + "$Dx"}, {C('x')}},
    {"over-long sequence split",
     {"\x1b[" + kLongParameters.substr(0, 35), kLongParameters.substr(35) + "~x"},
     {C('x')}},
};

TEST(KeyDecoder, DecodesTheTerminalsKeysIntoPcKeys) {
  for (const DecodeCase& test : kCases) {
    KeyDecoder decoder;
    EXPECT_EQ(Show(Decode(decoder, test.reads)), Show(test.keys)) << test.what;
  }
}

// Where a read ends must not matter: every case, fed one byte at a time, gives the
// same keys.
TEST(KeyDecoder, ByteByByteGivesTheSameKeys) {
  for (const DecodeCase& test : kCases) {
    std::vector<std::string> bytes;
    for (const std::string& read : test.reads) {
      if (read.empty()) bytes.emplace_back();
      for (char c : read) bytes.emplace_back(1, c);
    }
    KeyDecoder decoder;
    EXPECT_EQ(Show(Decode(decoder, bytes)), Show(test.keys)) << test.what;
  }
}

// Copied text may carry the end mark, which the terminal passes on before its own: the
// last end mark of what has come ends the paste, one before it is the text's. This
// alone depends on where a read ends, so the caller reads a paste's burst whole.
TEST(KeyDecoder, OnlyTheLastEndMarkEndsAPaste) {
  const std::vector<Key> carried = {P('['), P('2'), P('0'), P('1'), P('~')};
  const auto join = [](std::vector<Key> keys, const std::vector<Key>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  };
  const DecodeCase cases[] = {
      {"end marks inside the pasted text",
       {"\x1b[200~a\x1b[201~dy\x1b[201~\x1b[201~x"},
       join(join(join({P('a')}, carried), {P('d'), P('y')}), join(carried, {kPasteEnd, C('x')}))},
      {"the last end mark unfinished in this read",
       {"\x1b[200~a\x1b[201~d\x1b[2", "01~y"},
       join(join({P('a')}, carried), {P('d'), kPasteEnd, C('y')})},
      {"the last end mark lost",
       {"\x1b[200~a\x1b[201~dy\x1b[20", "", "x"},
       {P('a'), kPasteEnd, C('x')}},
  };
  for (const DecodeCase& test : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(Show(Decode(decoder, test.reads)), Show(test.keys)) << test.what;
  }
}

// The terminal's answers to a status request are counted and are no keys, wherever
// they come and however the reads split them; lookalikes are no answers.
TEST(KeyDecoder, StatusAnswersAreCountedAndAreNoKeys) {
  const AnswerCase cases[] = {
      {"ready", {"\x1b[0n"}, {}, 1},
      {"a fault", {"\x1b[3n"}, {}, 1},
      {"between keys", {"\x1b[B\x1b[0n\x1b[Bx"}, {X(scan::Down), X(scan::Down), C('x')}, 1},
      {"after a lone Esc", {"\x1b\x1b[0n"}, {C(27)}, 1},
      {"split after its Esc, within the wait", {"\x1b", "[0", "n"}, {}, 1},
      {"two", {"\x1b[0n", "\x1b[0n"}, {}, 2},
      {"amid a paste", {"\x1b[200~a\x1b[0nb\x1b[201~"}, {P('a'), P('b'), kPasteEnd}, 1},
      {"the request itself", {"\x1b[5nx"}, {C('x')}, 0},
      {"other parameters", {"\x1b[0;1n\x1b[?0n\x1b[00nx"}, {C('x')}, 0},
  };
  for (const auto& test : cases) {
    for (const bool byteByByte : {false, true}) {
      const std::vector<std::string> reads = byteByByte ? OneByteEach(test.reads) : test.reads;
      KeyDecoder decoder;
      EXPECT_EQ(Show(Decode(decoder, reads)), Show(test.keys)) << test.what;
      EXPECT_EQ(decoder.StatusAnswers, test.answers) << test.what;
      EXPECT_FALSE(AwaitsMore(decoder)) << test.what;
    }
  }
}

// While an answer is due, its start outlasts the Esc wait: the answer split on the way
// ("" is the Esc wait running out, kEnd the answer's wait ending) is no keys, and any
// other bytes are the keys they would have been with the Esc wait over; a real Esc
// comes when the next bytes, the answer or the wait's end show it. An Esc directly
// followed by a key may still have begun the answer (a relay answering in parts).
TEST(KeyDecoder, AnAnswerSplitOnTheWayIsNoKeys) {
  const std::string kEnd = kAnswerWaitEnds;
  const Key kEsc = C(27);
  const AnswerCase cases[] = {
      {"split after its Esc", {"\x1b", "", "[0n"}, {}, 1},
      {"split after Esc [", {"\x1b[", "", "0n"}, {}, 1},
      {"a fault, split after Esc [ 3", {"\x1b[3", "", "n"}, {}, 1},
      {"split twice", {"\x1b", "", "[", "0", "n", "x"}, {C('x')}, 1},
      {"a real Esc, then the answer", {"\x1b", "", "\x1b[0n"}, {kEsc}, 1},
      {"a real Esc, then a key", {"\x1b", "", "c"}, {kEsc, C('c')}, 0},
      {"a real Esc, then Down", {"\x1b", "", "\x1b[B"}, {kEsc, X(scan::Down)}, 0},
      {"a real Esc, then '['", {"\x1b", "", "[x"}, {kEsc, C('['), C('x')}, 0},
      {"a real Esc and no answer", {"\x1b", "", kEnd}, {kEsc}, 0},
      {"a real Esc, '[' and no answer", {"\x1b", "", "[", kEnd}, {kEsc, C('[')}, 0},
      {"Esc [ and no answer", {"\x1b[", "", kEnd, "B"}, {C('B')}, 0},
      {"Esc [ past the wait, then a key", {"\x1b[", "", "B"}, {C('B')}, 0},
      {"two Escs, then the answer", {"\x1b\x1b", "[0n"}, {kEsc}, 1},
      {"two Escs past the wait, then the rest", {"\x1b\x1b", "", "[0n"}, {kEsc}, 1},
      {"Alt-c, keys, then the rest", {"\x1b", "c", "de", "[0n"}, {C('d'), C('e')}, 1},
      {"Alt-c and no answer", {"\033c", kEnd}, {}, 0},
      {"'[' typed after Alt-c", {"\033c", "[x", kEnd}, {C('['), C('x')}, 0},
      {"'[0' typed after Alt-c, the Esc wait ends", {"\033c", "[0", "", kEnd}, {C('['), C('0')}, 0},
      {"'[' typed after Alt-c, the answer's wait ends", {"\033c", "[", kEnd}, {C('[')}, 0},
      {"Down between its parts", {"\x1b", "\x1b[B", "[0n"}, {X(scan::Down)}, 1},
      {"Esc, Down, then the answer", {"\x1b", "\x1b[B", "\x1b[0n"}, {X(scan::Down), kEsc}, 1},
      {"Esc, Down and no answer", {"\x1b\x1b[B", kEnd}, {X(scan::Down), kEsc}, 0},
      {"keys and a paste as ever",
       {"\x1b[A\x1bOBx\x1b[200~a\x1b[0nb\x1b[201~"},
       {X(scan::Up), X(scan::Down), C('x'), P('a'), P('b'), kPasteEnd},
       1},
      {"once answered, a lone Esc is the Esc key", {"\x1b[0n\x1b", ""}, {kEsc}, 1},
  };
  for (const auto& test : cases) {
    for (const bool byteByByte : {false, true}) {
      const std::vector<std::string> reads = byteByByte ? OneByteEach(test.reads) : test.reads;
      KeyDecoder decoder;
      decoder.AnswerDue = true;
      std::vector<Key> keys;
      for (const std::string& read : reads) {
        if (read == kEnd) {
          EndAnswerWait(decoder, keys);
        } else {
          const std::vector<Key> more = Decode(decoder, {read});
          keys.insert(keys.end(), more.begin(), more.end());
        }
      }
      const std::string where = std::string(test.what) + (byteByByte ? ", byte by byte" : "");
      EXPECT_EQ(Show(keys), Show(test.keys)) << where;
      EXPECT_EQ(decoder.StatusAnswers, test.answers) << where;
      EXPECT_FALSE(AwaitsMore(decoder) || HeldForAnswer(decoder)) << where;
    }
  }
}

TEST(KeyDecoder, DescribedSequencesComeFirstAndAreWaitedFor) {
  KeyDecoder decoder;
  decoder.Known = {{"\x1b[Z", X(0x0F)}, {"\x1bOx9", X(scan::F12)}};
  EXPECT_EQ(Show(Decode(decoder, {"\x1b[Z", "\x1bO", "x", "9"})), Show({X(0x0F), X(scan::F12)}));
}

TEST(KeyDecoder, OutsideUtf8TypedBytesAboveAsciiAreDropped) {
  KeyDecoder decoder;
  decoder.Utf8 = false;
  EXPECT_EQ(Show(Decode(decoder, {"a\xe9\xc3\xa9"
                                  "b"})),
            Show({C('a'), C('b')}));
}

}  // namespace
}  // namespace areaedit
