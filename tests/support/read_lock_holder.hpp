#pragma once
// Another process that holds a read lock on a file, as any user who may only read it can
// take one (F_SETLK F_RDLCK on a descriptor open for reading, what lockf does): a read
// lock keeps every write lock out.

#include <sys/types.h>

#include <string>

namespace areaedit::testing {

struct ReadLockHolder {
  pid_t pid = -1;  // the holder, once it holds the lock; -1 if it could not take it
  int release[2] = {-1, -1};
  explicit ReadLockHolder(const std::string& path);
  ~ReadLockHolder();
  ReadLockHolder(const ReadLockHolder&) = delete;
  ReadLockHolder& operator=(const ReadLockHolder&) = delete;
};

}  // namespace areaedit::testing
