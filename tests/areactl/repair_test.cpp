// fix, diff, find, export --tree and the reading of damaged files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "file_io.hpp"
#include "fixtures.hpp"
#include "run_support.hpp"
#include "storage/save_trailer.hpp"
#include "storage/storage_support.hpp"

namespace areaedit::testing {
namespace {

// Every entry in use in what can be read of bytes: slot, name, kind and list number.
std::vector<std::string> InUse(const Bytes& bytes) {
  EntryTable table{};
  std::string warning;
  // Damaged bytes can be listed here too, which lets a test compare a file before and after its
  // repair. The lines hold the slot but not the Parent, so an entry that fix moves keeps its line,
  // while one that changes slot does not.
  const int count = areactl::ReadWhatIsThere(bytes, bytes.size(), table, warning);
  std::vector<std::string> found;
  for (int slot = 1; slot <= count; ++slot) {
    const Entry& e = table[slot];
    if (e.InUse == 0) continue;
    found.push_back(std::to_string(slot) + " " + std::string(e.Name.View()) +
                    (e.IsDirectory != 0 ? " dir " : " list ") + std::to_string(e.ListNumber));
  }
  return found;
}

// The tests use bare relative names and expect no f.bak at the start, so they depend on the folder
// the base class sets up.
class AreactlRepairs : public InTemporaryFolder {};

TEST_F(AreactlRepairs, FixMakesEveryDamagedFilePassCheckAndKeepsEveryEntryInUse) {
  Bytes extra = File({List("a", 0)});
  extra.insert(extra.end(), {9, 9, 9});
  // The count says 4, but three records are whole and the fourth has 3 bytes.
  Bytes cut = File(4, {Directory("d", 0), List("a", 1), FreeSlot()});
  cut.insert(cut.end(), {'Y', 'N', 'x'});  // record 4 begun, not finished
  // In the loop of three, a hangs under c, c under b and b under a. Moving a alone to the
  // MainDirectory ends the loop, and b, c and "under" stay below it, so one change is enough. Two
  // separate loops take one change each, at the lower slot. "kept" stays where it is, since its
  // Parent 4 is in use.
  const struct {
    const char* what;
    Bytes file;
    std::vector<std::string> changes;  // what fix says, after "f.dat: "
  } cases[] = {
      {"one byte",
       {7},
       {"the file is 1 byte long, too short for the record count: written as an empty "
        "structure"}},
      {"ends inside record 4",
       cut,
       {"the file ends inside record 4 of 4: the 3 records before it are kept"}},
      {"count above 1000",
       File(1200, {List("a", 0), Directory("d", 0)}),
       {"the record count 1200 is above 1000: the 2 records there are kept; slots above 1000 "
        "cannot be"}},
      {"negative count",
       File(-2, {}),
       {"the record count -2 is negative: written as 0, as the editor loads it"}},
      {"bytes after the last record",
       extra,
       {"3 bytes after the last record dropped, as the editor's next save drops them"}},
      {"odd flag bytes",
       File({Record('Y', 'y', "a", 0), Record('?', 'N', "", 0)}),
       {"slot 1: the directory byte 0x79 written as \"N\", as the editor reads it",
        "slot 2: the in-use byte 0x3F written as \"N\", as the editor reads it"}},
      {"parents outside, free and itself",
       File(
           {List("out", 1001), FreeSlot(), List("free", 2), Directory("self", 4), List("kept", 4)}),
       {"slot 1 \"out\": the Parent 1001 is outside 0 to 1000: moved to the MainDirectory",
        "slot 3 \"free\": the Parent 2 is a free slot: moved to the MainDirectory",
        "slot 4 \"self\": the Parent is the entry itself: moved to the MainDirectory"}},
      {"a loop of three with a branch below it",
       File({Directory("a", 3), Directory("b", 1), Directory("c", 2), List("under", 2)}),
       {"slot 1 \"a\": the entry is on a loop of Parent links (Parent 3): moved to the "
        "MainDirectory, which ends the loop"}},
      {"two loops",
       File({Directory("a", 2), Directory("b", 1), Directory("c", 4), Directory("d", 3)}),
       {"slot 1 \"a\": the entry is on a loop of Parent links (Parent 2): moved to the "
        "MainDirectory, which ends the loop",
        "slot 3 \"c\": the entry is on a loop of Parent links (Parent 4): moved to the "
        "MainDirectory, which ends the loop"}},
  };
  for (const auto& c : cases) {
    WriteFile("f.dat", c.file);
    // The dry run comes first because the real one changes the file and makes the backup; until
    // then the bytes must be the same and f.bak absent.
    const AreactlResult dry = RunTool({"fix", "--dry-run", "f.dat"});
    EXPECT_EQ(dry.code, 0) << c.what << dry.err;
    EXPECT_EQ(ReadFile("f.dat"), c.file) << c.what;
    EXPECT_FALSE(Exists("f.bak")) << c.what;
    const AreactlResult fixed = RunTool({"fix", "f.dat"});
    EXPECT_EQ(fixed.code, 0) << c.what << fixed.err;
    // The whole output is compared, so an extra or missing message fails as well as a wrong one.
    std::string said;
    for (const std::string& change : c.changes) said += "f.dat: " + change + "\n";
    EXPECT_EQ(fixed.out, said + "f.dat: " + std::to_string(c.changes.size()) +
                             (c.changes.size() == 1 ? " change" : " changes") +
                             " written; the old file is kept as f.bak\n")
        << c.what;
    EXPECT_EQ(ReadFile("f.bak"), c.file) << c.what;
    const AreactlResult checked = RunTool({"check", "f.dat"});
    EXPECT_EQ(checked.code, 0) << c.what << "\n" << checked.out;
    // The in-use byte "?" makes a free slot as the editor reads it; nothing else goes.
    EXPECT_EQ(InUse(ReadFile("f.dat")), InUse(c.file)) << c.what;
    // A second run finds nothing, so one run of fix is enough to reach the final state.
    EXPECT_EQ(RunTool({"fix", "f.dat"}).out, "f.dat: nothing to repair\n") << c.what;
    // The next case expects to find no f.bak after its dry run.
    std::filesystem::remove("f.bak");
  }
}

// A file that shows no sign of being a structure file (a text, an image: a count outside
// 0 to 1000 and records whose flag bytes are mostly not "Y" or "N") is not rewritten as
// records, dry run or not, unless forced; a damaged structure file with such a count is.
TEST_F(AreactlRepairs, FixLeavesAFileThatIsNoStructureFileUnlessForced) {
  const std::string text =
      "# Network services, Internet style\nftp\t\t21/tcp\n"
      "ssh\t\t22/tcp\t\t\t\t# SSH Remote Login Protocol\n";
  Bytes image = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 200 bytes give (200 - 2) / 31 = 6 whole records whose flag bytes can be judged.
  image.resize(200, 0);
  const std::string accented = "\xc3\xa9t\xc3\xa9 \xc3\xa0 la plage, lundi et mardi, tout le jour";
  Bytes damaged = File(4000, {List("a", 0), Directory("d", 0), List("b", 2)});
  damaged.push_back('x');  // a stray byte too: neither the count nor the length holds
  // The first two bytes are read as the count, low byte first. "# " is 0x23 0x20, so 0x2023 =
  // 8227; 0x89 and "P" give 0x5089 = 20617; the é, 0xC3 0xA9, gives 0xA9C3, which is -22077 as a
  // signed 16-bit number. The text has 90 bytes, enough for the count and 2 whole records of 31.
  const struct {
    const char* what;
    Bytes file;
    const char* why;  // "" for a file fix repairs
  } cases[] = {
      {"text", Bytes(text.begin(), text.end()),
       "the record count 8227 is outside 0 to 1000, and 0 of its 2 whole records have"},
      {"image", image, "the record count 20617 is"},
      {"text in UTF-8", Bytes(accented.begin(), accented.end()), "the record count -22077 is"},
      {"damaged structure file", damaged, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("f.dat", c.file);
    // Both kinds of run must refuse alike: exit code 1, no output, the file untouched and no
    // backup.
    for (const bool dryRun : {true, false}) {
      const AreactlResult fixed =
          dryRun ? RunTool({"fix", "--dry-run", "f.dat"}) : RunTool({"fix", "f.dat"});
      if (*c.why == '\0') {
        EXPECT_EQ(fixed.code, 0) << fixed.err;
        continue;
      }
      EXPECT_EQ(fixed.code, 1);
      EXPECT_EQ(fixed.out, "");
      // The message must begin with this text and the case's reason; the hint at --force is looked
      // for separately, since the words between them differ from case to case.
      EXPECT_EQ(fixed.err.rfind(std::string("areactl: f.dat: not repaired: it does not look like a "
                                            "structure file (") +
                                    c.why,
                                0),
                0u)
          << fixed.err;
      EXPECT_NE(fixed.err.find("); fix --force repairs it all the same\n"), std::string::npos);
      EXPECT_EQ(ReadFile("f.dat"), c.file);
      EXPECT_FALSE(Exists("f.bak"));
    }
    // The damaged structure file was already repaired by the second pass of the loop. The others
    // are still as written, and --force now has to repair them and keep the old bytes as f.bak.
    if (*c.why == '\0') {
      EXPECT_EQ(InUse(ReadFile("f.dat")), InUse(c.file));
    } else {
      EXPECT_EQ(RunTool({"fix", "--force", "f.dat"}).code, 0);
      EXPECT_EQ(ReadFile("f.bak"), c.file);
      EXPECT_EQ(RunTool({"check", "f.dat"}).code, 0);
    }
    std::filesystem::remove("f.bak");
  }
}

// A count with a flipped bit, or one that says fewer records than follow, hides whole
// records that the file's length proves: check says so, and fix takes them by the length.
TEST_F(AreactlRepairs, FixTakesTheRecordsTheLengthProvesWhereTheCountIsDamaged) {
  const Records records = {Directory("Games", 0), List("Arcade", 1, 11), List("Up", 0, 7)};
  const Bytes whole = File(3, records);
  // 0x8003 is the true count 3 with its top bit set, -32765 as a signed number; 0 and 1 are
  // possible counts that are too low. The length is 2 + 3 * 31 = 95 bytes each time, and it
  // decides.
  for (const int16_t count : {static_cast<int16_t>(0x8003), int16_t{0}, int16_t{1}}) {
    SCOPED_TRACE(count);
    const Bytes damaged = File(count, records);
    WriteFile("f.dat", damaged);
    const AreactlResult checked = RunTool({"check", "f.dat"});
    EXPECT_NE(checked.out.find("f.dat: the file's length is 2 + 3 whole records, though the "
                               "record count says " +
                               std::to_string(count) + "; 'areactl fix' takes all 3 by the length"),
              std::string::npos)
        << checked.out;
    const AreactlResult fixed = RunTool({"fix", "f.dat"});
    EXPECT_EQ(fixed.code, 0) << fixed.err;
    EXPECT_EQ(fixed.out, "f.dat: the record count " + std::to_string(count) +
                             " is damaged: the file's length is 2 + 3 whole records, all taken "
                             "by the length\n"
                             "f.dat: 1 change written; the old file is kept as f.bak\n");
    // Equal to the file built with the right count, so the repair touched the count and no record.
    EXPECT_EQ(ReadFile("f.dat"), whole);
    EXPECT_EQ(ReadFile("f.bak"), damaged);
    std::filesystem::remove("f.bak");
  }
  // A partial record after the whole ones does not hide them: they are taken, and only
  // the bytes of the partial one go.
  Bytes partial = File(1, records);
  partial.pop_back();
  WriteFile("f.dat", partial);
  EXPECT_NE(RunTool({"check", "f.dat"})
                .out.find("the file's length is 2 + 2 whole records and 30 bytes, though the "
                          "record count says 1; 'areactl fix' takes all 2 by the length"),
            std::string::npos);
  const AreactlResult fixed = RunTool({"fix", "f.dat"});
  EXPECT_EQ(fixed.code, 0) << fixed.err;
  EXPECT_NE(fixed.out.find("f.dat: the 30 bytes after them dropped\n"), std::string::npos)
      << fixed.out;
  EXPECT_EQ(ReadFile("f.dat"), File(2, {records[0], records[1]}));
  std::filesystem::remove("f.bak");
  // Where the count covers every whole record, it holds: the stray bytes go, no more.
  Bytes stray = whole;
  stray.push_back('\n');
  WriteFile("f.dat", stray);
  // The count 3 agrees with the 3 whole records in these 96 bytes, so check must not offer to take
  // records by the length.
  EXPECT_EQ(RunTool({"check", "f.dat"}).out.find("by the length"), std::string::npos);
  EXPECT_EQ(RunTool({"fix", "f.dat"}).code, 0);
  EXPECT_EQ(ReadFile("f.dat"), whole);
}

// A save in place killed before its trailer was whole leaves the old file whole at the
// front and its own marks after it: check names that tail as a notice, fix --dry-run
// counts dropping it as a change and writes nothing, fix gives the old file back.
TEST_F(AreactlRepairs, CheckNamesAnUnfinishedSavesTailAndFixDropsIt) {
  const Bytes old = File({Directory("Games", 0), List("Arcade", 1, 11)});
  struct TailCase {
    const char* what;
    size_t written;  // of the new contents after the head mark
  };
  for (const TailCase& c : {TailCase{"the head mark alone", 0}, TailCase{"half the new", 40}}) {
    SCOPED_TRACE(c.what);
    // Zeros give the file its full length first: the old 64 bytes, room for the head mark, and the
    // part of the new contents that got written.
    Bytes stopped = Join({old, Zeros(static_cast<int>(kSaveMarkBytes + c.written))});
    WriteFile("f.dat", stopped);
    const int fd = open("f.dat", O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The program's own writer makes the mark and is told where the old contents end, so the test
    // need not copy the format of the mark.
    ASSERT_EQ(WriteSaveHead(fd, old.size(), 98), 0);
    close(fd);
    // Read back because the mark has been written since, and the dry run below must leave exactly
    // these bytes.
    stopped = ReadFile("f.dat");
    const std::string tail = std::to_string(kSaveMarkBytes + c.written) + " bytes";
    const AreactlResult checked = RunTool({"check", "f.dat"});
    // A notice leaves the exit code at 0.
    EXPECT_EQ(checked.code, 0);
    EXPECT_EQ(checked.out,
              "f.dat: notice: " + tail +
                  " after the file's own are the tail of a save in place that was stopped "
                  "before it was finished (the file is " +
                  std::to_string(stopped.size()) +
                  " bytes in all); the file before them is whole, and the editor's next save "
                  "drops them, as 'areactl fix' does\n"
                  "f.dat: 2 records read, 0 problems, 1 notice\n");
    const nlohmann::json json = nlohmann::json::parse(RunTool({"check", "--json", "f.dat"}).out);
    EXPECT_EQ(json["findings"][0]["kind"], "unfinished-save");
    const std::string dropped = "f.dat: the " + tail +
                                " of a save in place that was stopped before it was finished "
                                "dropped; the file before them was whole\n";
    EXPECT_EQ(RunTool({"fix", "--dry-run", "f.dat"}).out,
              dropped + "f.dat: 1 change; nothing written (--dry-run)\n");
    EXPECT_EQ(ReadFile("f.dat"), stopped);
    // The dry run counts the tail as a change, while this run reports the drop and then finds
    // nothing to repair, because the 64 bytes left are a whole file.
    EXPECT_EQ(RunTool({"fix", "f.dat"}).out, dropped + "f.dat: nothing to repair\n");
    EXPECT_EQ(ReadFile("f.dat"), old);
    EXPECT_EQ(RunTool({"check", "f.dat"}).out, "f.dat: 2 records read, 0 problems, 0 notices\n");
  }
}

// A killed save's temporaries beside the file are named, as notices; the next save
// removes them.
TEST_F(AreactlRepairs, CheckNamesAKilledSavesTemporaries) {
  WriteFile("vaskfile.dat", File({List("a", 0)}));
  // One temporary is named after the file and one after its backup, each with a leading dot and
  // six characters at the end.
  WriteFile(".vaskfile.dat.a1B2c3", {1});
  WriteFile(".vaskfile.bak.ZZZZZZ", {2});
  const AreactlResult checked = RunTool({"check"});
  EXPECT_EQ(checked.code, 0);
  const std::string tail =
      " is a temporary of a save that was stopped (or of one running now); the next save "
      "removes it where it is the file owner's and no save holds it\n";
  // The notice for .bak comes before the one for .dat, though it was written later, and both stand
  // ahead of the summary.
  EXPECT_EQ(checked.out, "vaskfile.dat: notice: .vaskfile.bak.ZZZZZZ" + tail +
                             "vaskfile.dat: notice: .vaskfile.dat.a1B2c3" + tail +
                             "vaskfile.dat: 1 record read, 0 problems, 2 notices\n");
  // An edit saves the file, and that save removes both temporaries, so the check after it counts 0
  // notices.
  EXPECT_EQ(RunTool({"rename", "a", "b"}).code, 0);
  EXPECT_EQ(RunTool({"check"}).out, "vaskfile.dat: 1 record read, 0 problems, 0 notices\n");
}

TEST_F(AreactlRepairs, TreeAndExportReadWhatADamagedFileHoldsWithAWarning) {
  // The count says 3 and 2 records are there, so the file ends where record 3 would begin. The
  // warning goes to err and the exit code stays 0, which leaves out as a clean tree or as JSON
  // that parses.
  WriteFile("cut.dat", File(3, {Directory("Games", 0), List("Arcade", 1, 11)}));
  const AreactlResult tree = RunTool({"tree", "cut.dat"});
  EXPECT_EQ(tree.code, 0);
  EXPECT_EQ(tree.out,
            "MainDirectory  [1 entry]\n"
            "  Games  [slot 1, directory, 1 entry]\n"
            "    Arcade  [slot 2, list 11]\n");
  EXPECT_EQ(tree.err,
            "areactl: warning: cut.dat: the file ends inside record 3 of 3; 2 records read "
            "('areactl check' tells more)\n");
  const AreactlResult exported = RunTool({"export", "cut.dat"});
  EXPECT_EQ(exported.code, 0);
  EXPECT_EQ(nlohmann::json::parse(exported.out)["entries"].size(), 2u);
  EXPECT_EQ(exported.err, tree.err);
  // A missing file gives exit code 2, unlike a damaged one, which is still read.
  EXPECT_EQ(RunTool({"tree", "missing.dat"}).code, 2);
}

TEST_F(AreactlRepairs, ExportTreeGivesTheNestedFormThatImportTakesBack) {
  std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/vaskfile.dat", "vaskfile.dat");
  // A list with a child, a directory with a list number, a free slot and an empty
  // directory, besides the example's tree.
  ASSERT_EQ(RunTool({"add", "Games/Arcade/Pinball", "--list", "13"}).code, 0);
  ASSERT_EQ(RunTool({"add", "Empty", "--directory"}).code, 0);
  ASSERT_EQ(RunTool({"renumber", "Empty", "9"}).code, 0);
  ASSERT_EQ(RunTool({"rm", "Sysop's picks"}).code, 0);
  const AreactlResult nested = RunTool({"export", "--tree"});
  ASSERT_EQ(nested.code, 0) << nested.err;
  // The empty children list is enough to make Empty a directory on import, so no "kind" is
  // written.
  EXPECT_NE(nested.out.find("  {\"name\":\"Empty\",\"listNumber\":9, \"children\": []},\n"),
            std::string::npos)
      << nested.out;
  // Arcade is a list with a child and needs its "kind", because children without one would come
  // back as a directory.
  EXPECT_NE(nested.out.find("    {\"name\":\"Arcade\",\"kind\":\"list\",\"listNumber\":11, "
                            "\"children\": [\n      {\"name\":\"Pinball\",\"listNumber\":13}\n"
                            "    ]},\n"),
            std::string::npos)
      << nested.out;
  WriteFile("nested.json", Chars(nested.out));
  ASSERT_EQ(RunTool({"import", "nested.json", "copy.dat"}).code, 0);
  // The same tree, its slots numbered in order.
  EXPECT_EQ(RunTool({"export", "--tree", "copy.dat"}).out, nested.out);
  const AreactlResult copyTree = RunTool({"tree", "copy.dat"});
  EXPECT_EQ(copyTree.out.find("not reachable"), std::string::npos);
  EXPECT_EQ(RunTool({"check", "copy.dat"}).code, 0);

  // Slots 2 and 3 name each other as Parent, so no path from the MainDirectory leads to them. The
  // nested form has no place for them, and the warning says how many are left out.
  WriteFile("loop.dat", File({List("kept", 0), Directory("a", 3), Directory("b", 2)}));
  const AreactlResult partial = RunTool({"export", "--tree", "loop.dat"});
  EXPECT_EQ(partial.out, "{\"entries\": [\n  {\"name\":\"kept\",\"listNumber\":1}\n]}\n");
  EXPECT_EQ(partial.err,
            "areactl: warning: loop.dat: 2 entries cannot be reached from the MainDirectory and "
            "are left out ('areactl fix' puts them back)\n");
}

TEST_F(AreactlRepairs, FindMatchesNamesAsTheListingComparesThemAndListsByNumber) {
  // Lost names Parent 44 in a file of 6 records, so it cannot be reached. The 0x1B in slot 3 has
  // to come out as the glyph ←, not as the start of a terminal escape.
  WriteFile("vaskfile.dat",
            File({Directory("Games", 0), List("ARCADE", 1, 11), List("arcade \x1b[2J", 0, 12),
                  List("Board", 1, 11), Directory("Lost", 44), List("\x82t\x82", 0, 3)}));
  // A text that starts with # is taken as a list number, with or without a plus sign; other text
  // is matched against names, A to Z in either case. The result follows the tree and not the
  // slots: arcade sorts before Games in the MainDirectory, so slot 3 comes before slot 2. No match
  // means exit code 1 and no output.
  const struct {
    const char* text;
    const char* out;
    int code;
  } cases[] = {
      {"arc", "arcade \xe2\x86\x90[2J  [slot 3, list 12]\nGames/ARCADE  [slot 2, list 11]\n", 0},
      {"#11", "Games/ARCADE  [slot 2, list 11]\nGames/Board  [slot 4, list 11]\n", 0},
      {"#+12", "arcade \xe2\x86\x90[2J  [slot 3, list 12]\n", 0},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9  [slot 6, list 3]\n", 0},
      {"\xc3\x89T", "", 1},  // letters above 0x7F keep their case
      {"lost", "", 1},       // not reachable
      {"zzz", "", 1},
  };
  for (const auto& c : cases) {
    const AreactlResult run = RunTool({"find", c.text});
    EXPECT_EQ(run.code, c.code) << c.text;
    EXPECT_EQ(run.out, c.out) << c.text;
  }
  const nlohmann::json found = nlohmann::json::parse(RunTool({"find", "--json", "#11"}).out);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]["slot"], 2);
  EXPECT_EQ(found[0]["path"], "Games/ARCADE");
  EXPECT_EQ(found[0]["kind"], "list");
  EXPECT_EQ(found[0]["listNumber"], 11);
  // The euro sign has no byte in code page 437, so no name can hold it, and the code is the same
  // as for a text that matches nothing.
  EXPECT_EQ(RunTool({"find", "\xe2\x82\xac"}).code, 1);
}

TEST_F(AreactlRepairs, DiffOfAFileWithItselfAndWithItsBackupAfterEachEdit) {
  std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/vaskfile.dat", "vaskfile.dat");
  const AreactlResult same = RunTool({"diff", "vaskfile.dat", "vaskfile.dat"});
  EXPECT_EQ(same.code, 0);
  EXPECT_EQ(same.out, "");
  // Equal files print nothing as text, but --json still prints an object, so a program reading it
  // gets an answer.
  EXPECT_EQ(nlohmann::json::parse(RunTool({"diff", "--json", "vaskfile.dat", "vaskfile.dat"}).out),
            nlohmann::json::parse(R"({"equal": true, "changes": []})"));
  // Each edit builds on the one before: Arcade becomes Arcades, gets the number 99 and moves to
  // the MainDirectory, so the last one removes plain "Arcades" with list 99. Keep the order when
  // adding a case. The slot stays 5 throughout, and diff reports a rename or a move by that slot,
  // not as one entry removed and another added.
  const struct {
    std::initializer_list<std::string> edit;
    const char* change;
  } cases[] = {
      {{"rename", "Games/Arcade", "Arcades"}, "renamed slot 5 from \"Arcade\" to \"Arcades\"\n"},
      {{"renumber", "Games/Arcades", "99"}, "renumbered slot 5 \"Arcades\" from 11 to 99\n"},
      {{"mv", "Games/Arcades", "/"},
       "moved slot 5 \"Arcades\" from Games  [slot 3, directory] to the MainDirectory\n"},
      {{"add", "Games/Pinball", "--list", "13"}, "added Games/Pinball  [slot 17, list 13]\n"},
      {{"rm", "Arcades"}, "removed Arcades  [slot 5, list 99]\n"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(RunTool(c.edit).code, 0) << c.change;
    // Each edit leaves the file before it as vaskfile.bak, so the pair differs by that one edit.
    // Exit code 1 means the files differ.
    const AreactlResult diff = RunTool({"diff", "vaskfile.bak", "vaskfile.dat"});
    EXPECT_EQ(diff.code, 1) << c.change;
    EXPECT_EQ(diff.out, c.change);
  }
  // The pair on disk is still the one left by the last case, the rm.
  const nlohmann::json changes =
      nlohmann::json::parse(RunTool({"diff", "--json", "vaskfile.bak", "vaskfile.dat"}).out);
  EXPECT_EQ(changes["equal"], false);
  EXPECT_EQ(changes["changes"][0]["slot"], 5);
  EXPECT_EQ(changes["changes"][0]["change"], "removed");
  EXPECT_EQ(changes["changes"][0]["from"], "Arcades");
  // Code 2 tells a missing file apart from the 1 that means a difference.
  EXPECT_EQ(RunTool({"diff", "vaskfile.dat", "missing.dat"}).code, 2);
}

}  // namespace
}  // namespace areaedit::testing
