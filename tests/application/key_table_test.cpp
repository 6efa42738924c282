// The loop's key table and the lists made from it or held to it: the F1 panel, the
// README's table and the manual page's KEYS list (--help's: command_line_test.cpp).
#include "application/key_table.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace areaedit {
namespace {

std::string ReadText(const char* path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every key once, every one named and described; a key that acts is in the F1 panel.
TEST(KeyTable, EveryKeyOnceWithItsWords) {
  std::vector<Key> seen;
  for (const KeyBinding& binding : LoopKeys()) {
    EXPECT_EQ(std::count(seen.begin(), seen.end(), binding.key), 0) << binding.name;
    seen.push_back(binding.key);
    EXPECT_FALSE(binding.name.empty());
    EXPECT_FALSE(binding.help.empty()) << binding.name;
    EXPECT_EQ(binding.panel.empty(), binding.action == nullptr) << binding.name;
    EXPECT_EQ(FindBinding(binding.key), &binding) << binding.name;
  }
  EXPECT_EQ(FindBinding(Key::Char('m')), FindBinding(Key::Char('M'))) << "letters in either case";
  EXPECT_NE(FindBinding(Key::Extended(scan::Right)), FindBinding(Key::Char('M')))
      << "scan code 0x4D is no M";
  EXPECT_EQ(FindBinding(Key::Extended(scan::Insert)), nullptr);
}

TEST(KeyTable, HelpPanelFitsTheMenuPanelAndNamesEveryKeyThatActs) {
  for (const bool readOnly : {false, true}) {
    const std::vector<std::string> lines = HelpPanelLines(readOnly);
    EXPECT_LE(lines.size(), 8u);
    std::string all;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 27u) << line;
      all += " " + line + " ";
    }
    for (const KeyBinding& binding : LoopKeys()) {
      if (binding.action == nullptr) continue;
      EXPECT_NE(all.find(" " + std::string(binding.name) + " "), std::string::npos)
          << binding.name << " in" << all;
    }
    EXPECT_EQ(all.find("save"), readOnly ? std::string::npos : all.find("save, leave"));
  }
}

// The README's key table is the one the table makes, line for line.
TEST(KeyTable, ReadmeTableIsTheTables) {
  const std::string readme = ReadText(AREAEDIT_README);
  ASSERT_FALSE(readme.empty());
  EXPECT_NE(readme.find(KeyListMarkdown()), std::string::npos)
      << "the README's key table should read:\n"
      << KeyListMarkdown();
}

// The manual page's KEYS list names the same keys in the same order, in entries of its
// own making (".It Sy Up , Sy Down").
TEST(KeyTable, ManualPageListsTheTablesKeysInItsOrder) {
  const std::string page = ReadText(AREAEDIT_MANUAL);
  const size_t start = page.find(".Sh KEYS");
  ASSERT_NE(start, std::string::npos);
  const size_t end = page.find(".Sh ", start + 1);
  std::istringstream keys(page.substr(start, end - start));
  std::vector<std::string> named;
  for (std::string line; std::getline(keys, line);) {
    if (!line.starts_with(".It ")) continue;
    std::istringstream words(line.substr(4));
    for (std::string word; words >> word;) {
      if (word == "Sy" || word == ",") continue;
      std::string plain;
      for (char c : word) {
        if (c != '\\') plain += c;
      }
      named.push_back(plain);
    }
  }
  std::vector<std::string> expected;
  for (const KeyBinding& binding : LoopKeys()) expected.emplace_back(binding.name);
  EXPECT_EQ(named, expected);
}

}  // namespace
}  // namespace areaedit
