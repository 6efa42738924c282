/*
 * Pins both directions between 16-bit numbers and their text. Formatting is checked at zero and at
 * both ends of the range, and parsing by a table of accepted and refused spellings.
 */
#include "base/number_text.hpp"

#include <gtest/gtest.h>

namespace areaedit {
namespace {

TEST(NumberText, FormatsWithoutPaddingOrLeadingZeros) {
  EXPECT_EQ(NumberText(0).View(), "0");
  EXPECT_EQ(NumberText(-1).View(), "-1");
  EXPECT_EQ(NumberText(1000).View(), "1000");
  EXPECT_EQ(NumberText(-32768).View(), "-32768");
  EXPECT_EQ(NumberText(32767).View(), "32767");
}

struct ParseCase {
  const char* text;
  bool isNumber;
  int16_t value;
};

TEST(ParseNumber, FollowsTheRulesOfTyping) {
  // A value wider than 16 bits keeps its low 16 bits: 40000 - 65536 = -25536, and 123456 leaves
  // 57920, read as -7616. The decimal limit is 2147483647 before the sign is applied, so
  // -2147483648 is refused. Hexadecimal goes up to $FFFFFFFF.
  const ParseCase cases[] = {
      {"42", true, 42},
      {"-999", true, -999},
      {"  12", true, 12},
      {" 7", true, 7},
      {"+7", true, 7},
      {"-7", true, -7},
      {"$1F", true, 31},
      {"$1f", true, 31},
      {"$FFF", true, 4095},
      {"-$10", true, -16},
      {"40000", true, -25536},
      {"123456", true, -7616},
      {"2147483647", true, -1},
      {"$FFFFFFFF", true, -1},
      {"$000000001", true, 1},
      {"0", true, 0},
      {"2147483648", false, 0},
      {"9999999999", false, 0},
      {"-2147483648", false, 0},
      {"$100000000", false, 0},
      {"12 ", false, 0},
      {"1 2", false, 0},
      {"12a", false, 0},
      {"1a", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"-$", false, 0},
      {"$G", false, 0},
      {"+-1", false, 0},
      {"\t1", false, 0},
  };
  for (const ParseCase& c : cases) {
    const ParsedNumber parsed = ParseNumber(c.text);
    EXPECT_EQ(parsed.IsNumber, c.isNumber) << "'" << c.text << "'";
    // A refused text must also give Value 0, so no partly read number gets out.
    EXPECT_EQ(parsed.Value, c.value) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace areaedit
