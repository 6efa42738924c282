// The structure file's folder as someone who may write it sees it: links swapped in
// after the load, links of other users, a second writer, leftovers of killed saves.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "application/changed_file_prompt.hpp"
#include "application/load_and_save.hpp"
#include "file_faults.hpp"
#include "storage/file_errors.hpp"
#include "storage/input_file.hpp"
#include "storage/save_driver.hpp"
#include "storage/structure_folder.hpp"
#include "storage/structure_format.hpp"
#include "storage/write_lock.hpp"
#include "storage_support.hpp"
#include "support/child_holder.hpp"
#include "support/session.hpp"
#include "support/two_users.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

struct HostileFolder : InTemporaryFolder {
  ConsoleSession console;
  EntryTable table{};
  StructureFolder loaded;

  void SetUp() override {
    InTemporaryFolder::SetUp();
    // Everyone may write the board's folder, as on a shared board.
    ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
    std::filesystem::create_directory("rootonly");
    ASSERT_EQ(chmod("rootonly", 0700), 0);
    WriteFile("rootonly/secret", Chars("root's own secret"));
    ASSERT_EQ(chmod("rootonly/secret", 0600), 0);
  }

  Ending Load() {
    return RunToEnd([this] { LoadStructure(table, loaded); });
  }
  Ending Save(const EntryTable& from) {
    return RunToEnd([this, &from] { SaveStructure(from, loaded); });
  }
};

// A symbolic link at name pointing at target, owned by owner, put in place at once
// (made beside it and renamed over it, as an attacker would). Only its owner counts;
// its group stays the maker's, which an ordinary user may not give away.
void SwapInLink(const std::string& target, const std::string& name, uid_t owner) {
  const std::string made = name + ".new";
  std::filesystem::create_symlink(target, made);
  ASSERT_EQ(lchown(made.c_str(), owner, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(rename(made.c_str(), name.c_str()), 0);
}

void SwapInFile(const Bytes& bytes, const std::string& name) {
  WriteFile(name + ".new", bytes);
  ASSERT_EQ(rename((name + ".new").c_str(), name.c_str()), 0);
}

TEST_F(HostileFolder, ASwapAfterTheLoadIsNeverWrittenThrough) {
  if (!RunsAsTwoUsers()) return;
  const struct {
    const char* what;
    std::function<void()> swap;
  } cases[] = {
      {"a link to a root-only file", [] { SwapInLink("rootonly/secret", kFile, kNobody); }},
      {"a link of root's own", [] { SwapInLink("rootonly/secret", kFile, 0); }},
      {"a link to a file that does not exist", [] { SwapInLink("rootonly/new", kFile, kNobody); }},
      {"another file", [] { SwapInFile(Chars("the attacker's"), kFile); }},
      {"the same file written over in place", [] { WriteFile(kFile, Chars("the attacker's")); }},
      {"nothing", [] { std::filesystem::remove(kFile); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(kFile);
    std::filesystem::remove(kBackup);
    std::filesystem::remove("vaskfile-1.dat");
    WriteFile(kFile, GoldenBytes());
    ASSERT_FALSE(Load().Stopped);
    c.swap();
    const Bytes swapped = ReadFile(kFile);
    const EntryTable next = TableWithSlots({7});
    console.terminal.Type({Key::Char('k')});  // asked, the operator keeps the other file
    const Ending ending = Save(next);
    EXPECT_EQ(ending.ExitCode, kKeptChangedFileExitCode);
    EXPECT_EQ(ending.Message,
              "vaskfile.dat was replaced by another program while the editor ran, so it is left "
              "as it is; this run's tree is saved as vaskfile-1.dat.\r\n");
    EXPECT_EQ(ReadFile("vaskfile-1.dat"), EncodeStructure(next));
    EXPECT_EQ(ReadFile(kFile), swapped);
    EXPECT_EQ(ReadFile("rootonly/secret"), Chars("root's own secret"));
    EXPECT_FALSE(Exists("rootonly/secret.bak"));
    EXPECT_FALSE(Exists("rootonly/new"));
    EXPECT_FALSE(Exists(kBackup));
    EXPECT_EQ(OtherNames({kFile, "vaskfile-1.dat", "rootonly"}), std::vector<std::string>{});
  }
}

// The same swaps, and the operator would answer Replace: a file (or nothing) there is
// replaced, the other version kept as the backup; a link is never written through, and
// the run ends as if the operator had kept it, without asking.
TEST_F(HostileFolder, ReplacingASwappedFileNeverWritesThroughALink) {
  if (!RunsAsTwoUsers()) return;
  const struct {
    const char* what;
    std::function<void()> swap;
    bool replaced;
  } cases[] = {
      {"a link to a root-only file", [] { SwapInLink("rootonly/secret", kFile, kNobody); }, false},
      {"a link of root's own", [] { SwapInLink("rootonly/secret", kFile, 0); }, false},
      {"a link to a file that does not exist", [] { SwapInLink("rootonly/new", kFile, kNobody); },
       false},
      {"another file", [] { SwapInFile(Chars("the attacker's"), kFile); }, true},
      {"nothing", [] { std::filesystem::remove(kFile); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {kFile, kBackup, "vaskfile-1.dat"}) std::filesystem::remove(name);
    WriteFile(kFile, GoldenBytes());
    ASSERT_FALSE(Load().Stopped);
    c.swap();
    const Bytes swapped = ReadFile(kFile);
    const EntryTable next = TableWithSlots({7});
    const size_t keys = console.terminal.KeysLeft();
    console.terminal.Type({Key::Char('r')});
    const Ending ending = Save(next);
    EXPECT_EQ(console.terminal.KeysLeft(), keys + (c.replaced ? 0 : 1)) << "asked only for a file";
    if (c.replaced) {
      EXPECT_FALSE(ending.Stopped) << ending.Message;
      struct stat status {};
      ASSERT_EQ(lstat(kFile, &status), 0);
      EXPECT_TRUE(S_ISREG(status.st_mode));
      EXPECT_EQ(ReadFile(kFile), EncodeStructure(next));
      EXPECT_EQ(ReadFile(kBackup), swapped) << "the other version is the backup";
      EXPECT_FALSE(Exists("vaskfile-1.dat")) << "the copy goes once the file holds the tree";
    } else {
      EXPECT_EQ(ending.ExitCode, kKeptChangedFileExitCode);
      EXPECT_EQ(ReadFile("vaskfile-1.dat"), EncodeStructure(next));
      EXPECT_FALSE(Exists(kBackup));
    }
    EXPECT_EQ(ReadFile("rootonly/secret"), Chars("root's own secret"));
    EXPECT_FALSE(Exists("rootonly/secret.bak"));
    EXPECT_FALSE(Exists("rootonly/new"));
  }
}

// The swap lands in the middle of the save, after its first look at the name: as the
// name is opened to see that it may be written, while the new file is written (the
// backup sees it), or after the backup (the last look before the rename sees it), with
// either form of new file. A name that is gone, or a link, is as much another file as
// a file put in its place: the run's tree is kept beside it, never lost to a stop.
TEST_F(HostileFolder, ASwapDuringTheSaveIsCaughtBeforeTheRename) {
  const auto toFile = [] { SwapInFile(Chars("the attacker's"), kFile); };
  const auto toNothing = [] { std::filesystem::remove(kFile); };
  const auto toLink = [] { SwapInLink("rootonly/secret", kFile, geteuid()); };
  const struct {
    const char* what;
    bool named;
    const char* call;  // the swap comes just before this call ...
    int step;          // ... the step-th time it is made
    std::function<void()> swap;
  } cases[] = {
      {"writing an unnamed file", false, "write", 1, toFile},
      {"writing a named file", true, "write", 1, toFile},
      {"naming the unnamed file", false, "linkat", 2, toFile},  // the first is the backup's
      {"after the backup of a named file", true, "unlinkat", 1, toFile},  // its extra name goes
      // The first openat lists the folder for leftovers; the second opens the name.
      {"a link as the name is opened", false, "openat", 2, toLink},
      {"the file gone as the name is opened", false, "openat", 2, toNothing},
      {"a link as the backup is made", false, "linkat", 1, toLink},
      {"the file gone as the backup is made", false, "linkat", 1, toNothing},
      {"the file gone as the backup is copied", false, "openat", 4, toNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("vaskfile-1.dat");
    std::filesystem::remove(kBackup);
    std::filesystem::remove(kFile);
    WriteFile(kFile, GoldenBytes());
    ASSERT_FALSE(Load().Stopped);
    Ending ending;
    Bytes swapped;
    {
      std::optional<NoUnnamedFiles> noUnnamed;
      if (c.named) noUnnamed.emplace();
      // Without hard links the backup is a copy, which opens the name once more.
      std::optional<InjectedLinkFailure> noLinks;
      if (std::string_view(c.what).ends_with("copied")) noLinks.emplace(EPERM);
      StepFault swap(c.step, StepAction::Run, 0, c.swap, c.call);
      console.terminal.Type({Key::Char('k')});
      ending = Save(TableWithSlots({3}));
      swapped = ReadFile(kFile);
    }
    EXPECT_EQ(ending.ExitCode, kKeptChangedFileExitCode) << ending.Message;
    EXPECT_NE(swapped, EncodeStructure(TableWithSlots({3})));
    EXPECT_EQ(ReadFile("vaskfile-1.dat"), EncodeStructure(TableWithSlots({3})));
    EXPECT_EQ(ReadFile("rootonly/secret"), Chars("root's own secret"));
    if (Exists(kBackup)) {
      EXPECT_EQ(ReadFile(kBackup), GoldenBytes());
    }
    EXPECT_EQ(OtherNames({kFile, "vaskfile-1.dat", "rootonly", kBackup}),
              std::vector<std::string>{});
  }
}

// Anyone who may write the folder can hold the backup's name with a folder, or in a
// sticky folder with a file of their own, which no rename of the saver's replaces. The
// save still puts the run's tree in place, leaves what holds the name alone, and says
// that no backup was made; it does not stop and lose the run.
struct BackupNameHolder {
  const char* what;
  std::function<void()> hold;
  bool asOrdinaryUser;  // the save runs as kNobody, and the file is theirs
};

void ExpectASaveWithoutABackup(const BackupNameHolder& c) {
  constexpr int kNoBackupReported = 0;
  constexpr int kBackupReported = 91;
  constexpr int kCannotDropPrivileges = 90;
  SCOPED_TRACE(c.what);
  std::filesystem::remove(kFile);
  std::filesystem::remove_all(kBackup);
  WriteFile(kFile, GoldenBytes());
  if (c.asOrdinaryUser) {
    ASSERT_EQ(chown(kFile, kNobody, kNobody), 0);
  }
  c.hold();
  const EntryTable next = TableWithSlots({5});
  const int code = ExitCodeOfChild([&] {
    if (c.asOrdinaryUser && !ActAsOrdinaryUser()) _exit(kCannotDropPrivileges);
    EntryTable loaded{};
    StructureFolder kept;
    LoadStructure(loaded, kept);
    const SaveReport report = SaveStructure(next, kept);
    _exit(report.Backup.empty() ? kNoBackupReported : kBackupReported);
  });
  EXPECT_EQ(code, kNoBackupReported);
  EXPECT_EQ(ReadFile(kFile), EncodeStructure(next));
  if (std::filesystem::is_directory(kBackup)) {
    EXPECT_EQ(ReadFile(std::string(kBackup) + "/kept"),
              std::string_view(c.what).ends_with("file") ? Chars("theirs") : Bytes{});
  } else {
    EXPECT_EQ(ReadFile(kBackup), Chars("root's"));
  }
  EXPECT_EQ(OtherNames({kFile, kBackup, "rootonly"}), std::vector<std::string>{});
}

TEST_F(HostileFolder, ABackupNameHeldByAFolderLeavesTheSaveWithoutABackup) {
  const BackupNameHolder cases[] = {
      {"an empty folder", [] { std::filesystem::create_directory(kBackup); }, false},
      {"a folder holding a file",
       [] {
         std::filesystem::create_directory(kBackup);
         WriteFile(std::string(kBackup) + "/kept", Chars("theirs"));
       },
       false},
  };
  for (const auto& c : cases) ExpectASaveWithoutABackup(c);
}

TEST_F(HostileFolder, ABackupNameHeldByAnotherUsersFileLeavesTheSaveWithoutABackup) {
  if (!RunsAsTwoUsers()) return;
  ExpectASaveWithoutABackup({"another user's file in the sticky folder",
                             [] { WriteFile(kBackup, Chars("root's")); }, true});
}

// Started on a link that root made, to a file only root may read, which is swapped for
// the attacker's own file after the load: the path leads elsewhere now, so the operator
// is asked; replaced, the save goes to the file that was loaded, named where it is, as
// the file at the path is another user's, and the attacker's file learns nothing.
TEST_F(HostileFolder, ATrustedLinkSwappedAfterTheLoadSavesIntoTheLoadedFile) {
  if (!RunsAsTwoUsers()) return;  // the attacker's file is another user's
  const EntryTable old = TableWithSlots({2});
  WriteFile("rootonly/area.dat", EncodeStructure(old));
  std::filesystem::create_symlink("rootonly/area.dat", kFile);
  ASSERT_FALSE(Load().Stopped);
  SwapInFile(Chars("the attacker's"), kFile);
  ASSERT_EQ(lchown(kFile, kNobody, kNobody), 0);
  const EntryTable next = TableWithSlots({4});
  console.terminal.Type({Key::Char('r')});
  const Ending ending = Save(next);
  EXPECT_FALSE(ending.Stopped) << ending.Message;
  EXPECT_EQ(console.terminal.KeysLeft(), 0u) << "asked";
  EXPECT_FALSE(Exists("rootonly/area-1.dat"));
  EXPECT_EQ(ReadFile(kFile), Chars("the attacker's"));
  EXPECT_EQ(ReadFile("rootonly/area.dat"), EncodeStructure(next));
  EXPECT_EQ(ReadFile("rootonly/area.bak"), EncodeStructure(old));
}

// A symbolic link owned by user, made at once.
void MakeLink(const std::string& target, const std::string& name, uid_t user) {
  std::filesystem::remove(name);
  std::filesystem::create_symlink(target, name);
  ASSERT_EQ(lchown(name.c_str(), user, user), 0);
}

TEST_F(HostileFolder, ALinkOfAnotherUserIsRefusedAtTheLoad) {
  if (!RunsAsTwoUsers()) return;
  WriteFile("rootonly/area.dat", GoldenBytes());
  const struct {
    const char* what;
    std::function<void()> make;
    const char* refused;
  } cases[] = {
      {"the file itself", [] { MakeLink("rootonly/area.dat", kFile, kNobody); }, kFile},
      {"the second link of a chain whose first is root's own",
       [] {
         MakeLink("rootonly/area.dat", "hop", kNobody);
         MakeLink("hop", kFile, 0);
       },
       "hop"},
      {"a folder on the way of root's own link",
       [] {
         MakeLink("rootonly", "board", kNobody);
         MakeLink("board/area.dat", kFile, 0);
       },
       "board"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    for (int slot = 1; slot <= kSlotCount; ++slot) table[slot] = Entry{};
    table[9].InUse = 1;
    const Ending ending = Load();
    EXPECT_EQ(ending.ExitCode, kRefusedExitCode);
    EXPECT_EQ(ending.Message, std::string(c.refused) +
                                  " is a symbolic link owned by user 65534, neither the user "
                                  "running the editor nor root, so it is not followed; nothing "
                                  "was loaded and nothing is saved.\r\n");
    EXPECT_EQ(HighestSlotInUse(table), 0);
    // areactl reads and writes through the same rule.
    Bytes bytes;
    uint64_t length = 0;
    EXPECT_EQ(ReadFileStart(kFile, OpenFor::Reading, 100, bytes, length), Outcome::UntrustedLink);
    EXPECT_EQ(WriteFileSafely(kFile, {}, Overwrite::Allowed).Result, Outcome::UntrustedLink);
    EXPECT_EQ(ReadFile("rootonly/area.dat"), GoldenBytes());
    EXPECT_FALSE(Exists("rootonly/area.bak"));
  }
  // Root's own links all the way are followed, folders included.
  MakeLink("rootonly", "board", 0);
  ASSERT_FALSE(Load().Stopped);
  EXPECT_EQ(EncodeStructure(table), GoldenBytes());
  ASSERT_FALSE(Save(TableWithSlots({8})).Stopped);
  EXPECT_EQ(ReadFile("rootonly/area.dat"), EncodeStructure(TableWithSlots({8})));
  EXPECT_EQ(ReadFile("rootonly/area.bak"), GoldenBytes());
}

// A folder on the way swapped for another user's link in the instant between the look
// at it and its opening: the link is not followed, to read or to write.
TEST_F(HostileFolder, AFolderOnTheWaySwappedForALinkIsNotFollowed) {
  if (!RunsAsTwoUsers()) return;
  WriteFile("rootonly/vaskfile.dat", GoldenBytes());
  const std::string path = std::string("board/") + kFile;
  const struct {
    const char* what;
    std::function<Status()> call;
  } cases[] = {
      {"reading",
       [&path] {
         Bytes bytes;
         uint64_t length = 0;
         return ReadFileStart(path, OpenFor::Reading, 100, bytes, length);
       }},
      {"writing", [&path] { return WriteFileSafely(path, {}, Overwrite::Allowed).Result; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("board");
    std::filesystem::create_directory("board");
    WriteFile(path, Chars("the board's"));
    Status result;
    {
      // The first openat of the walk is the one of the folder on the way.
      StepFault swap(
          1, StepAction::Run, 0,
          [] {
            std::filesystem::remove_all("board");
            MakeLink("rootonly", "board", kNobody);
          },
          "openat");
      result = c.call();
    }
    EXPECT_EQ(result, Outcome::UntrustedLink);
    EXPECT_EQ(ReadFile("rootonly/vaskfile.dat"), GoldenBytes());
    EXPECT_FALSE(Exists("rootonly/vaskfile.bak"));
  }
}

// A pipe in the file's place would keep a plain open waiting for a writer forever.
TEST_F(HostileFolder, APipeInTheFilesPlaceIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(kFile, 0666), 0);
  const Ending ending = Load();
  EXPECT_EQ(ending.ExitCode, 5);
  Bytes bytes;
  uint64_t length = 0;
  EXPECT_EQ(ReadFileStart(kFile, OpenFor::Reading, 100, bytes, length), 5);
  EXPECT_EQ(WriteFileSafely(kFile, {}, Overwrite::Allowed).Result, 5);
}

// A child that holds the file's write lock until it is told to let go.
struct LockHolder : ChildHolder {
  LockHolder()
      : ChildHolder([] {
          static StructureFolder folder;
          return !folder.Open(kFile) && folder.LockForWriting().Outcome == LockOutcome::Taken;
        }) {}
};

TEST_F(HostileFolder, AnotherWriterIsToldApartAndNothingIsWritten) {
  WriteFile(kFile, GoldenBytes());
  ASSERT_FALSE(Load().Stopped);
  {
    LockHolder holder;
    ASSERT_GT(holder.pid, 0);
    StructureFolder other;
    ASSERT_EQ(other.Open(kFile), 0);
    const LockResult lock = other.LockForWriting();
    EXPECT_EQ(lock.Outcome, LockOutcome::HeldElsewhere);
    EXPECT_EQ(lock.Holders, std::vector<pid_t>{holder.pid});
    EXPECT_EQ(WriteFileSafely(kFile, {}, Overwrite::Allowed).Result, Outcome::LockHeld);
    const Ending ending = Save(TableWithSlots({5}));
    EXPECT_EQ(ending.ExitCode, kLockHeldExitCode);
    EXPECT_EQ(ending.Message,
              "vaskfile.dat is being written by another program, so it is left as it is; this "
              "run's tree is saved as vaskfile-1.dat.\r\n");
    EXPECT_EQ(ReadFile(kFile), GoldenBytes());
    EXPECT_EQ(ReadFile("vaskfile-1.dat"), EncodeStructure(TableWithSlots({5})));
  }
  // Once the other writer is gone, the same folder saves; taking the lock again through
  // it is no conflict with itself.
  ASSERT_EQ(loaded.LockForWriting().Outcome, LockOutcome::Taken);
  EXPECT_FALSE(Save(TableWithSlots({6})).Stopped);
  EXPECT_EQ(ReadFile(kFile), EncodeStructure(TableWithSlots({6})));
}

// What a killed save left (a regular file of the pattern, the file owner's or root's,
// locked by nobody) goes at the next save under the lock. What only looks like it stays:
// another user's file of the pattern, a link, a folder, a live saver's new file (locked
// while its maker lives), and names off the pattern.
TEST_F(HostileFolder, LeftoversOfKilledSavesGoAtTheNextSave) {
  if (!RunsAsTwoUsers()) return;  // another user's file of the pattern must stay
  WriteFile(kFile, GoldenBytes());
  WriteFile(".vaskfile.dat.a1B2c3", {1});
  WriteFile(".vaskfile.bak.ZZZZZZ", {2});
  std::filesystem::create_symlink("rootonly/secret", ".vaskfile.dat.link00");
  WriteFile(".vaskfile.dat.ABCDEF", {7});
  ASSERT_EQ(chown(".vaskfile.dat.ABCDEF", kNobody, kNobody), 0);
  WriteFile(".vaskfile.dat.living", {8});
  ChildHolder saver([] {
    static const int fd = open(".vaskfile.dat.living", O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0;
  });
  ASSERT_GT(saver.pid, 0);
  // Not of the pattern, or not a file: kept.
  WriteFile(".vaskfile.dat.a1B2c", {3});
  WriteFile(".vaskfile.dat.a1B2c3d", {4});
  WriteFile(".vaskfile.dat.a1-2c3", {5});
  WriteFile("vaskfile.dat.a1B2c3", {6});
  std::filesystem::create_directory(".vaskfile.dat.folder");
  ASSERT_FALSE(Save(TableWithSlots({1})).Stopped);
  EXPECT_EQ(ReadFile("rootonly/secret"), Chars("root's own secret"));
  std::vector<std::string> kept = OtherNames({kFile, kBackup, "rootonly"});
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{".vaskfile.dat.ABCDEF", ".vaskfile.dat.a1-2c3",
                                            ".vaskfile.dat.a1B2c", ".vaskfile.dat.a1B2c3d",
                                            ".vaskfile.dat.folder", ".vaskfile.dat.link00",
                                            ".vaskfile.dat.living", "vaskfile.dat.a1B2c3"}));
}

}  // namespace
}  // namespace areaedit
