/*
 * Puts a layer between the program's file calls and the system's, so that a test can make a chosen
 * call fail, kill the process there or run code of its own first. With the linker's wrap option a
 * call to a wrapped name lands in its __wrap_ function, which asks StepFails and then goes on to
 * the __real_ one. The guard objects set the variables below when constructed and switch them off
 * when destroyed. That state is shared by the whole process without a lock.
 */
#include "file_faults.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>

// The linker's names for the real calls.
extern "C" {
int __real_linkat(int fromFd, const char* from, int toFd, const char* to, int flags);  // NOLINT
int __real_fsync(int fd);                                                              // NOLINT
int __real_openat(int fd, const char* path, int flags, ...);                           // NOLINT
ssize_t __real_write(int fd, const void* data, size_t size);                           // NOLINT
ssize_t __real_pwrite(int fd, const void* data, size_t size, off_t at);                // NOLINT
int __real_close(int fd);                                                              // NOLINT
int __real_renameat(int fromFd, const char* from, int toFd, const char* to);           // NOLINT
int __real_renameat2(int fromFd, const char* from, int toFd, const char* to,           // NOLINT
                     unsigned flags);
int __real_unlinkat(int fd, const char* path, int flags);    // NOLINT
int __real_fchmod(int fd, mode_t mode);                      // NOLINT
int __real_fchown(int fd, uid_t owner, gid_t group);         // NOLINT
int __real_ftruncate(int fd, off_t length);                  // NOLINT
int __real_posix_fallocate(int fd, off_t at, off_t length);  // NOLINT
int __real_flock(int fd, int operation);                     // NOLINT
}

namespace areaedit::testing {
namespace {

int linkError = 0;
int folderSyncError = 0;
void (*folderSyncAction)() = nullptr;
bool noUnnamed = false;

// The one armed step. taken counts the calls that reach StepFails since arming, or just those
// named by only when it is set: step 3 with only "write" picks the third write.
struct Armed {
  bool on = false;
  int step = 0;
  int taken = 0;
  StepAction what = StepAction::Kill;
  int error = 0;
  std::function<void()> action;
  const char* only = nullptr;
} armed;

}  // namespace

// True when the call is to fail (errno set); kills or runs the action where asked.
bool StepFails(const char* call) {
  if (!armed.on) return false;
  if (armed.only != nullptr && std::strcmp(armed.only, call) != 0) return false;
  // Counting goes on after the chosen step, so the fault strikes once: with step 3, calls 1 and 2
  // pass, 3 is hit and 4 passes. Step 0 never strikes, as the first call already counts as 1.
  if (++armed.taken != armed.step) return false;
  switch (armed.what) {
    case StepAction::Kill:
      // SIGKILL cannot be caught, so no destructor or exit handler tidies up. The struck call is
      // not made: a kill at step 5 leaves the work of the first four.
      kill(getpid(), SIGKILL);
      return false;
    case StepAction::Fail:
      errno = armed.error;
      return true;
    case StepAction::Run:
      armed.on = false;  // the action's own calls do not count
      armed.action();
      armed.on = true;
      // The struck call still goes ahead, on whatever the action left behind.
      return false;
  }
  return false;
}

InjectedLinkFailure::InjectedLinkFailure(int error) {
  linkError = error;
}
// Clears the error instead of restoring an earlier one, so two of these guards must not overlap.
InjectedLinkFailure::~InjectedLinkFailure() {
  linkError = 0;
}

InjectedFolderSyncFailure::InjectedFolderSyncFailure(int error) {
  folderSyncError = error;
}
InjectedFolderSyncFailure::~InjectedFolderSyncFailure() {
  folderSyncError = 0;
}

FolderSyncAction::FolderSyncAction(void (*action)()) {
  folderSyncAction = action;
}
FolderSyncAction::~FolderSyncAction() {
  folderSyncAction = nullptr;
}

NoUnnamedFiles::NoUnnamedFiles() {
  noUnnamed = true;
}
NoUnnamedFiles::~NoUnnamedFiles() {
  noUnnamed = false;
}

StepFault::StepFault(int step, StepAction what, int error, std::function<void()> action,
                     const char* only) {
  // Replaces the whole record, so the count restarts at 0. The pointer only is kept as it is and
  // its text must outlive the guard; a string literal does.
  armed = {true, step, 0, what, error, std::move(action), only};
}
// Leaves the count alone, so Taken() can still be read after the guard is gone.
StepFault::~StepFault() {
  armed.on = false;
}
int StepFault::Taken() {
  return armed.taken;
}

}  // namespace areaedit::testing

using areaedit::testing::StepFails;

// Only a second name for an existing name fails: an unnamed new file is named through
// /proc with AT_SYMLINK_FOLLOW, and that still works.
extern "C" int __wrap_linkat(int fromFd, const char* from, int toFd, const char* to,  // NOLINT
                             int flags) {
  using areaedit::testing::linkError;
  // Refused ahead of StepFails, so this call is not counted as a step.
  if (linkError != 0 && (flags & AT_SYMLINK_FOLLOW) == 0) {
    errno = linkError;
    return -1;
  }
  if (StepFails("linkat")) return -1;
  return __real_linkat(fromFd, from, toFd, to, flags);
}

extern "C" int __wrap_fsync(int fd) {  // NOLINT
  using areaedit::testing::folderSyncAction;
  using areaedit::testing::folderSyncError;
  struct stat status {};
  const bool folder = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  // The action runs before each folder sync, even one about to fail with folderSyncError. When
  // fstat fails, folder is false and the real fsync reports the bad descriptor.
  if (folder && folderSyncAction != nullptr) folderSyncAction();
  if (folder && folderSyncError != 0) {
    errno = folderSyncError;
    return -1;
  }
  if (StepFails("fsync")) return -1;
  return __real_fsync(fd);
}

extern "C" int __wrap_openat(int fd, const char* path, int flags, ...) {  // NOLINT
  mode_t mode = 0;
  // The mode is passed only with these flags, and reading an argument that was not passed is
  // undefined. O_TMPFILE contains the O_DIRECTORY bit, so it needs the comparison with the whole
  // mask; a plain bit test would also match the opening of a folder.
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list rest;
    va_start(rest, flags);
    mode = static_cast<mode_t>(va_arg(rest, int));
    va_end(rest);
  }
  // Gives the error of a file system without unnamed files, so the caller takes the path it would
  // take there.
  if (areaedit::testing::noUnnamed && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  if (StepFails("openat")) return -1;
  return __real_openat(fd, path, flags, mode);
}

extern "C" ssize_t __wrap_write(int fd, const void* data, size_t size) {  // NOLINT
  // A failed step writes nothing at all; short writes are not simulated.
  if (StepFails("write")) return -1;
  return __real_write(fd, data, size);
}

extern "C" ssize_t __wrap_pwrite(int fd, const void* data, size_t size, off_t at) {  // NOLINT
  if (StepFails("pwrite")) return -1;
  return __real_pwrite(fd, data, size, at);
}

extern "C" int __wrap_close(int fd) {  // NOLINT
  if (StepFails("close")) {
    __real_close(fd);  // as the system does: the descriptor is gone all the same
    return -1;
  }
  return __real_close(fd);
}

extern "C" int __wrap_renameat(int fromFd, const char* from, int toFd, const char* to) {  // NOLINT
  // StepFails compares whole names, so a fault limited to "renameat" passes over renameat2.
  if (StepFails("renameat")) return -1;
  return __real_renameat(fromFd, from, toFd, to);
}

extern "C" int __wrap_renameat2(int fromFd, const char* from, int toFd,  // NOLINT
                                const char* to, unsigned flags) {
  if (StepFails("renameat2")) return -1;
  return __real_renameat2(fromFd, from, toFd, to, flags);
}

extern "C" int __wrap_unlinkat(int fd, const char* path, int flags) {  // NOLINT
  if (StepFails("unlinkat")) return -1;
  return __real_unlinkat(fd, path, flags);
}

extern "C" int __wrap_fchmod(int fd, mode_t mode) {  // NOLINT
  if (StepFails("fchmod")) return -1;
  return __real_fchmod(fd, mode);
}

extern "C" int __wrap_fchown(int fd, uid_t owner, gid_t group) {  // NOLINT
  if (StepFails("fchown")) return -1;
  return __real_fchown(fd, owner, group);
}

extern "C" int __wrap_ftruncate(int fd, off_t length) {  // NOLINT
  if (StepFails("ftruncate")) return -1;
  return __real_ftruncate(fd, length);
}

// posix_fallocate returns the error instead of setting errno.
extern "C" int __wrap_posix_fallocate(int fd, off_t at, off_t length) {  // NOLINT
  // StepFails has put the armed error in errno, so a step armed with ENOSPC returns ENOSPC here.
  if (StepFails("posix_fallocate")) return errno;
  return __real_posix_fallocate(fd, at, length);
}

extern "C" int __wrap_flock(int fd, int operation) {  // NOLINT
  // A failed step takes no lock; armed with EWOULDBLOCK it looks like a lock held elsewhere.
  if (StepFails("flock")) return -1;
  return __real_flock(fd, operation);
}
