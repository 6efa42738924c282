/*
 * Builds small area files in memory and checks what CheckStructure reports for each of them. The
 * table test reduces a report to sorted short strings through Found, so it pins the kind, slot and
 * severity of the findings but not their wording or order. The other two tests take the report
 * itself and pin what the table leaves out: the totals, the message texts, the order of findings
 * and the JSON form. CheckText and CheckJson are both fed from one report, so they must agree on
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "areactl.hpp"
#include "fixtures.hpp"

namespace areaedit::areactl {
namespace {

using namespace testing;  // NOLINT: the record builders read best unqualified

// A finding as "kind@slot", with a trailing "!" for notices; sorted, so that a case
// lists exactly what it expects in any order.
std::vector<std::string> Found(const std::vector<uint8_t>& file) {
  const CheckReport report = CheckStructure("f", file, file.size());
  std::vector<std::string> found;
  for (const Finding& finding : report.findings) {
    // The slot is -1 for a finding about the whole file and 0 for the MainDirectory, so
    // "extra-bytes@-1" and "too-many-children@0!" are both regular results.
    found.push_back(finding.kind + "@" + std::to_string(finding.slot) +
                    (finding.severity == Severity::Notice ? "!" : ""));
  }
  // Duplicates survive the sort, so a record with two bad flag bytes must yield "flag-byte@1"
  // twice.
  std::sort(found.begin(), found.end());
  return found;
}

// The names l0, l1 and so on differ, which keeps duplicate-name notices out of the cases that
// count children.
Records Lists(int count, int16_t parent) {
  Records records;
  for (int k = 0; k < count; ++k) records.push_back(List("l" + std::to_string(k), parent));
  return records;
}

struct CheckCase {
  const char* what;
  std::vector<uint8_t> file;
  std::vector<std::string> expected;  // sorted
};

TEST(Check, EachFindingFromItsSmallestFile) {
  Records directoryWith21 = Lists(21, 1);
  // Inserting at the front makes the directory slot 1, the parent the 21 lists already name; they
  // move to slots 2 to 22.
  directoryWith21.insert(directoryWith21.begin(), Directory("full", 0));
  std::vector<uint8_t> extra = File({List("a", 0)});
  extra.insert(extra.end(), {1, 2, 3});
  // Slots count from 1 in the order of the records. A count passed to File apart from the records
  // lets the two disagree. In the loop cases slots 1 and 2 name each other as parent and both get
  // parent-loop, while slot 3 hanging below them gets unreachable instead. A parent of 2 in a file
  // of one record is within 0 to 1000, so it is parent-free, not parent-outside.
  const CheckCase cases[] = {
      {"a clean tree", File({Directory("d", 0), List("l", 1), FreeSlot(), List("m", 0)}), {}},
      {"empty structure", File({}), {}},
      {"bytes after the last record", extra, {"extra-bytes@-1"}},
      {"ends inside record 2", File(2, {List("a", 0), {'Y', 'N'}}), {"short-file@-1"}},
      {"shorter than the count bytes", {7}, {"short-file@-1"}},
      {"count above 1000", File(1001, {}), {"count-too-large@-1", "short-file@-1"}},
      {"negative count", File(-1, {}), {"count-negative@-1"}},
      {"negative count and bytes after it",
       File(-1, {List("a", 0)}),
       {"count-negative@-1", "extra-bytes@-1", "count-damaged@-1"}},
      {"lower-case y and a NUL flag",
       File({Record('y', 0, "a", 0)}),
       {"flag-byte@1", "flag-byte@1"}},
      {"flag bytes of a free slot count too",
       File({Record('N', '?', "", 0), List("a", 0)}),
       {"flag-byte@1"}},
      {"parent above 1000", File({List("a", 1001)}), {"parent-outside@1"}},
      {"negative parent", File({List("a", -3)}), {"parent-outside@1"}},
      {"parent a free slot", File({FreeSlot(), List("a", 1)}), {"parent-free@2"}},
      {"parent beyond the count", File({List("a", 2)}), {"parent-free@1"}},
      {"parent itself", File({Directory("a", 1)}), {"parent-self@1"}},
      {"a loop of two",
       File({Directory("a", 2), Directory("b", 1)}),
       {"parent-loop@1", "parent-loop@2"}},
      {"below a loop",
       File({Directory("a", 2), Directory("b", 1), List("c", 2)}),
       {"parent-loop@1", "parent-loop@2", "unreachable@3"}},
      {"below a free slot",
       File({FreeSlot(), Directory("a", 1), List("b", 2)}),
       {"parent-free@2", "unreachable@3"}},
      {"21 in the MainDirectory", File(Lists(21, 0)), {"too-many-children@0!"}},
      {"21 in a directory", File(directoryWith21), {"too-many-children@1!"}},
      {"a list with children", File({List("a", 0), List("b", 1)}), {"list-with-children@1!"}},
      {"control bytes in a name", File({List("a\x1b[31m", 0)}), {"name-control@1!"}},
      {"DEL in a name", File({List("a\x7f", 0)}), {"name-control@1!"}},
      {"a NUL inside a name", File({List(std::string_view("a\0b", 3), 0)}), {"name-nul@1!"}},
      {"same name, other case, one directory",
       File({List("Games", 0), List("GAMES", 0)}),
       {"duplicate-name@2!"}},
      {"same name in two directories", File({Directory("d", 0), List("x", 0), List("x", 1)}), {}},
      {"leftovers of a free slot are not checked",
       File({Record('N', 'Y', "\x01old", 999), List("a", 0)}),
       {}},
  };
  for (const CheckCase& c : cases) {
    // The table is const, so a copy is sorted; a case may list its findings in any order, as the
    // one with a negative count and bytes after it does.
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Found(c.file), expected) << c.what;
  }
}

TEST(Check, CountsProblemsAndNoticesApart) {
  // Slot 3's parent and slot 4's lower-case flag are the two problems; slot 2 repeating slot 1's
  // name in another case is the one notice.
  const std::vector<uint8_t> file =
      File({List("x", 0), List("X", 0), List("y", 1001), Record('N', 'y', "", 0)});
  const CheckReport report = CheckStructure("area.dat", file, file.size());
  EXPECT_EQ(report.problems, 2);
  EXPECT_EQ(report.notices, 1);
  EXPECT_EQ(report.recordsRead, 4);
  // The order is part of the expectation: slot 4 comes before slot 3 and the notice last, so
  // findings are not sorted by slot.
  EXPECT_EQ(CheckText(report),
            "area.dat: slot 4: the directory byte is 0x79, neither \"Y\" nor \"N\"; the editor "
            "reads it as \"N\" and writes \"N\"\n"
            "area.dat: slot 3: the Parent 1001 is outside 0 to 1000\n"
            "area.dat: slot 2: notice: the name \"X\" is also used by slot 1 in the same "
            "directory\n"
            "area.dat: 4 records read, 2 problems, 1 notice\n");
  const nlohmann::ordered_json json = CheckJson(report);
  EXPECT_EQ(json["problems"], 2);
  EXPECT_EQ(json["count"], 4);
  // Must stop the test on failure, since the lines below index into the findings.
  ASSERT_EQ(json["findings"].size(), 3u);
  EXPECT_EQ(json["findings"][1]["kind"], "parent-outside");
  EXPECT_EQ(json["findings"][1]["slot"], 3);
  EXPECT_EQ(json["findings"][2]["severity"], "notice");
}

TEST(Check, ReportsTheLengthAgainstTheCount) {
  // Six whole records under a count of 7: with 2 count bytes and 31 bytes a record the file has 2
  // + 6 * 31 = 188 bytes, where 2 + 7 * 31 = 219 are needed.
  const std::vector<uint8_t> file = File(7, Lists(6, 0));
  const CheckReport report = CheckStructure("f", file, file.size());
  ASSERT_EQ(report.findings.size(), 1u);
  EXPECT_EQ(report.findings[0].message,
            "the file ends inside record 7 (the file is 188 bytes, a count of 7 needs 219); the "
            "editor stops with run-time error 100");
  EXPECT_EQ(report.recordsRead, 6);

  // Above 1000 the editor refuses the file before reading a record: no run-time error.
  const std::vector<uint8_t> many = File(1001, Lists(2, 0));
  const CheckReport refused = CheckStructure("f", many, many.size());
  ASSERT_EQ(refused.findings.size(), 2u);
  EXPECT_EQ(refused.findings[0].message,
            "the record count 1001 is above 1000; the editor refuses the file with a message "
            "and exit code 1");
  // Both records are whole (2 + 2 * 31 = 64), so record 3 is named although none of its bytes are
  // there. Unlike the message for a count of 7, this one ends without the run-time error.
  EXPECT_EQ(refused.findings[1].message,
            "the file ends inside record 3 (the file is 64 bytes, a count of 1001 needs 31033)");
}

}  // namespace
}  // namespace areaedit::areactl
