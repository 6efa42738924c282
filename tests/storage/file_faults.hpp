#pragma once
// Failures of single system calls of the file layer, for the cases a real file system
// cannot be made to show on demand. The test executable is linked with --wrap for
// link and fsync, so the file layer's calls come here first; anything not injected
// goes on to the real call.

namespace areaedit::testing {

// While it lives, every link() fails with error (an errno value).
struct InjectedLinkFailure {
  explicit InjectedLinkFailure(int error);
  ~InjectedLinkFailure();
};
// Only an fsync of a folder fails; files still reach the disk.
struct InjectedFolderSyncFailure {
  explicit InjectedFolderSyncFailure(int error);
  ~InjectedFolderSyncFailure();
};

// While it lives, action runs at every fsync of a folder, before the real call.
struct FolderSyncAction {
  explicit FolderSyncAction(void (*action)());
  ~FolderSyncAction();
};

}  // namespace areaedit::testing
