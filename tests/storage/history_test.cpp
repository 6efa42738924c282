// The history of a structure file: the generations each save keeps, the change log
// that says who changed what, and the care taken with a history folder that someone
// else may have put there.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "application/closing_line.hpp"
#include "application/load_and_save.hpp"
#include "file_faults.hpp"
#include "model/tree_diff.hpp"
#include "storage/change_log.hpp"
#include "storage/generations.hpp"
#include "storage/save_driver.hpp"
#include "storage/structure_format.hpp"
#include "storage_support.hpp"
#include "support/session.hpp"
#include "support/two_users.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT

constexpr const char* kHistory = ".vaskfile.history";

struct History : InTemporaryFolder {};

// The history folder, opened as the readers open it.
struct OpenHistory {
  OpenHistory() {
    EXPECT_EQ(folder.Open(kFile), 0);
    EXPECT_EQ(history.Open(folder, OwnerOfStructure(folder), false), HistoryState::Open);
  }
  StructureFolder folder;
  HistoryFolder history;
};

Bytes GenerationBytes(const Generation& generation) {
  return ReadFile(std::string(kHistory) + "/" + generation.Name);
}

struct stat StatusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

std::vector<std::string> ChangeTexts(const nlohmann::ordered_json& record) {
  std::vector<std::string> texts;
  for (const auto& change : record["changes"]) texts.push_back(change["text"]);
  return texts;
}

void SaveAs(const char* program, std::initializer_list<const char*> arguments, const Bytes& bytes) {
  std::vector<const char*> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  SetSaveInvocation(program, static_cast<int>(argv.size()), argv.data(),
                    std::string_view(program) == "areactl");
  const SaveResult result = WriteFileSafely(kFile, bytes, Overwrite::Allowed);
  EXPECT_EQ(result.Result, Status());
}

// Saves by areactl as root, by areactl as the file's owner, and by the editor: each
// version they replace comes back as a generation, byte for byte, and the log says
// who saved, with what, and what changed, in the order of the saves.
TEST_F(History, SavesByBothProgramsAndTwoUsersKeepEveryVersionAndSayWhoChangedWhat) {
  if (!RunsAsTwoUsers()) return;  // root gives the file away and saves as its owner
  EntryTable renamed = TableWithSlots({2});
  renamed[2].Name.Assign("Renamed");
  const std::vector<Bytes> versions = {
      EncodeStructure(TableWithSlots({1})), EncodeStructure(TableWithSlots({1, 2})),
      EncodeStructure(TableWithSlots({2})), EncodeStructure(renamed)};
  WriteFile(kFile, versions[0]);
  ASSERT_EQ(chown(kFile, kNobody, kNobody), 0);
  ASSERT_EQ(chmod(".", 0777), 0);

  SaveAs("areactl", {"add", "Slot 2", "--list", "2"}, versions[1]);
  int status = 0;
  const std::string child = ReportOfChild(
      [&versions] {
        if (!ActAsOrdinaryUser()) return std::string("cannot act as the user");
        SaveAs("areactl", {"rm", "@1"}, versions[2]);
        return std::string("saved");
      },
      status);
  ASSERT_EQ(child, "saved");
  SetSaveInvocation("areaedit", 1, std::vector<const char*>{"areaedit"}.data(), false);
  ConsoleSession console;
  const Ending editor = RunToEnd([&renamed] { SaveStructure(renamed); });
  ASSERT_FALSE(editor.Stopped) << editor.Message;
  EXPECT_EQ(ReadFile(kFile), versions[3]);

  OpenHistory open;
  const std::vector<Generation> generations = ListGenerations(open.history.Fd());
  ASSERT_EQ(generations.size(), 3u);
  for (size_t k = 0; k < generations.size(); ++k) {
    EXPECT_EQ(generations[k].Number, k + 1);
    EXPECT_EQ(GenerationBytes(generations[k]), versions[k]) << "generation " << k + 1;
  }
  // The last replaced file is the backup too, but the generation is a file of its own.
  EXPECT_NE(StatusOf(std::string(kHistory) + "/" + generations[2].Name).st_ino,
            StatusOf(kBackup).st_ino);
  // Made by root, the folder and the log are still the file's owner's to write.
  EXPECT_EQ(StatusOf(kHistory).st_uid, kNobody);
  EXPECT_EQ(StatusOf(kHistory).st_mode & 07777, 0755u);
  EXPECT_EQ(StatusOf(std::string(kHistory) + "/changes.jsonl").st_uid, kNobody);

  const ChangeLog log = ReadChangeLog(open.history.Fd());
  EXPECT_TRUE(log.Warnings.empty());
  ASSERT_EQ(log.Records.size(), 3u);
  const auto& first = log.Records[0];
  EXPECT_EQ(first["program"], "areactl");
  EXPECT_EQ(first["subcommand"], "add");
  EXPECT_EQ(first["arguments"], nlohmann::json({"Slot 2", "--list", "2"}));
  EXPECT_EQ(first["uid"], 0);
  EXPECT_EQ(first["user"], "root");
  EXPECT_EQ(first["generation"], 1);
  EXPECT_EQ(first["entries"], 2);
  EXPECT_EQ(ChangeTexts(first), std::vector<std::string>{"added Slot 2  [slot 2, list 2]"});
  EXPECT_EQ(log.Records[1]["uid"], kNobody);
  EXPECT_EQ(log.Records[1]["subcommand"], "rm");
  EXPECT_EQ(log.Records[1]["generation"], 2);
  EXPECT_EQ(ChangeTexts(log.Records[1]),
            std::vector<std::string>{"removed Slot 1  [slot 1, list 1]"});
  EXPECT_EQ(log.Records[2]["program"], "areaedit");
  EXPECT_EQ(log.Records[2]["generation"], 3);
  EXPECT_EQ(ChangeTexts(log.Records[2]),
            std::vector<std::string>{"renamed slot 2 from \"Slot 2\" to \"Renamed\""});
  for (const auto& record : log.Records) {
    int64_t time = 0;
    EXPECT_TRUE(ParseUtcText(record["time"], time)) << record["time"];
    EXPECT_FALSE(record["host"].get<std::string>().empty());
  }
}

// The backup is the replaced file itself, and people write it in place: a copy over
// it, a restore from tape, a tool that rewrites its file. The generation of that
// version is a file of its own, which keeps its bytes and the file's mode whatever
// is written to the backup afterwards.
TEST_F(History, WritingTheBackupInPlaceLeavesTheGenerationAsItWas) {
  WriteFile(kFile, GoldenBytes());
  ASSERT_EQ(chmod(kFile, 0640), 0);
  const SaveResult result =
      WriteFileSafely(kFile, EncodeStructure(TableWithSlots({3})), Overwrite::Allowed);
  ASSERT_EQ(result.Result, Status());
  ASSERT_EQ(result.History.Generation, 1u);
  const int backup = open(kBackup, O_WRONLY | O_TRUNC);
  ASSERT_GE(backup, 0);
  const Bytes other = EncodeStructure(TableWithSlots({5, 6}));
  EXPECT_EQ(write(backup, other.data(), other.size()), static_cast<ssize_t>(other.size()));
  close(backup);
  ASSERT_EQ(ReadFile(kBackup), other);

  OpenHistory open;
  const std::vector<Generation> generations = ListGenerations(open.history.Fd());
  ASSERT_EQ(generations.size(), 1u);
  EXPECT_EQ(GenerationBytes(generations[0]), GoldenBytes());
  const struct stat kept = StatusOf(std::string(kHistory) + "/" + generations[0].Name);
  EXPECT_EQ(kept.st_nlink, 1u);
  EXPECT_EQ(kept.st_mode & 07777, 0640u);
}

// Where the backup's name is held by a folder, the replaced file has no name left
// once the new one is in place: the generation is made whole all the same.
TEST_F(History, AReplacedFileWithoutABackupIsKeptAsACopy) {
  WriteFile(kFile, GoldenBytes());
  std::filesystem::create_directory(kBackup);
  const SaveResult result =
      WriteFileSafely(kFile, EncodeStructure(TableWithSlots({3})), Overwrite::Allowed);
  EXPECT_EQ(result.Result, Status());
  EXPECT_TRUE(result.NoBackup);
  EXPECT_EQ(result.History.Generation, 1u);
  OpenHistory open;
  const std::vector<Generation> generations = ListGenerations(open.history.Fd());
  ASSERT_EQ(generations.size(), 1u);
  EXPECT_EQ(GenerationBytes(generations[0]), GoldenBytes());
  EXPECT_EQ(OtherNames({kFile, kBackup}), std::vector<std::string>{});
}

// Whoever may write the folder may put anything under the history's name. The save
// goes on and says why no generation was kept; nothing is written into or through
// what stands there, another user's folder is moved aside, and a folder open to all is
// narrowed before it is used.
TEST_F(History, AHistoryFolderSomeoneElsePutThereIsNotUsed) {
  if (!RunsAsTwoUsers()) return;  // root plants folders that belong to another user
  const std::string elsewhere = folder + "/elsewhere";
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* problem;  // "" when the history is to be used
  } cases[] = {
      {"a symbolic link to a folder",
       [&elsewhere] { std::filesystem::create_directory_symlink(elsewhere, kHistory); },
       ".vaskfile.history is a symbolic link, which is not followed"},
      {"another user's folder",
       [] {
         std::filesystem::create_directory(kHistory);
         ASSERT_EQ(chown(kHistory, kNobody, kNobody), 0);
       },
       ""},  // moved aside whole, and a history of the file's own made in its place
      {"a file",
       [] {
         WriteFile(kHistory, {1, 2, 3});
       },
       ".vaskfile.history is not a folder"},
      {"a folder open to all",
       [] {
         std::filesystem::create_directory(kHistory);
         ASSERT_EQ(chmod(kHistory, 0777), 0);
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(kHistory);
    std::filesystem::remove_all(elsewhere);
    std::filesystem::create_directory(elsewhere);
    WriteFile(kFile, GoldenBytes());
    c.plant();
    const SaveResult result =
        WriteFileSafely(kFile, EncodeStructure(TableWithSlots({3})), Overwrite::Allowed);
    EXPECT_EQ(result.Result, Status());
    EXPECT_EQ(ReadFile(kFile), EncodeStructure(TableWithSlots({3})));
    EXPECT_EQ(ReadFile(kBackup), GoldenBytes());
    EXPECT_EQ(result.History.NotKept, c.problem);
    EXPECT_EQ(result.History.Generation, *c.problem == '\0' ? 1u : 0u);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    const struct stat planted = StatusOf(kHistory);
    if (S_ISDIR(planted.st_mode) && planted.st_uid == kNobody) {
      EXPECT_TRUE(std::filesystem::is_empty(kHistory));
    }
    if (S_ISREG(planted.st_mode)) {
      EXPECT_EQ(ReadFile(kHistory), (Bytes{1, 2, 3}));
    }
    if (*c.problem == '\0') {
      EXPECT_EQ(planted.st_mode & 07777, 0755u);
    }
  }
}

// Root makes the file and its history, then gives the file to the board's user. That
// user may read the history at once (a folder 0755 shows no more than a file 0644), and
// is told truly why it cannot record a save in root's folder; root's next save gives
// the history to the file's owner (no odd mode), whose saves are kept and logged after.
TEST_F(History, AFileGivenToTheBoardsUserTakesItsHistoryAlongAtRootsNextSave) {
  if (!RunsAsTwoUsers()) return;  // root gives the file to an ordinary user
  ASSERT_EQ(chmod(".", 01777), 0);
  WriteFile(kFile, GoldenBytes());
  ASSERT_EQ(chmod(kFile, 0644), 0);
  SaveAs("areactl", {"rm", "@2"}, EncodeStructure(TableWithSlots({1})));
  ASSERT_EQ(StatusOf(kHistory).st_mode & 07777, 0755u);
  ASSERT_EQ(chown(kFile, kNobody, kNobody), 0);
  const auto saveAsTheUser = [](std::initializer_list<int> slots) {
    int status = 0;
    return ReportOfChild(
        [&slots] {
          if (!ActAsOrdinaryUser({kNobody})) return std::string("cannot act as the user");
          StructureFolder folder;
          HistoryFolder history;
          const bool readable =
              folder.Open(kFile) == Status() &&
              history.Open(folder, OwnerOfStructure(folder), false) == HistoryState::Open;
          const SaveResult saved =
              WriteFileSafely(kFile, EncodeStructure(TableWithSlots(slots)), Overwrite::Allowed);
          return std::string(readable ? "read;" : "not read: " + history.Problem() + ";") +
                 std::to_string(saved.History.Generation) + ";" + saved.History.NotKept + ";" +
                 saved.History.NotLogged;
        },
        status);
  };
  const std::string refusal =
      ".vaskfile.history belongs to root and may not be written by user 65534; a save by "
      "root gives it to the file's owner";
  EXPECT_EQ(saveAsTheUser({1, 2}), "read;0;" + refusal + ";" + refusal);
  SaveAs("areactl", {"rm", "@2"}, EncodeStructure(TableWithSlots({1})));
  EXPECT_EQ(StatusOf(kHistory).st_uid, kNobody);
  EXPECT_EQ(StatusOf(kHistory).st_gid, kNobody);
  EXPECT_EQ(StatusOf(kHistory).st_mode & 07777, 0755u);
  EXPECT_EQ(saveAsTheUser({1, 3}), "read;3;;");
  OpenHistory open;
  const std::vector<Generation> generations = ListGenerations(open.history.Fd());
  ASSERT_EQ(generations.size(), 3u);
  EXPECT_EQ(GenerationBytes(generations[2]), EncodeStructure(TableWithSlots({1})));
  EXPECT_EQ(ReadChangeLog(open.history.Fd()).Records.size(), 3u);
}

// A board's operators share the file through its group (a set-group-id folder, the
// file writable by the group): every one of them who may save the file may record the
// save, in a history that shows no one more than the file. A history left narrower by
// an older save is widened by the next save of root or the owner.
TEST_F(History, EveryMemberOfTheGroupThatMayWriteTheFileKeepsAndLogsItsSaves) {
  if (!RunsAsTwoUsers()) return;  // root shares the file with an ordinary member
  constexpr gid_t kBoard = 4242;
  const std::string log = std::string(kHistory) + "/changes.jsonl";
  const struct {
    const char* what;
    bool planted;  // a history folder 0755 and a log 0644 are there already
    mode_t folderMode;
  } cases[] = {{"made by the first save", false, 02775},  // set-group-id as its parent
               {"left narrower by an older save", true, 0775}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(kHistory);
    ASSERT_EQ(chown(".", 0, kBoard), 0);
    ASSERT_EQ(chmod(".", 02775), 0);
    WriteFile(kFile, GoldenBytes());
    ASSERT_EQ(chown(kFile, 0, kBoard), 0);
    ASSERT_EQ(chmod(kFile, 0664), 0);
    if (c.planted) {
      ASSERT_EQ(mkdir(kHistory, 0755), 0);
      ASSERT_EQ(chmod(kHistory, 0755), 0);
      WriteFile(log, {});
      ASSERT_EQ(chmod(log.c_str(), 0644), 0);
    }
    SaveAs("areactl", {"rm", "@1"}, EncodeStructure(TableWithSlots({1})));
    EXPECT_EQ(StatusOf(kHistory).st_gid, kBoard);
    EXPECT_EQ(StatusOf(kHistory).st_mode & 07777, c.folderMode);
    EXPECT_EQ(StatusOf(log).st_gid, kBoard);
    EXPECT_EQ(StatusOf(log).st_mode & 07777, 0664u);
    int status = 0;
    const std::string member = ReportOfChild(
        [] {
          if (!ActAsOrdinaryUser({kBoard})) return std::string("cannot act as the member");
          const SaveResult saved =
              WriteFileSafely(kFile, EncodeStructure(TableWithSlots({1, 2})), Overwrite::Allowed);
          return "saved " + std::to_string(saved.History.Generation) + ";" + saved.History.NotKept +
                 ";" + saved.History.NotLogged;
        },
        status);
    EXPECT_EQ(member, "saved 2;;");
    OpenHistory open;
    const std::vector<Generation> generations = ListGenerations(open.history.Fd());
    ASSERT_EQ(generations.size(), 2u);
    EXPECT_EQ(GenerationBytes(generations[1]), EncodeStructure(TableWithSlots({1})));
    const ChangeLog records = ReadChangeLog(open.history.Fd());
    ASSERT_EQ(records.Records.size(), 2u);
    EXPECT_EQ(records.Records[1]["uid"], kNobody);
    EXPECT_EQ(ChangeTexts(records.Records[1]),
              std::vector<std::string>{"added Slot 2  [slot 2, list 2]"});
  }
}

// Whoever may write the history folder may put anything under the log's name. The
// save goes on, keeps its generation and says why the change was not logged, in the
// editor's closing line too; nothing is written into or through what stands there.
TEST_F(History, ALogSomeoneElsePutThereIsNotWrittenAndTheSaveSaysSo) {
  if (!RunsAsTwoUsers()) return;  // root plants a log that belongs to another user
  const std::string log = std::string(kHistory) + "/changes.jsonl";
  const std::string outside = folder + "/outside";
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* problem;
  } cases[] = {
      {"a symbolic link", [&] { std::filesystem::create_symlink(outside, log); },
       "is a symbolic link, which is not followed"},
      {"a folder", [&] { std::filesystem::create_directory(log); }, "is not a file"},
      {"a second name of another file",
       [&] {
         WriteFile(outside, {});
         std::filesystem::create_hard_link(outside, log);
       },
       "has another name (a hard link), so it is not written"},
      {"another user's file",
       [&] {
         WriteFile(log, {});
         ASSERT_EQ(chown(log.c_str(), kNobody, kNobody), 0);
       },
       "belongs to user 65534, neither the file's owner nor root, so it is not used"},
  };
  ConsoleSession console;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(kHistory);
    std::filesystem::remove_all(outside);
    WriteFile(kFile, GoldenBytes());
    std::filesystem::create_directory(kHistory);
    c.plant();
    SaveReport report;
    const Ending editor = RunToEnd([&report] { report = SaveStructure(TableWithSlots({3})); });
    ASSERT_FALSE(editor.Stopped) << editor.Message;
    EXPECT_EQ(Unwrapped(DescribeSave(report)),
              "Saved 1 entry to vaskfile.dat; the previous version is kept as vaskfile.bak. It is "
              "also kept as generation 1 in .vaskfile.history. The change was not logged: "
              ".vaskfile.history/changes.jsonl " +
                  std::string(c.problem) + ".\n");
    EXPECT_EQ(ReadFile(kFile), EncodeStructure(TableWithSlots({3})));
    if (Exists(outside)) {
      EXPECT_EQ(ReadFile(outside), Bytes{});
    }
    if (S_ISREG(StatusOf(log).st_mode)) {
      EXPECT_EQ(ReadFile(log), Bytes{});
    }
  }
}

// A crash in the middle of appending leaves a last line cut short: it is skipped
// with a warning, and the next record starts a line of its own.
TEST_F(History, ATornLastLineInTheLogIsSkippedAndTheNextRecordStandsWhole) {
  WriteFile(kFile, GoldenBytes());
  ASSERT_EQ(WriteFileSafely(kFile, EncodeStructure(TableWithSlots({1})), Overwrite::Allowed).Result,
            Status());
  {
    std::ofstream log(std::string(kHistory) + "/changes.jsonl", std::ios::app);
    log << "{\"time\":\"2026-12-25T17:";
  }
  {
    OpenHistory open;
    const ChangeLog log = ReadChangeLog(open.history.Fd());
    EXPECT_EQ(log.Records.size(), 1u);
    EXPECT_EQ(log.Warnings, std::vector<std::string>{
                                "changes.jsonl line 2 is not a whole record (a save cut short?); "
                                "skipped"});
  }
  ASSERT_EQ(WriteFileSafely(kFile, EncodeStructure(TableWithSlots({2})), Overwrite::Allowed).Result,
            Status());
  OpenHistory open;
  const ChangeLog log = ReadChangeLog(open.history.Fd());
  ASSERT_EQ(log.Records.size(), 2u);
  EXPECT_EQ(log.Warnings.size(), 1u);
  EXPECT_EQ(log.Records[1]["generation"], 2);
}

// Whoever may write the history folder may make a line as long as the disk allows. A
// reader holds no more of a line than a record may be, so a longer one, whole record
// or not, is skipped as a torn one is, and the records around it are read; one at the
// longest is read.
TEST_F(History, ALogLineLongerThanARecordMayBeIsSkippedAndTheRestRead) {
  WriteFile(kFile, GoldenBytes());
  ASSERT_EQ(WriteFileSafely(kFile, EncodeStructure(TableWithSlots({1})), Overwrite::Allowed).Result,
            Status());
  const auto recordOf = [](size_t length) {
    const std::string start = R"({"changes":[],"user":")";
    return start + std::string(length - start.size() - 3, 'A') + "\"}\n";
  };
  {
    std::ofstream log(std::string(kHistory) + "/changes.jsonl", std::ios::app);
    log << recordOf(kLongestRecord) << recordOf(kLongestRecord + 1)
        << recordOf(3 * kLongestRecord + 5);
  }
  ASSERT_EQ(WriteFileSafely(kFile, EncodeStructure(TableWithSlots({2})), Overwrite::Allowed).Result,
            Status());
  OpenHistory open;
  const ChangeLog log = ReadChangeLog(open.history.Fd());
  ASSERT_EQ(log.Records.size(), 3u);
  EXPECT_EQ(log.Records[0]["generation"], 1);
  EXPECT_EQ(log.Records[1]["user"].get<std::string>().size(), kLongestRecord - 25);
  EXPECT_EQ(log.Records[2]["generation"], 2);
  const std::string skipped = " is not a whole record (a save cut short?); skipped";
  EXPECT_EQ(log.Warnings, (std::vector<std::string>{"changes.jsonl line 3" + skipped,
                                                    "changes.jsonl line 4" + skipped}));
}

// The writer keeps its own records within what a reader reads: a save that adds a
// chain of 1000 entries, each named in full by its path, leaves out the changes that
// would not fit and says how many; the record is read back whole.
TEST_F(History, ARecordTooLongForTheLogLeavesOutItsLastChangesAndSaysHowMany) {
  WriteFile(kFile, EncodeStructure(TableWithSlots({1})));
  EntryTable chain{};
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    chain[slot].Name.Assign(std::string(24, 'a' + slot % 26) + "x");
    chain[slot].Parent = static_cast<EntryIndex>(slot - 1);
    chain[slot].InUse = 1;
    chain[slot].IsDirectory = 1;
  }
  ASSERT_EQ(WriteFileSafely(kFile, EncodeStructure(chain), Overwrite::Allowed).Result, Status());
  std::ifstream file(std::string(kHistory) + "/changes.jsonl");
  std::string line;
  ASSERT_TRUE(std::getline(file, line));
  EXPECT_LE(line.size() + 1, kLongestRecord);
  OpenHistory open;
  const ChangeLog log = ReadChangeLog(open.history.Fd());
  EXPECT_EQ(log.Warnings, std::vector<std::string>{});
  ASSERT_EQ(log.Records.size(), 1u);
  const auto& record = log.Records[0];
  ASSERT_TRUE(record.contains("changesLeftOut"));
  EXPECT_GT(record["changes"].size(), 10u);
  EXPECT_EQ(record["changes"].size() + record["changesLeftOut"].get<size_t>(),
            DiffTrees({TableWithSlots({1}), 1}, {chain, kSlotCount}).size());
  EXPECT_EQ(record["changes"][0]["slot"], 1);
}

// Every generation of the last 30 days, at least the newest 50, never more than the
// cap; and pending copies that a killed save left go too.
TEST_F(History, PruningKeepsTheLast30DaysAndAtLeastTheNewest50UpToTheCap) {
  const int64_t now = 1'800'000'000;
  const int64_t day = 24 * 60 * 60;
  const struct {
    const char* what;
    int old;     // generations replaced 40 days ago, the oldest
    int recent;  // then these, replaced within the last day
    uint64_t firstKept;
  } cases[] = {
      {"few, all old", 20, 0, 1},
      {"many old, few recent", 100, 10, 61},
      {"many old, many recent", 100, 80, 101},
      {"more recent than the cap", 0, kMostGenerations + 25, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(kHistory);
    std::filesystem::create_directory(kHistory);
    const int total = c.old + c.recent;
    for (int k = 1; k <= total; ++k) {
      const int64_t time = k <= c.old ? now - 40 * day : now - day / 2;
      WriteFile(std::string(kHistory) + "/" + GenerationName(static_cast<uint64_t>(k), time), {});
    }
    WriteFile(std::string(kHistory) + "/.pending.AbCdEf", {});
    const int history = open(kHistory, O_RDONLY | O_DIRECTORY);
    ASSERT_GE(history, 0);
    PruneGenerations(history, ListGenerations(history), now);
    const std::vector<Generation> kept = ListGenerations(history);
    close(history);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.front().Number, c.firstKept);
    EXPECT_EQ(kept.back().Number, static_cast<uint64_t>(total));
    EXPECT_EQ(kept.size(), total - c.firstKept + 1);
    EXPECT_FALSE(Exists(std::string(kHistory) + "/.pending.AbCdEf"));
  }
}

// Whoever may write the history folder can plant a generation's name with any number.
// None makes the next number wrap round to one that sorts first and is never listed:
// a number past the highest is no generation at all, and once the highest is used the
// save keeps none and says why. The save itself goes on either way.
TEST_F(History, APlantedGenerationNumberNeverMakesTheNextOneWrapRound) {
  const struct {
    const char* planted;
    uint64_t next;  // the number the next save keeps its replaced version under; 0: none
  } cases[] = {
      {"999999", 1000000},         {"999999998", 999999999}, {"999999999", 0},
      {"1000000000", 2},           {"2147483647", 2},        {"18446744073709551615", 2},
      {"18446744073709551616", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.planted);
    std::filesystem::remove_all(kHistory);
    WriteFile(kFile, GoldenBytes());
    ASSERT_EQ(WriteFileSafely(kFile, EncodeStructure(TableWithSlots({3})), Overwrite::Allowed)
                  .History.Generation,
              1u);
    WriteFile(std::string(kHistory) + "/" + c.planted + "-20261225T000000Z.dat", GoldenBytes());
    const Bytes last = EncodeStructure(TableWithSlots({4}));
    const SaveResult result = WriteFileSafely(kFile, last, Overwrite::Allowed);
    EXPECT_EQ(result.Result, Status());
    EXPECT_EQ(ReadFile(kFile), last);
    EXPECT_EQ(result.History.Generation, c.next);
    if (c.next == 0) {
      EXPECT_EQ(result.History.NotKept,
                ".vaskfile.history has used generation number 999999999, the highest there is, "
                "so no further one is kept");
    } else {
      EXPECT_EQ(result.History.NotKept, "");
    }
    OpenHistory open;
    const std::vector<Generation> generations = ListGenerations(open.history.Fd());
    ASSERT_FALSE(generations.empty());
    EXPECT_EQ(generations.front().Number, 1u) << "nothing numbered before the first";
    if (c.next != 0) {
      EXPECT_EQ(generations.back().Number, c.next) << "the newest is listed";
    }
  }
}

// A kill at any step of a save (here one whose replaced file has no name left, as the
// backup's name is held by a folder) leaves no part of a copy under a generation's
// name, and the next save takes away what the kill left.
TEST_F(History, AKilledSaveLeavesNoHalfCopiedGeneration) {
  const Bytes old = GoldenBytes();
  const EntryTable next = TableWithSlots({7});
  int steps = 0;
  for (int step = 1; step <= 200; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    std::filesystem::remove_all(kHistory);
    WriteFile(kFile, old);
    std::filesystem::create_directories(kBackup);
    const int code = ExitCodeOfChild([&] {
      NoUnnamedFiles named;  // the copy under a pending name, the harder case
      StepFault armed(step, StepAction::Kill);
      ConsoleSession console;
      SaveStructure(next);
      if (StepFault::Taken() < step) _exit(kStepNotReached);
      _exit(0);
    });
    if (code == kStepNotReached) break;
    steps = step;
    if (std::filesystem::is_directory(kHistory)) {
      OpenHistory open;
      for (const Generation& generation : ListGenerations(open.history.Fd())) {
        EXPECT_EQ(GenerationBytes(generation), old) << generation.Name;
      }
      EXPECT_TRUE(ReadChangeLog(open.history.Fd()).Warnings.empty());
    }
    ASSERT_EQ(
        WriteFileSafely(kFile, EncodeStructure(TableWithSlots({8})), Overwrite::Allowed).Result,
        Status());
    EXPECT_EQ(OtherNames({kFile, kBackup}), std::vector<std::string>{});
  }
  EXPECT_GT(steps, 10);
  // The save that ran to its end kept the old version as a copy of its own.
  OpenHistory open;
  const std::vector<Generation> generations = ListGenerations(open.history.Fd());
  ASSERT_EQ(generations.size(), 1u);
  EXPECT_EQ(GenerationBytes(generations[0]), old);
  EXPECT_EQ(StatusOf(std::string(kHistory) + "/" + generations[0].Name).st_nlink, 1u);
}

}  // namespace
}  // namespace areaedit
