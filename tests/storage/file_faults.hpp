#pragma once
// Failures of single system calls of the file layer, for the cases a real file system
// cannot be made to show on demand. The test executable is linked with --wrap for the
// calls the layer makes to change the disk (see CMakeLists.txt), so they come here
// first; anything not injected goes on to the real call.

#include <functional>

namespace areaedit::testing {

// While it lives, every hard link of an existing name fails with error (an errno value).
struct InjectedLinkFailure {
  explicit InjectedLinkFailure(int error);
  ~InjectedLinkFailure();
};
// Only an fsync of a folder fails; files still reach the disk.
struct InjectedFolderSyncFailure {
  explicit InjectedFolderSyncFailure(int error);
  ~InjectedFolderSyncFailure();
};
// While it lives, the system seems to have no unnamed files (O_TMPFILE).
struct NoUnnamedFiles {
  NoUnnamedFiles();
  ~NoUnnamedFiles();
};

// Every wrapped call counts as one step. While armed, the step-th call from the arming
// on (counted from 1) is acted on instead of made: the process is killed (SIGKILL), the
// call fails with error, or action runs and then the call is made. With only, just the
// calls of that name ("write", "renameat"...) count.
enum class StepAction { Kill, Fail, Run };
struct StepFault {
  StepFault(int step, StepAction what, int error = 0, std::function<void()> action = {},
            const char* only = nullptr);
  ~StepFault();
  // The wrapped calls seen since the arming.
  static int Taken();
};

// While it lives, action runs at every fsync of a folder, before the real call.
struct FolderSyncAction {
  explicit FolderSyncAction(void (*action)());
  ~FolderSyncAction();
};

}  // namespace areaedit::testing
