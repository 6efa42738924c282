/*
 * Checks that structure files and JSON turn into each other without loss, and that input which
 * cannot become a structure is refused with a clear message. The round trip goes through
 * DecodeStructure, ExportJson, json::parse, ImportJson and EncodeStructure in that order. An
 * import hands back a table and a count along with errors and notices, and the tests check that
 * the errors are empty before they rely on the table. Later tests cover TreeText, the order of
 * children and ParseJsonText, which turns raw text into the document that import takes.
 */
#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

#include "areactl.hpp"
#include "fixtures.hpp"

namespace areaedit::areactl {
namespace {

using namespace testing;  // NOLINT: the record builders read best unqualified
using nlohmann::json;

// Free slots with leftovers of every field, a trailing free slot (so the count is above
// the highest slot in use), and names with control bytes, a NUL inside, block glyphs,
// quotes, backslashes, a trailing blank and all 25 bytes used.
std::vector<uint8_t> OddFile() {
  // Slots count from 1 in the order written, so the two lists with Parent 5 hang under the
  // directory of block glyphs. The NUL name passes its length, 3 + 1 + 6 = 10, because a plain
  // literal would end at the NUL.
  return File({
      Directory("Games", 0),
      Record('N', 'Y', "gone \x01", 777, -5),
      List("\x1b[2J\x07 bell", 1, 300),
      List(std::string_view("nul\0inside", 10), 1, -1),
      Directory("\xb0\xb1\xb2\xdb\xae\xaf \xe1\xff", 0),
      List("\"quoted\" \\back\\slash ", 5, 32767),
      List("ABCDEFGHIJKLMNOPQRSTUVWXY", 5, -32768),
      Record('N', 'N', "", -32768, 0),
      FreeSlot(),
  });
}

// The decoder's SlotsFilled goes to the export and the import's own count to the encoder, so a
// free slot at the end comes back only if the text carries it.
std::vector<uint8_t> ExportThenImport(const std::vector<uint8_t>& file) {
  EntryTable table{};
  const DecodeResult loaded = DecodeStructure(file, table);
  EXPECT_EQ(loaded.Outcome, DecodeOutcome::Whole);
  const std::string text = ExportJson(table, loaded.SlotsFilled);
  const ImportResult imported = ImportJson(json::parse(text), "exported");
  EXPECT_EQ(imported.errors, std::vector<std::string>{}) << text;
  return EncodeStructure(imported.table, imported.count);
}

TEST(ExportImport, GivesBackTheIdenticalFile) {
  const std::vector<uint8_t> file = OddFile();
  EXPECT_EQ(ExportThenImport(file), file);
}

TEST(ExportImport, NamesComeOutAsUtf8) {
  EntryTable table{};
  DecodeStructure(OddFile(), table);
  // The 9 is the number of records in OddFile. The JSON list counts from 0 and slots from 1, so
  // entries[4] is slot 5.
  const json exported = json::parse(ExportJson(table, 9));
  // Bytes become the characters code page 437 draws for them: 0xB0 is ░ and 0xFF the no-break
  // space. Control bytes turn into glyphs too, 0x1B into ←, while a NUL stays a NUL.
  EXPECT_EQ(exported["entries"][4]["name"], "░▒▓█«» ß\u00a0");
  EXPECT_EQ(exported["entries"][3]["name"], std::string("nul\0inside", 10));
  EXPECT_EQ(exported["entries"][2]["name"], "←[2J• bell");
  EXPECT_EQ(exported["entries"][1]["inUse"], false);
  EXPECT_EQ(exported["entries"][1]["parent"], 777);
  EXPECT_EQ(exported["entries"].size(), 9u);
}

// A valid tree drawn at random, with free slots full of random leftovers.
std::vector<uint8_t> RandomFile(unsigned seed) {
  // The same seed gives the same file within one build, so the seed printed with a failure brings
  // that file back.
  std::mt19937 random(seed);
  // Starts at 1, so random names hold no NUL; OddFile covers that byte.
  std::uniform_int_distribution<int> byte(1, 255);
  std::uniform_int_distribution<int> word(-32768, 32767);
  // 0 is the MainDirectory. A slot joins this list only after its own record is made, so a parent
  // always has a lower number than its child and no loop can form.
  std::vector<int> directories{0};
  std::vector<int> children(301, 0);
  Records records;
  for (int slot = 1; slot <= 300; ++slot) {
    std::string name;
    // The remainder gives a length of 0 to 25, from the empty name to the longest one allowed.
    for (int k = byte(random) % 26; k > 0; --k) name += static_cast<char>(byte(random));
    const auto number = static_cast<int16_t>(word(random));
    // A directory with room for one more child, looked for from a random start.
    int parent = -1;
    const size_t start = static_cast<size_t>(byte(random)) % directories.size();
    // Goes round the directories once, wrapping at the end: with 5 of them and start 3 the order
    // is 3, 4, 0, 1, 2. parent stays -1 when all are full.
    for (size_t k = 0; k < directories.size() && parent < 0; ++k) {
      const int candidate = directories[(start + k) % directories.size()];
      if (children[candidate] < kChildListSize) parent = candidate;
    }
    // A slot is left free when no directory has room, and otherwise about one time in four. It
    // never enters directories, so no entry in use gets a free slot as its Parent.
    if (parent < 0 || byte(random) % 4 == 0) {
      records.push_back(Record('N', byte(random) % 2 ? 'Y' : 'N', name,
                               static_cast<int16_t>(word(random)), number));
      continue;
    }
    ++children[parent];
    const bool directory = byte(random) % 3 == 0;
    records.push_back(
        Record('Y', directory ? 'Y' : 'N', name, static_cast<int16_t>(parent), number));
    if (directory) directories.push_back(slot);
  }
  return File(records);
}

TEST(ExportImport, RandomTreesComeBackByteForByte) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const std::vector<uint8_t> file = RandomFile(seed);
    EXPECT_EQ(ExportThenImport(file), file) << "seed " << seed;
  }
}

TEST(Import, NumbersAHandWrittenTreeInOrder) {
  const json tree = json::parse(R"({"entries": [
      {"name": "New uploads", "listNumber": 1},
      {"name": "Games", "children": [
        {"name": "Arcade", "listNumber": 10},
        {"name": "Ports", "kind": "directory", "children": [{"name": "Amiga", "listNumber": 11}]}
      ]},
      {"name": "Café", "kind": "directory"},
      {"slot": 9, "name": "Ninth", "listNumber": 9},
      {"name": "Tenth", "parent": 2, "listNumber": 10}
    ]})");
  // An entry without a slot takes the number after the one before it, children ahead of the next
  // sibling: Games is 2, its subtree 3 to 5, Café 6. The given 9 jumps ahead and Tenth goes on as
  // 10. The count is the highest slot, not the eight entries given.
  const ImportResult result = ImportJson(tree, "tree.json");
  ASSERT_EQ(result.errors, std::vector<std::string>{});
  EXPECT_EQ(result.count, 10);
  // Games has children and no kind, which makes it a directory. Tenth joins it by a Parent link
  // instead of nesting. The é of Café is the single byte 0x82.
  const struct {
    int slot;
    const char* name;
    int parent;
    bool directory;
    int listNumber;
  } expected[] = {{1, "New uploads", 0, false, 1}, {2, "Games", 0, true, 0},
                  {3, "Arcade", 2, false, 10},     {4, "Ports", 2, true, 0},
                  {5, "Amiga", 4, false, 11},      {6, "Caf\x82", 0, true, 0},
                  {9, "Ninth", 0, false, 9},       {10, "Tenth", 2, false, 10}};
  for (const auto& e : expected) {
    const Entry& entry = result.table[e.slot];
    EXPECT_EQ(entry.Name.View(), e.name) << e.slot;
    EXPECT_EQ(entry.Parent, e.parent) << e.slot;
    EXPECT_EQ(entry.IsDirectory, e.directory ? 1 : 0) << e.slot;
    EXPECT_EQ(entry.ListNumber, e.listNumber) << e.slot;
    EXPECT_EQ(entry.InUse, 1) << e.slot;
  }
  EXPECT_EQ(result.table[7].InUse, 0);
  EXPECT_EQ(result.table[8].InUse, 0);
}

std::string ManyEntries(int count) {
  std::string text = R"({"entries": [)";
  for (int k = 0; k < count; ++k) text += std::string(k ? "," : "") + R"({"kind": "directory"})";
  return text + "]}";
}

// Entries nested one inside the other. Each "]}" in the loop closes one entry's children and the
// entry; the last one closes the entries list and the top object.
std::string Chain(int depth) {
  std::string text = R"({"entries": [)";
  for (int k = 0; k < depth; ++k) text += R"({"name": "d", "children": [)";
  for (int k = 0; k < depth; ++k) text += "]}";
  return text + "]}";
}

struct Refusal {
  const char* what;
  std::string input;
  std::string message;  // a part of the first error
};

TEST(Import, RefusesWithClearMessages) {
  // Each input is well-formed JSON, so the refusal comes from ImportJson and not from the parser.
  // Two numbers lie next to 2^64: 18446744073709551615 would be -1 as a signed 64-bit number, and
  // 18446744073709551617 cut to 64 bits would be 1, both within range if they were let wrap.
  const Refusal cases[] = {
      {"name of 26 bytes", R"({"entries": [{"name": "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}]})",
       "entries[0]: the name is 26 bytes in code page 437, more than 25"},
      {"a character code page 437 lacks", R"({"entries": [{"name": "5 €"}]})",
       "the name has U+20AC, a character with no code page 437 byte"},
      {"more than 1000 entries", ManyEntries(1001), "more than 1000 entries"},
      {"numbered past slot 1000", R"({"entries": [{"slot": 1000}, {"name": "next"}]})",
       "it would be slot 1001"},
      {"slot out of range", R"({"entries": [{"slot": 0}]})", "from 1 to 1000"},
      {"slot given twice", R"({"entries": [{"slot": 2}, {"slot": 2}]})", "slot 2 is given twice"},
      {"parent outside the table", R"({"entries": [{"parent": 1001}]})",
       "the Parent 1001 is outside 0 to 1000"},
      {"parent not in use",
       R"({"entries": [{"parent": 2}, {"inUse": false, "kind": "directory"}]})",
       "the Parent 2 is a free slot"},
      {"parent not given at all", R"({"entries": [{"parent": 5}]})", "the Parent 5 is a free slot"},
      {"parent itself", R"({"entries": [{"kind": "directory", "parent": 1}]})",
       "the Parent is the entry itself"},
      {"a loop",
       R"({"entries": [{"kind": "directory", "parent": 2}, {"kind": "directory", "parent": 1}]})",
       "on a loop of Parent links"},
      {"a child whose parent says otherwise", R"({"entries": [{"children": [{"parent": 0}]}]})",
       "contradicts its place among the children of slot 1"},
      {"an unknown field", R"({"entries": [{"name": "a", "listnumber": 3}]})",
       "unknown field \"listnumber\""},
      {"a number out of range", R"({"entries": [{"listNumber": 40000}]})",
       "\"listNumber\" must be a whole number from -32768 to 32767"},
      {"a number that wraps as signed", R"({"entries": [{"listNumber": 18446744073709551615}]})",
       "\"listNumber\" must be a whole number from -32768 to 32767"},
      {"a slot that wraps as signed", R"({"entries": [{"slot": 18446744073709551617}]})",
       "\"slot\" must be a whole number from 1 to 1000"},
      {"a wrong type", R"({"entries": [{"name": 5}]})", "\"name\" must be a text"},
      {"a bad kind", R"({"entries": [{"kind": "folder"}]})", "\"kind\" must be"},
      {"no entries list", R"([1, 2])", "expected an object with a list \"entries\""},
      {"an entry that is no object", R"({"entries": [3]})", "an entry must be an object"},
      {"very deep nesting", Chain(1200), "more than 1000 entries"},
  };
  for (const Refusal& c : cases) {
    const ImportResult result = ImportJson(json::parse(c.input), "in.json");
    ASSERT_FALSE(result.errors.empty()) << c.what;
    EXPECT_NE(result.errors[0].find(c.message), std::string::npos)
        << c.what << ": " << result.errors[0];
    // rfind from position 0 can match only at the start, so the message must begin with the name
    // given to ImportJson.
    EXPECT_EQ(result.errors[0].rfind("in.json: ", 0), 0u) << c.what;
  }
}

TEST(Import, WritesADirectoryOfMoreThanTwentyWithANotice) {
  std::string twentyOne = R"({"entries": [{"name": "full", "children": [)";
  for (int k = 0; k < 21; ++k)
    twentyOne += std::string(k ? "," : "") + R"({"name": "x)" + std::to_string(k) + R"("})";
  twentyOne += "]}]}";
  // 21 children are a notice and no error, so nothing is left out: the directory and its children
  // make a count of 22.
  const ImportResult result = ImportJson(json::parse(twentyOne), "in.json");
  EXPECT_EQ(result.errors, std::vector<std::string>{});
  ASSERT_EQ(result.notices.size(), 1u);
  EXPECT_NE(result.notices[0].find("(slot 1): 21 entries under it"), std::string::npos)
      << result.notices[0];
  EXPECT_EQ(result.count, 22);
}

// The editor makes these: Enter on a list, then M. Export and import keep them.
TEST(Import, KeepsAListWithChildrenWithANotice) {
  // One shape spelled two ways: by a Parent link, and by nesting, where "kind" has to say list
  // because children alone make a directory.
  for (const char* input : {R"({"entries": [{"name": "l"}, {"parent": 1}]})",
                            R"({"entries": [{"kind": "list", "children": [{}]}]})"}) {
    const ImportResult result = ImportJson(json::parse(input), "in.json");
    EXPECT_EQ(result.errors, std::vector<std::string>{}) << input;
    ASSERT_EQ(result.notices.size(), 1u) << input;
    EXPECT_NE(result.notices[0].find("(slot 1): the list has 1 entry under it"), std::string::npos);
    EXPECT_EQ(result.table[2].Parent, 1);
    // Comparing encoded bytes after a second round would show a list that had turned into a
    // directory, or a lost Parent.
    const ImportResult again =
        ImportJson(json::parse(ExportJson(result.table, result.count)), "again.json");
    EXPECT_EQ(EncodeStructure(again.table, again.count),
              EncodeStructure(result.table, result.count));
  }
}

// One judge: whatever import accepts, check passes, and the notices are the same.
TEST(Import, WhatItWritesPassesCheck) {
  std::string crowded = R"({"entries": [)";
  for (int k = 0; k < 22; ++k) crowded += std::string(k ? "," : "") + R"({"name": "a"})";
  crowded += "]}";
  // The free slots here hold Parents, 77 and -4, that would be refused in an entry in use. Other
  // inputs give slots out of order, control glyphs and a NUL.
  const std::string inputs[] = {
      crowded,
      R"({"entries": [{"name": "l", "kind": "list", "children": [{"name": "under a list"}]}]})",
      R"({"entries": [{"name": "\u263a\u2190 control glyphs"}, {"name": "a\u0000b"}]})",
      R"({"entries": [{"slot": 3, "name": "x"}, {"slot": 1, "inUse": false, "parent": 77}]})",
      R"({"entries": [{"slot": 2, "inUse": false, "kind": "directory", "parent": -4},
                      {"slot": 5, "parent": 0, "name": "Games", "children": [{"name": "GAMES"}]}]})",
  };
  for (const std::string& input : inputs) {
    const ImportResult result = ImportJson(json::parse(input), "in.json");
    ASSERT_EQ(result.errors, std::vector<std::string>{}) << input;
    const std::vector<uint8_t> bytes = EncodeStructure(result.table, result.count);
    const CheckReport report = CheckStructure("out.dat", bytes, bytes.size());
    EXPECT_EQ(report.problems, 0) << input << "\n" << CheckText(report);
    EXPECT_EQ(static_cast<size_t>(report.notices), result.notices.size()) << input;
  }
}

TEST(Import, AcceptsTwentyFiveCodePageBytesThatAreLongerInUtf8) {
  // The inner braces make a list holding one object. Each é takes two bytes in UTF-8, 50 in all,
  // but one in code page 437, so the limit of 25 must be applied after the conversion.
  const json input = {{"entries", {{{"name", "ééééééééééééééééééééééééé"}}}}};
  const ImportResult result = ImportJson(input, "in.json");
  ASSERT_EQ(result.errors, std::vector<std::string>{});
  EXPECT_EQ(result.table[1].Name.View(), std::string(25, '\x82'));
}

TEST(Tree, OutlinesInTheEditorsNameOrder) {
  EntryTable table{};
  const std::vector<uint8_t> file = File({
      Directory("utilities", 0),
      List("Archivers", 1, 20),
      Directory("Games", 0),
      List("arcade", 3, 10),
      List("\x01 smile", 0, 7),
      List("lost", 7, 5),
      FreeSlot(),
      Directory("Alone", 8),
      List("also lost", 8, 6),
  });
  DecodeStructure(file, table);
  // Byte 0x01 sorts before the letters, so slot 5 leads. Slot 6 hangs under the free slot 7, slot
  // 8 is its own Parent and slot 9 hangs under 8, so none of them can be reached. Alone counts 2
  // entries because slots 8 and 9 both name 8 as Parent.
  EXPECT_EQ(TreeText(table, 9),
            "MainDirectory  [3 entries]\n"
            "  ☺ smile  [slot 5, list 7]\n"
            "  Games  [slot 3, directory, 1 entry]\n"
            "    arcade  [slot 4, list 10]\n"
            "  utilities  [slot 1, directory, 1 entry]\n"
            "    Archivers  [slot 2, list 20]\n"
            "Not reachable from the MainDirectory:\n"
            "  lost  [slot 6, list 5, Parent 7]\n"
            "  Alone  [slot 8, directory, 2 entries, Parent 8]\n"
            "  also lost  [slot 9, list 6, Parent 8]\n");
}

TEST(Tree, OrdersTiesAsTheEditorLists) {
  EntryTable table{};
  // Names that differ in case alone or repeat outright, so the order among ties decides the
  // result. Parent stays 0 from the zeroed table, which puts all 25 entries in the MainDirectory.
  const char* names[] = {"b", "A", "a", "B", "c", "a", "C", "b", "A"};
  for (int slot = 1; slot <= 25; ++slot) {
    table[slot].Name.Assign(names[slot % 9]);
    table[slot].InUse = 1;
  }
  ChildList list;
  // The expected order comes from ListChildren itself, so no rule for ties is restated here. Its
  // Indexes start at 1, the span at 0.
  ListChildren(MainDirectory, table, list);
  const TreeShape shape = ShapeOf(table, 25);
  const std::span<const EntryIndex> all = ChildrenInNameOrder(MainDirectory, shape);
  ASSERT_EQ(all.size(), 25u);
  for (int p = 1; p <= 20; ++p) EXPECT_EQ(all[p - 1], list.Indexes[p]) << p;
}

TEST(JsonText, EveryFaultIsOneLineSayingWhereWithTheParsersTextNowhere) {
  const std::string digits400(400, '7');
  // Lines and columns count from 1: {"entries": []} is 15 characters, so in the second case the
  // blank is column 16 and the x column 17. Texts with a NUL pass their length, 26 and 16, or they
  // would be cut there.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"{\"entries\": []}\n{}", "line 2, column 1: more text after the end of the document"},
      {"{\"entries\": []} x", "line 1, column 17: more text after the end of the document"},
      {std::string("{\"entries\": []}\0GARBAGE{{{", 26),
       "line 1, column 16: a NUL byte, which JSON text never holds"},
      {std::string("{\"entries\": [\0]}", 16),
       "line 1, column 14: a NUL byte, which JSON text never holds"},
      {"{\"entries\": [{\"listNumber\": 1e400}]}",
       "line 1, column 29: the number 1e400 is too large to hold"},
      {"{\"entries\": [\n  {\"slot\": " + digits400 + "}]}",
       "line 2, column 12: the number 777777777777777777777777... is too large to hold"},
      {"{\"entries\": [], \"entries\": [{\"name\": \"x\"}]}",
       "the key \"entries\" is given twice in the top object"},
      {"{\"entries\": [{}, {\"children\": [{\"name\": \"a\", \"name\": \"b\"}]}]}",
       "the key \"name\" is given twice in entries[1].children[0]"},
      {"{\"entries\": [\n  {\"name\": 'x'}]}", "line 2, column 12: unexpected \"'\""},
      {"{\"entries\": [", "the text ends before the document is complete"},
      {"", "the text ends before the document is complete"},
      // Refused as it is read, before a frame per level costs memory.
      {std::string(400000, '[') + std::string(400000, ']'),
       "the document nests deeper than 2004 levels, more than any structure of 1000 entries "
       "needs"},
  };
  for (const auto& c : cases) {
    json document;
    std::string error;
    EXPECT_FALSE(ParseJsonText(c.text, document, error)) << c.text.substr(0, 80);
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(error.find("json.exception"), std::string::npos);
  }
  json document;
  std::string error;
  // The same key in two different objects is no duplicate, and blanks after the document are not
  // more text.
  ASSERT_TRUE(
      ParseJsonText("{\"entries\": [{\"name\": \"a\"}, {\"name\": \"a\"}]}\n\t ", document, error))
      << error;
  EXPECT_EQ(document["entries"].size(), 2u);
  // The deepest a real structure goes is let through: 1000 entries in one branch.
  std::string deepest = "{\"entries\": [";
  // Each entry adds two levels, its object and its children list. With the top object and the
  // entries list that makes 2 + 2 * 1000 = 2002, within the limit of 2004.
  for (int k = 0; k < 1000; ++k) deepest += "{\"children\": [";
  for (int k = 0; k < 1000; ++k) deepest += "]}";
  EXPECT_TRUE(ParseJsonText(deepest + "]}", document, error)) << error;
}

// JSON has one kind of number: a whole number written with a fraction or an exponent
// is the same number.
TEST(Import, WholeNumbersMayBeWrittenAsDecimals) {
  // 2.0 counts as slot 2, so the entry after it becomes slot 3.
  const ImportResult result = ImportJson(
      json::parse(R"({"entries": [{"slot": 2.0, "listNumber": 1e3}, {"listNumber": -5.0}]})"),
      "in.json");
  ASSERT_EQ(result.errors, std::vector<std::string>{});
  EXPECT_EQ(result.table[2].ListNumber, 1000);
  EXPECT_EQ(result.table[3].ListNumber, -5);
  // 1e300 is whole but far out of range. Casting such a value to an integer type is undefined in
  // C++, so its range has to be settled before any cast.
  for (const char* text :
       {R"({"entries": [{"listNumber": 1.5}]})", R"({"entries": [{"slot": 1e300}]})"}) {
    EXPECT_FALSE(ImportJson(json::parse(text), "in.json").errors.empty()) << text;
  }
}

}  // namespace
}  // namespace areaedit::areactl
