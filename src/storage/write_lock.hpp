#pragma once
// The structure file's write lock: one writer at a time, whatever program it is.
//
// It is an open-file-description write lock on the file itself (fcntl F_OFD_SETLK), so
// only someone who may open the file for writing can take it, it goes with the process
// (a kill leaves nothing on disk), and it works where the folder cannot be locked, over
// NFS (two nodes sharing the folder exclude each other) and on FUSE mounts. A save
// takes the same lock on its new file before renaming it into place, so the lock
// passes to the file the name then holds; a locker checks after taking it that the
// name still holds the file it locked, and tries again if not.
//
// A reader cannot take a write lock, but may hold a read lock, which the system lets
// block a write lock. Writers never take read locks, so a lock that blocks only as a
// read lock is no writer's. To keep writers apart all the same, every writer also
// takes the writers' lock file (writers_lock_file.hpp), which no reader can open: a
// writer that meets only a reader's lock on the file, and holds the lock file, is as
// locked as one that holds both. Where the lock file cannot be had either (no history
// folder can be made, say), the lock is taken as unavailable and the save's own checks
// (the file's identity and contents) still stand between two writers; going on
// unlocked is never silent: the editor shows it on its panel and areactl warns, naming
// the reader where the system tells.

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace areaedit {

enum class LockOutcome {
  Taken,          // this process holds it now (or held it already)
  HeldElsewhere,  // another writer holds it
  Unavailable,    // nothing to lock (no file yet, or not one that may be written), the
                  // file system has no locks, or only a reader's lock is in the way
  Failed,         // any other failure, with its error number
};

struct LockResult {
  LockOutcome Outcome = LockOutcome::Taken;
  int Error = 0;                     // for Failed
  std::vector<pid_t> Holders = {};   // for HeldElsewhere (the writers) and BlockedByReader (the
                                     // readers): the live processes that hold the lock in the
                                     // way, where the system tells (never on another node of a
                                     // network file system); empty otherwise
  bool BlockedByReader = false;      // for Unavailable: a reader's lock was in the way
  bool NoFileYet = false;            // for Unavailable: nothing at the name to lock
  std::string LockFileProblem = {};  // for BlockedByReader: why the writers' lock file
                                     // could not be had instead
};

class StructureFolder;
class WritersLockFile;

// Whether a locker that got result goes on without the lock although there is a file that
// another writer may be changing: every Unavailable but an absent file.
bool GoesOnUnlocked(const LockResult& result);

// The exit code of both programs when another writer holds the lock (sysexits'
// EX_TEMPFAIL: try again later).
inline constexpr int kLockHeldExitCode = 75;

// How long a locker waits for a lock held by another writer.
inline constexpr int kNoWait = 0;
inline constexpr int kWaitForever = -1;

// The value of a --wait[=SECONDS] option as given ("forever" for --wait alone): true with
// seconds set for a whole number of seconds (0 waits not at all) or "forever".
bool ReadWaitSeconds(const std::string& text, int& seconds);

// Told once, with who is in the way, when a locker begins to wait for another writer.
using LockWaitNotice = std::function<void(const LockResult& held)>;

// Takes the write lock on folder's file and the writers' lock file, waiting up to
// waitSeconds (kNoWait, kWaitForever, or a number of seconds) while another writer
// holds either; onWait, where given, hears when the wait begins. lockFd is the descriptor that
// holds the file's lock, -1 where only the lock file is held (a reader's lock is in the way), which
// the caller keeps open for as long as it means to hold the lock; writers holds the lock file.
// Taken when this process holds them already, and the names still lead to what it holds.
LockResult TakeWriteLock(const StructureFolder& folder, int waitSeconds, int& lockFd,
                         WritersLockFile& writers, const LockWaitNotice& onWait = {});

// One try of the whole-file write lock on fd, open for writing: 0, or the error number
// (EAGAIN or EACCES while someone else's lock is in the way).
int TryWriteLockOn(int fd);
// Whether an error number of TryWriteLockOn means the file system has no such locks.
bool NoLocksHere(int code);
// After TryWriteLockOn found a lock in the way on fd (file its status): whether a
// writer holds it (HeldElsewhere, the writers) or only a reader does (Unavailable with
// BlockedByReader, the readers). Without nameHolders the holders are not looked up
// (a walk of every process's descriptors), for a wait's later tries.
LockResult WhoKeepsLockOut(int fd, const struct stat& file, bool nameHolders = true);

// Whether lockFd is still the file that name in folderFd holds.
bool NameHoldsLockedFile(int folderFd, const std::string& name, int lockFd);

// Who holds a lock, for messages: "another program (process 1234)", "another program
// (processes 1234, 1240)", or where the system does not tell (a process on another node
// of a network file system, or of a user whose processes cannot be read) "another
// program ('fuser -v PATH' may tell which)". A process that has ended is never named.
std::string LockHolderText(const std::vector<pid_t>& holders, const std::string& path);

// The line a waiting locker shows, so that a wait is not taken for a hang and the sysop
// knows whom to ask: "waiting for another program (process 1234), which holds PATH for
// writing, at most 5 seconds (Ctrl+C gives up)".
std::string LockWaitText(const LockResult& held, const std::string& path, int waitSeconds);
// What a refusal after a wait of waitSeconds (a number) says in place of advising a
// wait: "waited 5 seconds for it".
std::string WaitedText(int waitSeconds);

// Takes the write lock on a new file (open for writing) that nobody else can know yet;
// 0, or an error number. A file system without locks counts as done.
[[nodiscard]] int LockNewFile(int fd);

}  // namespace areaedit
