#pragma once
// Another process that takes something (a lock, most often) and keeps it until it is
// let go: what a second program, or a second user's, holds while a test goes on.

#include <sys/types.h>

#include <functional>
#include <string>

namespace areaedit::testing {

struct ChildHolder {
  pid_t pid = -1;  // the child, once setUp succeeded in it; -1 if it did not
  int release[2] = {-1, -1};
  // setUp runs in the child; what it takes stays taken until the child is let go, so
  // it keeps what it opens in statics (the child ends with _exit, which unwinds nothing).
  explicit ChildHolder(const std::function<bool()>& setUp);
  ~ChildHolder();
  ChildHolder(const ChildHolder&) = delete;
  ChildHolder& operator=(const ChildHolder&) = delete;
};

// A read lock on a file, as any user who may only read it can take one (F_SETLK F_RDLCK
// on a descriptor open for reading, what lockf does): a read lock keeps every write lock
// out.
struct ReadLockHolder : ChildHolder {
  explicit ReadLockHolder(const std::string& path);
};

}  // namespace areaedit::testing
