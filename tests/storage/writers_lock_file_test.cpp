// The writers' lock file, tried as an attacker would: what others plant at its name
// while a reader's lock keeps the structure file's own lock out.
#include "storage/writers_lock_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "storage/save_driver.hpp"
#include "storage/structure_folder.hpp"
#include "storage/structure_format.hpp"
#include "storage_support.hpp"
#include "support/child_holder.hpp"
#include "support/two_users.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

// In a child that is nobody from then on: opens path with flags and takes an
// open-file-description lock of type on it, kept until the child is let go.
bool HoldAsNobody(const std::string& path, int flags, short type) {
  if (!ActAsOrdinaryUser()) return false;
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  return fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

struct Planted {
  const char* what;
  // Puts it at the lock file's name at; may start a holder of nobody's.
  std::function<bool(const std::string& at, std::optional<ChildHolder>& holder)> plant;
  const char* problem;  // what the writer says of it
};

struct FileState {
  Bytes contents;
  mode_t mode = 0;
  uid_t owner = 0;
  bool operator==(const FileState&) const = default;
};
FileState StateOf(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0) return {};
  return {ReadFile(path), status.st_mode, status.st_uid};
}

struct WritersLockFileTest : InTemporaryFolder {};

// A reader holds a read lock on the structure file, so only the lock file could keep
// writers apart; at its name stands what another user, or a writer gone wrong, put
// there. None of it is followed, trusted or waited for: the writer goes on as it would
// without a lock file, unlocked and saying what is in the way, nothing outside the
// history folder is touched, and without the reader the file's own lock is taken.
TEST_F(WritersLockFileTest, NothingPlantedAtItsNameBlocksOrMisleadsAWriter) {
  if (!RunsAsTwoUsers()) return;
  ASSERT_EQ(chmod(".", 0755), 0);
  WriteFile("outside", Chars("someone's file"));
  ASSERT_EQ(chmod("outside", 0644), 0);
  const FileState outside = StateOf("outside");
  const Planted cases[] = {
      {"another user's file, which they hold",
       [](const std::string& at, std::optional<ChildHolder>& holder) {
         WriteFile(at, {});
         if (chown(at.c_str(), kNobody, kNobody) != 0 || chmod(at.c_str(), 0666) != 0) return false;
         holder.emplace([at] { return HoldAsNobody(at, O_RDWR, F_WRLCK); });
         return holder->pid > 0;
       },
       "belongs to user 65534"},
      {"a link to a file outside",
       [](const std::string& at, std::optional<ChildHolder>&) {
         return symlink("../../outside", at.c_str()) == 0;
       },
       "is a symbolic link"},
      {"a link to nowhere",
       [](const std::string& at, std::optional<ChildHolder>&) {
         return symlink("../../made-through-a-link", at.c_str()) == 0;
       },
       "is a symbolic link"},
      {"a pipe",
       [](const std::string& at, std::optional<ChildHolder>&) {
         return mkfifo(at.c_str(), 0666) == 0;
       },
       "is not a plain file"},
      {"a hard link of a file outside",
       [](const std::string& at, std::optional<ChildHolder>&) {
         return link("outside", at.c_str()) == 0;
       },
       "has other names"},
      {"our own, kept open by a reader from when it let readers in",
       [](const std::string& at, std::optional<ChildHolder>& holder) {
         WriteFile(at, {});
         if (chmod(at.c_str(), 0666) != 0) return false;
         holder.emplace([at] { return HoldAsNobody(at, O_RDONLY, F_RDLCK); });
         return holder->pid > 0;
       },
       "is held with a read lock"},
  };
  int n = 0;
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string here = "case" + std::to_string(++n);
    const std::string file = here + "/" + kFile;
    const std::string at = here + "/.vaskfile.history/" + kWritersLockName;
    ASSERT_EQ(mkdir(here.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((here + "/.vaskfile.history").c_str(), 0755), 0);
    WriteFile(file, GoldenBytes());
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    std::optional<ChildHolder> holder;
    ASSERT_TRUE(c.plant(at, holder));
    const FileState planted = StateOf(at);
    {
      ChildHolder reader([file] { return HoldAsNobody(file, O_RDONLY, F_RDLCK); });
      ASSERT_GT(reader.pid, 0);
      StructureFolder writer;
      ASSERT_FALSE(writer.Open(file));
      const LockResult lock = writer.LockForWriting(1);
      EXPECT_EQ(lock.Outcome, LockOutcome::Unavailable);
      EXPECT_TRUE(lock.BlockedByReader);
      EXPECT_NE(lock.LockFileProblem.find(std::string(kWritersLockName) + " " + c.problem),
                std::string::npos)
          << lock.LockFileProblem;
      const Bytes next = EncodeStructure(TableWithSlots({3}));
      EXPECT_FALSE(RunSave(writer, next, Overwrite::Allowed).Failed());
      EXPECT_EQ(ReadFile(file), next);
    }
    StructureFolder alone;
    ASSERT_FALSE(alone.Open(file));
    EXPECT_EQ(alone.LockForWriting().Outcome, LockOutcome::Taken) << "without the reader";
    EXPECT_EQ(StateOf("outside"), outside);
    EXPECT_FALSE(Exists("made-through-a-link"));
    if (n == 1) {
      EXPECT_EQ(StateOf(at), planted) << "another user's file is left as it was";
    }
    if (n == 6) {
      EXPECT_EQ(StateOf(at).mode & 07777, 0600u) << "our own is narrowed";
    }
  }
}

// In a board folder shared by a group of operators, the lock file takes the file's
// group and lets the group in: beside a reader, root and an operator of the group
// exclude each other.
TEST_F(WritersLockFileTest, TheFilesGroupOfWritersSharesIt) {
  if (!RunsAsTwoUsers()) return;
  constexpr gid_t kOperators = 4321;
  ASSERT_EQ(chown(".", 0, kOperators), 0);
  ASSERT_EQ(chmod(".", 02775), 0);
  WriteFile(kFile, GoldenBytes());
  ASSERT_EQ(chown(kFile, 0, kOperators), 0);
  ASSERT_EQ(chmod(kFile, 0664), 0);
  ChildHolder reader([] { return HoldAsNobody(kFile, O_RDONLY, F_RDLCK); });
  ASSERT_GT(reader.pid, 0);
  const auto operatorsLock = [] {
    int status = 0;
    return ReportOfChild(
        [] {
          if (!ActAsOrdinaryUser({kOperators})) return std::string("not made an operator");
          StructureFolder folder;
          if (folder.Open(kFile)) return std::string("not opened");
          const LockResult lock = folder.LockForWriting();
          return std::to_string(static_cast<int>(lock.Outcome)) + " " + lock.LockFileProblem;
        },
        status);
  };
  const std::string held = std::to_string(static_cast<int>(LockOutcome::HeldElsewhere)) + " ";
  const std::string taken = std::to_string(static_cast<int>(LockOutcome::Taken)) + " ";
  {
    StructureFolder root;
    ASSERT_FALSE(root.Open(kFile));
    ASSERT_EQ(root.LockForWriting().Outcome, LockOutcome::Taken);
    struct stat made {};
    ASSERT_EQ(lstat((std::string(".vaskfile.history/") + kWritersLockName).c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0660u);
    EXPECT_EQ(made.st_gid, kOperators);
    EXPECT_EQ(operatorsLock(), held) << "root holds it";
  }
  EXPECT_EQ(operatorsLock(), taken) << "root let go";
}

// Whoever may open the lock file could write the structure file anyway, and whoever
// may only read that cannot open it at all.
TEST(WritersLockMode, GivesEachClassReadAndWriteOnlyWhereItMayWriteTheFile) {
  const struct {
    mode_t file;
    bool sameGroup;
    mode_t lock;
  } cases[] = {{0644, true, 0600}, {0664, true, 0660}, {0664, false, 0600}, {0666, true, 0666},
               {0640, true, 0600}, {0620, true, 0660}, {0602, true, 0606},  {0400, true, 0600}};
  for (const auto& c : cases) {
    const HistoryOwner file{1000, 100, c.file};
    EXPECT_EQ(WritersLockMode(file, c.sameGroup ? 100 : 200), c.lock)
        << std::oct << c.file << (c.sameGroup ? "" : " in another group");
  }
}

// In a folder everyone may write, a user who may only read the file puts something of
// their own at the history's name before any save, then holds a read lock on the file.
// Root's writer moves it aside whole (never into or through it), makes its own history
// and lock file, and keeps a second writer out; nothing outside is touched.
TEST_F(WritersLockFileTest, WhatAReaderPutsAtTheHistorysNameIsMovedAsideNotObeyed) {
  if (!RunsAsTwoUsers()) return;
  ASSERT_EQ(chmod(".", 0755), 0);
  std::filesystem::create_directory("elsewhere");
  WriteFile("outside", Chars("someone's file"));
  ASSERT_EQ(chmod("outside", 0644), 0);
  const FileState outside = StateOf("outside");
  const struct {
    const char* what;
    std::function<bool(const std::string& at)> plant;
  } cases[] = {
      {"a folder with a file in it",
       [](const std::string& at) {
         if (mkdir(at.c_str(), 0777) != 0) return false;
         WriteFile(at + "/theirs", Chars("kept"));
         return true;
       }},
      {"a file",
       [](const std::string& at) {
         WriteFile(at, Chars("x"));
         return true;
       }},
      {"a pipe", [](const std::string& at) { return mkfifo(at.c_str(), 0666) == 0; }},
      {"a link to a folder outside",
       [](const std::string& at) { return symlink("../elsewhere", at.c_str()) == 0; }},
      {"a link to a file outside",
       [](const std::string& at) { return symlink("../outside", at.c_str()) == 0; }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string here = "shared" + std::to_string(++n);
    const std::string file = here + "/" + kFile;
    const std::string at = here + "/.vaskfile.history";
    ASSERT_EQ(mkdir(here.c_str(), 0755), 0);
    ASSERT_EQ(chmod(here.c_str(), 01777), 0);
    WriteFile(file, GoldenBytes());
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    ASSERT_TRUE(c.plant(at));
    ASSERT_EQ(lchown(at.c_str(), kNobody, kNobody), 0);
    struct stat planted {};
    ASSERT_EQ(lstat(at.c_str(), &planted), 0);
    ChildHolder reader([file] { return HoldAsNobody(file, O_RDONLY, F_RDLCK); });
    ASSERT_GT(reader.pid, 0);
    StructureFolder first;
    ASSERT_FALSE(first.Open(file));
    const LockResult taken = first.LockForWriting();
    EXPECT_EQ(taken.Outcome, LockOutcome::Taken) << taken.LockFileProblem;
    EXPECT_FALSE(taken.BlockedByReader);
    StructureFolder second;
    ASSERT_FALSE(second.Open(file));
    EXPECT_EQ(second.LockForWriting().Outcome, LockOutcome::HeldElsewhere);
    struct stat made {};
    ASSERT_EQ(lstat(at.c_str(), &made), 0);
    EXPECT_TRUE(S_ISDIR(made.st_mode));
    EXPECT_EQ(made.st_uid, 0u);
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(here)) {
      const std::string name = entry.path().filename();
      if (name.rfind(".vaskfile.history.refused.", 0) != 0) continue;
      ++aside;
      struct stat moved {};
      ASSERT_EQ(lstat(entry.path().c_str(), &moved), 0);
      EXPECT_EQ(moved.st_ino, planted.st_ino);
      EXPECT_EQ(moved.st_uid, kNobody);
      EXPECT_EQ(moved.st_mode, planted.st_mode);
      if (S_ISDIR(moved.st_mode)) {
        EXPECT_EQ(ReadFile(entry.path().string() + "/theirs"), Chars("kept"));
      }
    }
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(StateOf("outside"), outside);
    EXPECT_TRUE(std::filesystem::is_empty("elsewhere"));
  }
}

}  // namespace
}  // namespace areaedit
