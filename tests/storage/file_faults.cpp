#include "file_faults.hpp"

#include <sys/stat.h>

#include <cerrno>

extern "C" int __real_link(const char* from, const char* to);  // NOLINT: the linker's names
extern "C" int __real_fsync(int fd);                           // NOLINT

namespace areaedit::testing {
namespace {

int linkError = 0;
int folderSyncError = 0;
void (*folderSyncAction)() = nullptr;

}  // namespace

InjectedLinkFailure::InjectedLinkFailure(int error) {
  linkError = error;
}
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

}  // namespace areaedit::testing

extern "C" int __wrap_link(const char* from, const char* to) {  // NOLINT
  using areaedit::testing::linkError;
  if (linkError != 0) {
    errno = linkError;
    return -1;
  }
  return __real_link(from, to);
}

extern "C" int __wrap_fsync(int fd) {  // NOLINT
  using areaedit::testing::folderSyncAction;
  using areaedit::testing::folderSyncError;
  struct stat status {};
  const bool folder = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
  if (folder && folderSyncAction != nullptr) folderSyncAction();
  if (folder && folderSyncError != 0) {
    errno = folderSyncError;
    return -1;
  }
  return __real_fsync(fd);
}
