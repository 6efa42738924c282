#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "application/editor.hpp"
#include "application/load_and_save.hpp"
#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "file_faults.hpp"
#include "storage/file_errors.hpp"
#include "storage/save_driver.hpp"
#include "storage/structure_format.hpp"
#include "storage_support.hpp"
#include "support/screen_dump.hpp"
#include "support/session.hpp"
#include "support/two_users.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

std::string StopMessage(int number, ErrorSite where) {
  char buffer[40];
  return std::string(FormatRuntimeError(number, where, buffer));
}

// The progress line as the console shows it: from column 5 of row 23, wrapping at the
// right edge onto row 24.
std::string ProgressLine() {
  return RowText(ScreenCells, 22, 4, kScreenWidth - 4) + RowText(ScreenCells, 23);
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

struct StructureFile : InTemporaryFolder {
  ConsoleSession console;
  EntryTable table{};

  Ending Load() {
    return RunToEnd([this] { LoadStructure(table); });
  }
  Ending Save(const EntryTable& from) {
    return RunToEnd([&from] { SaveStructure(from); });
  }
};

TEST(RuntimeErrorMessage, NamesTheNumberAndTheSite) {
  EXPECT_EQ(StopMessage(2, site::LoadOpen), "Runtime error 002 at 0003:0010.\r\n");
}

TEST_F(StructureFile, SavesTheGoldenFileAndLoadsItBack) {
  ASSERT_FALSE(Save(GoldenTable()).Stopped);
  EXPECT_EQ(ReadFile(kFile), GoldenBytes());
  ASSERT_FALSE(Load().Stopped);
  const EntryTable expected = GoldenTable();
  for (int slot = 1; slot <= 4; ++slot) {
    EXPECT_EQ(table[slot].Name, expected[slot].Name) << slot;
    EXPECT_EQ(table[slot].Parent, expected[slot].Parent) << slot;
    EXPECT_EQ(table[slot].ListNumber, expected[slot].ListNumber) << slot;
    EXPECT_EQ(table[slot].InUse, expected[slot].InUse) << slot;
    EXPECT_EQ(table[slot].IsDirectory, expected[slot].IsDirectory) << slot;
  }
}

TEST_F(StructureFile, ProgressLinesShowTheCountAndOneDotPerTwentySlots) {
  const struct {
    int highest;  // highest slot in use, 0 for none
    std::string dots;
  } cases[] = {{0, ""}, {19, ""}, {20, "."}, {39, "."}, {40, ".."}, {1000, std::string(50, '.')}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.highest);
    const EntryTable saved = c.highest == 0 ? EntryTable{} : TableWithSlots({c.highest});
    SetTextMode();
    ASSERT_FALSE(Save(saved).Stopped);
    EXPECT_EQ(Trimmed(ProgressLine()), "Saving Directory Structure." + c.dots + "..done.");
    EXPECT_EQ(ScreenCells[22 * kScreenWidth + 4].Attribute, 0x07);
    EXPECT_EQ(ReadFile(kFile).size(), StructureLength(c.highest));

    SetTextMode();
    SetForeground(14);
    ASSERT_FALSE(Load().Stopped);
    EXPECT_EQ(Trimmed(ProgressLine()),
              "Loading " + std::to_string(c.highest) + " entries" + c.dots + "..done.");
    EXPECT_EQ(ScreenCells[22 * kScreenWidth + 4].Attribute, 0x07);
    EXPECT_EQ(HighestSlotInUse(table), c.highest);
  }
}

TEST_F(StructureFile, NegativeCountShowsAsReadAndLoadsNothing) {
  WriteFile(kFile, {0xFF, 0xFF});
  table[3].InUse = 1;
  ASSERT_FALSE(Load().Stopped);
  EXPECT_EQ(Trimmed(ProgressLine()), "Loading -1 entries..done.");
  EXPECT_EQ(HighestSlotInUse(table), 0);
}

// A damaged or missing file: its stop, what the screen shows, what the table holds,
// and the file left exactly as it was.
struct LoadFailure {
  const char* what;
  std::function<void()> make;
  int number;
  ErrorSite where;
  std::string screen;
  int slotsFilled;
  std::string hint;  // the line after the message, with its line break
};

constexpr const char* kShortFileHint =
    "vaskfile.dat ends too early; 'areactl check' says what is wrong, 'areactl fix' repairs "
    "it.\r\n";

TEST_F(StructureFile, LoadFailuresStopWithTheirNumber) {
  const Bytes record = Join({{'Y', 'N'}, Chars("list"), Zeros(21), {0, 0}, {5, 0}});
  const Bytes endsInRecord7 =
      Join({{7, 0}, record, record, record, record, record, record, {'Y', 'N', 'x'}});
  const LoadFailure cases[] = {
      {"missing file", [] {}, 2, site::LoadOpen, "Loading", 0,
       "There is no vaskfile.dat in this folder; 'areactl init' makes an empty one.\r\n"},
      {"a folder of that name", [] { std::filesystem::create_directory(kFile); }, 5, site::LoadOpen,
       "Loading", 0, "vaskfile.dat cannot be read: Is a directory.\r\n"},
      {"empty file", [] { WriteFile(kFile, {}); }, 100, site::LoadReadCount, "Loading", 0,
       kShortFileHint},
      {"one byte", [] { WriteFile(kFile, {1}); }, 100, site::LoadReadCount, "Loading", 0,
       kShortFileHint},
      {"ends inside record 7", [&] { WriteFile(kFile, endsInRecord7); }, 100, site::LoadReadRecord,
       "Loading 7 entries", 6, kShortFileHint},
  };
  for (const LoadFailure& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(kFile);
    c.make();
    const Bytes before = ReadFile(kFile);
    SetTextMode();
    for (int slot = 1; slot <= kSlotCount; ++slot) table[slot] = Entry{};
    const Ending ending = Load();
    EXPECT_TRUE(ending.Stopped);
    EXPECT_EQ(ending.ExitCode, c.number);
    EXPECT_EQ(ending.Message, StopMessage(c.number, c.where) + c.hint);
    EXPECT_EQ(Trimmed(ProgressLine()), c.screen);
    EXPECT_EQ(HighestSlotInUse(table), c.slotsFilled);
    for (int slot = 1; slot <= c.slotsFilled; ++slot) EXPECT_EQ(table[slot].ListNumber, 5);
    EXPECT_EQ(ReadFile(kFile), before);
    EXPECT_EQ(OtherNames({kFile}), std::vector<std::string>{});
  }
}

constexpr const char* kReadOnlyHint =
    "vaskfile.dat cannot be opened for writing; 'areaedit --read-only' opens it for reading "
    "only.\r\n";

// Refused for editing, with the hint that opens it; taken whole when opened for reading.
TEST_F(StructureFile, ReadOnlyFileIsRefusedAtLoadAndAtSave) {
  WriteFile(kFile, GoldenBytes());
  if (!MakeReadOnly(kFile)) GTEST_SKIP() << "cannot make a file read-only here";
  const Ending load = Load();
  const Ending save = Save(TableWithSlots({1}));
  EntryTable forReading{};
  StructureFolder readFolder;
  const Ending read =
      RunToEnd([&] { LoadStructure(forReading, readFolder, kFile, OpenFor::Reading); });
  MakeWritable(kFile);
  EXPECT_FALSE(read.Stopped) << read.Message;
  EXPECT_EQ(EncodeStructure(forReading), GoldenBytes());
  EXPECT_EQ(load.ExitCode, 5);
  EXPECT_EQ(load.Message, StopMessage(5, site::LoadOpen) + kReadOnlyHint);
  EXPECT_EQ(save.ExitCode, 5);
  EXPECT_EQ(save.Message, StopMessage(5, site::SaveCreate));
  EXPECT_EQ(ReadFile(kFile), GoldenBytes());
  EXPECT_EQ(OtherNames({kFile}), std::vector<std::string>{});
}

TEST_F(StructureFile, NoFreeHandleStopsWithFour) {
  WriteFile(kFile, GoldenBytes());
  // UBSan checks a virtual call's object type through a pipe the first time it sees the
  // type; with no handle free it would misreport the terminal. Seen once, it is cached.
  ShowFrame();
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> held;
  for (int fd = dup(0); fd >= 0; fd = dup(0)) held.push_back(fd);
  const Ending load = Load();
  const Ending save = Save(GoldenTable());
  for (int fd : held) close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(load.Message, StopMessage(4, site::LoadOpen));
  EXPECT_EQ(save.Message, StopMessage(4, site::SaveCreate));
  EXPECT_EQ(ReadFile(kFile), GoldenBytes());
}

TEST_F(StructureFile, CountAboveTheTableIsRefusedAndTheFileKept) {
  const Bytes file = Join({{0xE9, 0x03}, Bytes(31 * 1001, 'Y')});
  WriteFile(kFile, file);
  EditorState state;
  const Ending ending = RunToEnd([&state] { StartUp(state); });
  delete state.table;
  delete state.list;
  EXPECT_TRUE(ending.Stopped);
  EXPECT_EQ(ending.ExitCode, kTooManyRecordsExitCode);
  EXPECT_NE(ending.ExitCode, 0);
  EXPECT_NE(ending.Message.find("vaskfile.dat"), std::string::npos) << ending.Message;
  EXPECT_NE(ending.Message.find("1001"), std::string::npos) << ending.Message;
  EXPECT_EQ(console.terminal.restores, 1);
  EXPECT_EQ(RowText(ScreenCells, 22, 4, 20), "Loading 1001 entries");
  EXPECT_EQ(ReadFile(kFile), file);
  EXPECT_EQ(OtherNames({kFile}), std::vector<std::string>{});
}

TEST_F(StructureFile, AnEditSurvivesLeavingAndStartingAgain) {
  WriteFile(kFile, GoldenBytes());
  EditorState first;
  StartUp(first);
  (*first.table)[4].Name.Assign("Coffee");
  (*first.table)[700] = MakeEntry("New", true, false, 1, 12);
  ShutDown(first);
  EditorState second;
  StartUp(second);
  EXPECT_EQ((*second.table)[4].Name.View(), "Coffee");
  EXPECT_EQ((*second.table)[700].ListNumber, 12);
  EXPECT_EQ((*second.table)[700].Parent, 1);
  EXPECT_EQ(HighestSlotInUse(*second.table), 700);
  EXPECT_EQ(ReadFile(kBackup), GoldenBytes());
  delete second.table;
  delete second.list;
}

TEST_F(StructureFile, SaveKeepsThePreviousContentsAsBackup) {
  WriteFile(kFile, GoldenBytes());
  const EntryTable next = TableWithSlots({1, 2});
  ASSERT_FALSE(Save(next).Stopped);
  EXPECT_EQ(ReadFile(kFile), EncodeStructure(next));
  EXPECT_EQ(ReadFile(kBackup), GoldenBytes());
  ASSERT_FALSE(Save(TableWithSlots({3})).Stopped);
  EXPECT_EQ(ReadFile(kBackup), EncodeStructure(next));
  EXPECT_EQ(OtherNames({kFile, kBackup}), std::vector<std::string>{});
}

ino_t InodeOf(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 ? status.st_ino : 0;
}

// The backup is the old file itself under a second name where the file system has hard
// links; where it has none (or none for this file) it is a copy, and any other failure
// stops the save with the old file whole.
TEST_F(StructureFile, BackupIsALinkWhereItCanBeAndACopyElsewhere) {
  const EntryTable next = TableWithSlots({1, 2});
  const struct {
    const char* what;
    int linkError;         // 0: link() works
    bool staleBackupLink;  // vaskfile.bak is already a second name of vaskfile.dat
    int number;            // 0 for a save that succeeds
    bool copied;
  } cases[] = {
      {"hard links", 0, false, 0, false},
      {"a backup that already is the file", 0, true, 0, false},
      {"links of another owner refused", EPERM, false, 0, true},
      {"another file system", EXDEV, false, 0, true},
      {"no hard links", EOPNOTSUPP, false, 0, true},
      {"too many links", EMLINK, false, 0, true},
      {"the folder is full", ENOSPC, false, 101, false},
      {"the device fails", EIO, false, 162, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(kBackup);
    WriteFile(kFile, GoldenBytes());
    if (c.staleBackupLink)
      std::filesystem::create_hard_link(kFile, kBackup);
    else
      WriteFile(kBackup, {1, 2, 3});
    const ino_t old = InodeOf(kFile);
    Ending ending;
    {
      InjectedLinkFailure failure(c.linkError);
      ending = Save(next);
    }
    if (c.number != 0) {
      EXPECT_EQ(ending.Message, StopMessage(c.number, site::SaveBackup));
      EXPECT_EQ(ReadFile(kFile), GoldenBytes());
      EXPECT_EQ(InodeOf(kFile), old);
      EXPECT_EQ(ReadFile(kBackup), (Bytes{1, 2, 3}));
    } else {
      EXPECT_FALSE(ending.Stopped) << ending.Message;
      EXPECT_EQ(ReadFile(kFile), EncodeStructure(next));
      EXPECT_EQ(ReadFile(kBackup), GoldenBytes());
      EXPECT_EQ(InodeOf(kBackup) != old, c.copied);
    }
    EXPECT_EQ(OtherNames({kFile, kBackup}), std::vector<std::string>{});
  }
}

// A save by a member of the file's group, who may not give the file to its owner,
// still gives it the group (and the set-group-id bit, which the change of group
// would clear), so the rest of the group keeps its access.
TEST_F(StructureFile, SaveByAGroupMemberKeepsTheGroup) {
  if (!RunsAsTwoUsers()) return;
  constexpr uid_t kOwner = 41001;
  constexpr uid_t kMember = 41002;
  constexpr gid_t kGroup = 42001;
  constexpr gid_t kMembersOwnGroup = 42002;
  WriteFile(kFile, GoldenBytes());
  ASSERT_EQ(chown(kFile, kOwner, kGroup), 0);
  ASSERT_EQ(chmod(kFile, 02664), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  const EntryTable next = TableWithSlots({3});
  const int code = ExitCodeOfChild([&next] {
    const gid_t groups[] = {kGroup};
    if (setgroups(1, groups) != 0 || setgid(kMembersOwnGroup) != 0 || setuid(kMember) != 0) {
      _exit(90);
    }
    SaveStructure(next);
  });
  ASSERT_EQ(code, 0);
  EXPECT_EQ(ReadFile(kFile), EncodeStructure(next));
  struct stat status {};
  ASSERT_EQ(stat(kFile, &status), 0);
  EXPECT_EQ(status.st_gid, kGroup);
  EXPECT_EQ(status.st_uid, kMember);  // only a privileged user may give a file away
  EXPECT_EQ(status.st_mode & 07777, 02664u);
  ASSERT_EQ(stat(kBackup, &status), 0);  // the old file itself, as it was
  EXPECT_EQ(status.st_uid, kOwner);
  EXPECT_EQ(status.st_gid, kGroup);
  EXPECT_EQ(ReadFile(kBackup), GoldenBytes());
}

// Once the new file is renamed into place, a failed flush of the folder can no
// longer leave the old file unchanged: callers are told the step, and the editor
// still stops, as the new contents may not be on disk.
TEST_F(StructureFile, FailedFolderFlushComesAfterTheNewFileIsInPlace) {
  const EntryTable next = TableWithSlots({2});
  WriteFile(kFile, GoldenBytes());
  SaveResult result;
  {
    InjectedFolderSyncFailure failure(EIO);
    result = WriteFileSafely(kFile, EncodeStructure(next), Overwrite::Allowed);
  }
  EXPECT_EQ(result.Result, 160);
  EXPECT_EQ(result.Step, SaveStep::FlushFolder);
  EXPECT_EQ(ReadFile(kFile), EncodeStructure(next));
  EXPECT_EQ(ReadFile(kBackup), GoldenBytes());

  const EntryTable last = TableWithSlots({4});
  Ending ending;
  {
    InjectedFolderSyncFailure failure(EIO);
    ending = Save(last);
  }
  EXPECT_EQ(ending.ExitCode, 160);
  EXPECT_EQ(ending.Message, StopMessage(160, site::SaveFlushFolder));
  EXPECT_EQ(ReadFile(kFile), EncodeStructure(last));
  EXPECT_EQ(ReadFile(kBackup), EncodeStructure(next));
  EXPECT_EQ(OtherNames({kFile, kBackup}), std::vector<std::string>{});
}

TEST_F(StructureFile, SaveCreatesAMissingFileWithoutBackup) {
  const mode_t mask = umask(027);
  const Ending ending = Save(GoldenTable());
  umask(mask);
  ASSERT_FALSE(ending.Stopped);
  EXPECT_EQ(ReadFile(kFile), GoldenBytes());
  struct stat status {};
  ASSERT_EQ(stat(kFile, &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(OtherNames({kFile}), std::vector<std::string>{});
}

TEST_F(StructureFile, SaveKeepsTheFilePermissions) {
  WriteFile(kFile, GoldenBytes());
  ASSERT_EQ(chmod(kFile, 0604), 0);
  ASSERT_FALSE(Save(TableWithSlots({1})).Stopped);
  struct stat status {};
  ASSERT_EQ(stat(kFile, &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
  ASSERT_EQ(stat(kBackup, &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
}

TEST_F(StructureFile, SaveWritesThroughASymbolicLink) {
  std::filesystem::create_directory("board");
  WriteFile("board/area.dat", GoldenBytes());
  std::filesystem::create_symlink("board/area.dat", kFile);
  const EntryTable next = TableWithSlots({5});
  ASSERT_FALSE(Save(next).Stopped);
  EXPECT_TRUE(std::filesystem::is_symlink(kFile));
  EXPECT_EQ(std::filesystem::read_symlink(kFile), "board/area.dat");
  EXPECT_EQ(ReadFile("board/area.dat"), EncodeStructure(next));
  EXPECT_EQ(ReadFile("board/area.bak"), GoldenBytes());
  EXPECT_EQ(OtherNames({kFile, "board"}), std::vector<std::string>{});
  ASSERT_FALSE(Load().Stopped);
  EXPECT_EQ(table[5].Name.View(), "Slot 5");
}

TEST_F(StructureFile, SaveIntoAFolderOfThatNameFailsAndLeavesIt) {
  std::filesystem::create_directory(kFile);
  const Ending ending = Save(GoldenTable());
  EXPECT_EQ(ending.Message, StopMessage(5, site::SaveCreate));
  EXPECT_TRUE(std::filesystem::is_directory(kFile));
  EXPECT_TRUE(std::filesystem::is_empty(kFile));
  EXPECT_EQ(OtherNames({kFile}), std::vector<std::string>{});
}

TEST_F(StructureFile, SaveIntoARemovedFolderStopsWithThree) {
  ASSERT_EQ(rmdir(folder.c_str()), 0);
  const Ending ending = Save(GoldenTable());
  EXPECT_EQ(ending.Message, StopMessage(3, site::SaveCreate));
}

// The process may not grow a file past limit bytes: the kernel fails the write that
// would, as a full disk does.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t limit) {
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit low = previous;
    low.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &low);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
  }
  rlimit previous{};
  void (*previousHandler)(int) = nullptr;
};

TEST_F(StructureFile, SaveFailingHalfWayLeavesTheOldFileWhole) {
  WriteFile(kFile, GoldenBytes());
  WriteFile(kBackup, {1, 2, 3});
  Ending ending;
  {
    FileSizeLimit limit(1000);
    ending = Save(TableWithSlots({100}));
  }
  EXPECT_EQ(ending.ExitCode, 101);
  EXPECT_EQ(ending.Message, StopMessage(101, site::SaveWriteRecord));
  EXPECT_EQ(Trimmed(ProgressLine()), "Saving Directory Structure..");  // one dot written
  EXPECT_EQ(ReadFile(kFile), GoldenBytes());
  EXPECT_EQ(ReadFile(kBackup), (Bytes{1, 2, 3}));
  EXPECT_EQ(OtherNames({kFile, kBackup}), std::vector<std::string>{});
}

// The editor's terminal ends the process without unwinding, so a failed save must
// clean up before it stops, not in a destructor.
TEST_F(StructureFile, AStopForRealLeavesNoTemporaryFile) {
  const Bytes big = EncodeStructure(TableWithSlots({1000}));
  const struct {
    const char* what;
    Bytes old;
    int highest;    // of the table saved
    int linkError;  // 0: link() works
  } cases[] = {{"the new file does not fit", GoldenBytes(), 1000, 0},
               {"the backup copy does not fit", big, 1, EXDEV}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(kFile, c.old);
    const int highest = c.highest;
    const int linkError = c.linkError;
    const int code = ExitCodeOfChild([highest, linkError] {
      InjectedLinkFailure failure(linkError);
      FileSizeLimit limit(20000);
      SaveStructure(TableWithSlots({highest}));
    });
    EXPECT_EQ(code, 101);
    EXPECT_EQ(ReadFile(kFile), c.old);
    EXPECT_EQ(OtherNames({kFile}), std::vector<std::string>{});
  }
}

// Ctrl-Break is acted on at the next console write, which ends the process on the
// spot: the save's hidden file must go all the same. The break is requested the
// moment the save creates its first file in the folder (told by a directory
// notification signal), so it lands in the middle of the writing. Only the named form
// of the new file makes a name that early.
TEST_F(StructureFile, CtrlBreakDuringASaveLeavesNoTemporaryFile) {
  const Bytes old = GoldenBytes();
  WriteFile(kFile, old);
  const int code = ExitCodeOfChild([] {
    NoUnnamedFiles named;
    struct sigaction action {};
    action.sa_handler = [](int) { RequestBreak(); };
    action.sa_flags = SA_RESTART;
    sigaction(SIGIO, &action, nullptr);
    const int watched = open(".", O_RDONLY | O_DIRECTORY);
    if (watched < 0 || fcntl(watched, F_NOTIFY, DN_CREATE) != 0) _exit(91);
    SaveStructure(TableWithSlots({1000}));
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(ReadFile(kFile), old);
  EXPECT_EQ(OtherNames({kFile}), std::vector<std::string>{});
}

// The reports of the child process that ran a save on a small file system.
std::string Report(const Ending& ending, const Bytes& expectedFile) {
  return "exit " + std::to_string(ending.ExitCode) + ", " + ending.Message +
         (ReadFile(kFile) == expectedFile ? "file whole" : "file changed") +
         ", others: " + std::to_string(OtherNames({kFile, kBackup, "filler"}).size()) +
         ", backup " + (Exists(kBackup) ? "present" : "absent");
}

TEST_F(StructureFile, FullDiskFailsTheSaveAndKeepsTheFile) {
  bool skipped = false;
  const std::string report = InSmallFileSystem(
      256 * 1024,
      [] {
        ConsoleSession console;
        WriteFile(kFile, GoldenBytes());
        FillFileSystem(4096);
        const Ending ending = RunToEnd([] { SaveStructure(TableWithSlots({1000})); });
        return Report(ending, GoldenBytes());
      },
      skipped);
  if (skipped) GTEST_SKIP() << "no private tmpfs mount on this machine";
  EXPECT_EQ(report, "exit 101, " + StopMessage(101, site::SaveWriteRecord) +
                        "file whole, others: 0, backup absent");
}

// The backup is a second name of the old file, so it needs no room: a disk with room
// for the new file only still saves, and loses neither contents.
TEST_F(StructureFile, NoRoomForACopyStillSavesAndKeepsTheBackup) {
  bool skipped = false;
  const std::string report = InSmallFileSystem(
      256 * 1024,
      [] {
        ConsoleSession console;
        const Bytes old = EncodeStructure(TableWithSlots({1000}));
        WriteFile(kFile, old);
        FillFileSystem(8192);  // the new file fits, a copy of the old one does not
        const EntryTable next = TableWithSlots({1});
        const Ending ending = RunToEnd([&next] { SaveStructure(next); });
        return "exit " + std::to_string(ending.ExitCode) + ", " + ending.Message +
               (ReadFile(kFile) == EncodeStructure(next) ? "new file" : "file wrong") + ", " +
               (ReadFile(kBackup) == old ? "backup old" : "backup wrong") +
               ", others: " + std::to_string(OtherNames({kFile, kBackup, "filler"}).size());
      },
      skipped);
  if (skipped) GTEST_SKIP() << "no private tmpfs mount on this machine";
  EXPECT_EQ(report, "exit 0, new file, backup old, others: 0");
}

TEST_F(StructureFile, ReadOnlyFileSystemStopsWith150) {
  bool skipped = false;
  const std::string report = InSmallFileSystem(
      64 * 1024,
      [] {
        ConsoleSession console;
        WriteFile(kFile, GoldenBytes());
        if (!RemountReadOnly()) return std::string("remount failed");
        EntryTable table{};
        const Ending load = RunToEnd([&table] { LoadStructure(table); });
        const Ending save = RunToEnd([] { SaveStructure(TableWithSlots({1})); });
        return load.Message + Report(save, GoldenBytes());
      },
      skipped);
  if (skipped) GTEST_SKIP() << "no private tmpfs mount on this machine";
  EXPECT_EQ(report, StopMessage(150, site::LoadOpen) + kReadOnlyHint + "exit 150, " +
                        StopMessage(150, site::SaveCreate) +
                        "file whole, others: 0, backup absent");
}

}  // namespace
}  // namespace areaedit
