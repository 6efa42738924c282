// The structure file's write lock, tried as an attacker would: a reader holding every
// lock a reader can take beside two writers, a holder that forked and died, a save
// renaming its new file over the name while another writer waits, and a FUSE mount.
#include "storage/write_lock.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "storage/save_driver.hpp"
#include "storage/structure_folder.hpp"
#include "storage/structure_format.hpp"
#include "storage/writers_lock_file.hpp"
#include "storage_support.hpp"
#include "support/child_holder.hpp"
#include "support/two_users.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

LockResult TryLock(const std::string& path) {
  StructureFolder folder;
  if (folder.Open(path)) return {LockOutcome::Failed, -1};
  return folder.LockForWriting();
}

struct WriteLock : InTemporaryFolder {};

// Someone who may only read the file takes what a reader can: an fcntl read lock on it,
// and the flock on its folder that used to be the lock. Neither keeps a writer out,
// nor lets a second one in: the first writer holds the writers' lock file, which the
// reader can neither open nor lock, and a second writer is refused naming the first,
// before the first one's save and after it, when the lock has passed to the new file.
TEST_F(WriteLock, AReaderLetsOneWriterInAndKeepsNoSecondOut) {
  if (!RunsAsTwoUsers()) return;
  WriteFile(kFile, GoldenBytes());
  ASSERT_EQ(chmod(kFile, 0644), 0);
  ASSERT_EQ(chmod(".", 0755), 0);
  int writeLockRefused = 0;
  ChildHolder reader([&] {
    if (!ActAsOrdinaryUser()) return false;
    const int fd = open(kFile, O_RDONLY | O_CLOEXEC);
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    writeLockRefused = fcntl(fd, F_OFD_SETLK, &lock) != 0 && errno == EBADF;
    lock.l_type = F_RDLCK;
    return writeLockRefused && fcntl(fd, F_OFD_SETLK, &lock) == 0 &&
           flock(folder, LOCK_EX | LOCK_NB) == 0;
  });
  ASSERT_GT(reader.pid, 0) << "the reader could not take its locks";
  {
    StructureFolder first;
    ASSERT_FALSE(first.Open(kFile));
    const LockResult lock = first.LockForWriting();
    EXPECT_EQ(lock.Outcome, LockOutcome::Taken);
    EXPECT_FALSE(lock.BlockedByReader);
    EXPECT_TRUE(first.HoldsLock());
    const std::string lockFile = std::string(".vaskfile.history/") + kWritersLockName;
    struct stat made {};
    ASSERT_EQ(lstat(lockFile.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0600u) << "the file lets only its owner write";
    int status = 0;
    EXPECT_EQ(ReportOfChild(
                  [&] {
                    if (!ActAsOrdinaryUser()) return std::string("not made nobody");
                    std::string opened;
                    for (const int flags : {O_RDONLY, O_WRONLY, O_RDWR}) {
                      const int fd = open(lockFile.c_str(), flags | O_CLOEXEC);
                      if (fd >= 0) opened += "opened with " + std::to_string(flags) + "; ";
                    }
                    return opened;
                  },
                  status),
              "")
        << "the reader cannot open the writers' lock file, so cannot lock it";
    const std::vector<pid_t> us{getpid()};
    LockResult second = TryLock(kFile);
    EXPECT_EQ(second.Outcome, LockOutcome::HeldElsewhere);
    EXPECT_EQ(second.Holders, us);
    const Bytes next = EncodeStructure(TableWithSlots({3}));
    EXPECT_FALSE(RunSave(first, next, Overwrite::Allowed).Failed());
    EXPECT_EQ(ReadFile(kFile), next);
    second = TryLock(kFile);
    EXPECT_EQ(second.Outcome, LockOutcome::HeldElsewhere) << "after the save too";
    EXPECT_EQ(second.Holders, us);
  }
  EXPECT_EQ(TryLock(kFile).Outcome, LockOutcome::Taken) << "let go with the folder";
}

// A writer that waits beside a reader's lock for the one holding the lock file names
// that holder when it gives up, and leaves the lock file as it found it meanwhile: not
// given to its owner again at every try (which would change it under its holder).
TEST_F(WriteLock, AWaitLeavesTheLockFileAloneAndStillNamesTheHolder) {
  if (!RunsAsTwoUsers()) return;
  WriteFile(kFile, GoldenBytes());
  ASSERT_EQ(chmod(kFile, 0644), 0);
  ASSERT_EQ(chmod(".", 0755), 0);
  ChildHolder reader([] {
    if (!ActAsOrdinaryUser()) return false;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    const int fd = open(kFile, O_RDONLY | O_CLOEXEC);
    return fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0;
  });
  ASSERT_GT(reader.pid, 0);
  StructureFolder first;
  ASSERT_FALSE(first.Open(kFile));
  ASSERT_EQ(first.LockForWriting().Outcome, LockOutcome::Taken);
  const std::string lockFile = std::string(".vaskfile.history/") + kWritersLockName;
  struct stat before {};
  ASSERT_EQ(lstat(lockFile.c_str(), &before), 0);
  StructureFolder second;
  ASSERT_FALSE(second.Open(kFile));
  const LockResult waited = second.LockForWriting(2);
  EXPECT_EQ(waited.Outcome, LockOutcome::HeldElsewhere);
  EXPECT_EQ(waited.Holders, std::vector<pid_t>{getpid()});
  struct stat after {};
  ASSERT_EQ(lstat(lockFile.c_str(), &after), 0);
  EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
}

// The save locks its new file before the rename: once the name holds it, it is held,
// and a second writer is refused naming the saver.
TEST_F(WriteLock, TheLockPassesWithTheNameToTheSavedFile) {
  WriteFile(kFile, GoldenBytes());
  const Bytes next = EncodeStructure(TableWithSlots({4}));
  ChildHolder saver([&] {
    static StructureFolder folder;
    return !folder.Open(kFile) && folder.LockForWriting().Outcome == LockOutcome::Taken &&
           !RunSave(folder, next, Overwrite::Allowed).Failed();
  });
  ASSERT_GT(saver.pid, 0);
  ASSERT_EQ(ReadFile(kFile), next) << "the save put its file in place";
  const LockResult lock = TryLock(kFile);
  EXPECT_EQ(lock.Outcome, LockOutcome::HeldElsewhere);
  EXPECT_EQ(lock.Holders, std::vector<pid_t>{saver.pid});
}

// The holder forked and was killed: its child still holds the lock, and the refusal
// names the child, never the process that has ended.
TEST_F(WriteLock, AHolderThatEndedIsNeverNamed) {
  WriteFile(kFile, GoldenBytes());
  int heir[2];
  ASSERT_EQ(pipe(heir), 0);
  const pid_t parent = fork();
  if (parent == 0) {
    static StructureFolder folder;
    if (folder.Open(kFile) || folder.LockForWriting().Outcome != LockOutcome::Taken) _exit(1);
    const pid_t child = fork();
    if (child == 0) {
      pause();
      _exit(0);
    }
    if (write(heir[1], &child, sizeof child) != sizeof child) _exit(2);
    pause();
    _exit(0);
  }
  pid_t child = -1;
  ASSERT_EQ(read(heir[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  kill(parent, SIGKILL);
  waitpid(parent, nullptr, 0);
  const LockResult lock = TryLock(kFile);
  EXPECT_EQ(lock.Outcome, LockOutcome::HeldElsewhere);
  EXPECT_EQ(lock.Holders, std::vector<pid_t>{child});
  EXPECT_EQ(LockHolderText(lock.Holders, kFile),
            "another program (process " + std::to_string(child) + ")");
  kill(child, SIGKILL);
  for (int tries = 0; tries < 100 && TryLock(kFile).Outcome != LockOutcome::Taken; ++tries) {
    usleep(10000);  // the orphan is reaped by init, not by us
  }
  EXPECT_EQ(TryLock(kFile).Outcome, LockOutcome::Taken);
  EXPECT_EQ(LockHolderText({}, "my board/vaskfile.dat"),
            "another program ('fuser -v 'my board/vaskfile.dat'' may tell which)");
}

// Through a FUSE mount, where the file system is a user program's: two writers on the
// mount exclude each other all the same.
TEST_F(WriteLock, HoldsOnAFuseMount) {
  if (geteuid() != 0 || std::system("command -v bindfs >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "needs root and bindfs";
  }
  std::filesystem::create_directory("under");
  std::filesystem::create_directory("mount");
  WriteFile("under/vaskfile.dat", GoldenBytes());
  if (std::system("bindfs under mount >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no FUSE mount on this machine";
  }
  {
    ChildHolder first([] {
      static StructureFolder folder;
      return !folder.Open("mount/vaskfile.dat") &&
             folder.LockForWriting().Outcome == LockOutcome::Taken;
    });
    EXPECT_GT(first.pid, 0);
    const LockResult lock = TryLock("mount/vaskfile.dat");
    EXPECT_EQ(lock.Outcome, LockOutcome::HeldElsewhere);
    EXPECT_EQ(lock.Holders, std::vector<pid_t>{first.pid});
  }
  EXPECT_EQ(TryLock("mount/vaskfile.dat").Outcome, LockOutcome::Taken);
  EXPECT_EQ(umount2("mount", MNT_DETACH), 0);
}

TEST(WaitSeconds, ReadsWholeSecondsOrForever) {
  const struct {
    const char* text;
    bool read;
    int seconds;
  } cases[] = {{"forever", true, kWaitForever},
               {"0", true, 0},
               {"30", true, 30},
               {"86400", true, 86400},
               {"86401", false, 0},
               {"-1", false, 0},
               {"+5", false, 0},
               {"5s", false, 0},
               {"", false, 0}};
  for (const auto& c : cases) {
    int seconds = 0;
    EXPECT_EQ(ReadWaitSeconds(c.text, seconds), c.read) << c.text;
    if (c.read) {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
}

}  // namespace
}  // namespace areaedit
