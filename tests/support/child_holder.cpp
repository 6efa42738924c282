/*
 * Forks a child that runs the caller's setup, reports success as one byte through a pipe, then
 * blocks on a second pipe until the destructor writes to it and reaps the child.
 */
#include "support/child_holder.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace areaedit::testing {

ChildHolder::ChildHolder(const std::function<bool()>& setUp) {
  int ready[2];
  if (pipe(ready) != 0 || pipe(release) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    char byte = 0;
    if (!setUp()) _exit(1);
    if (write(ready[1], "x", 1) != 1 || read(release[0], &byte, 1) < 0) _exit(2);
    _exit(0);
  }
  char byte = 0;
  // With the parent's write end closed, a child that exits without reporting makes the read below
  // return 0 instead of blocking.
  close(ready[1]);
  if (child > 0 && read(ready[0], &byte, 1) == 1) pid = child;
  close(ready[0]);
  if (child > 0 && pid < 0) waitpid(child, nullptr, 0);
}

ChildHolder::~ChildHolder() {
  if (pid > 0 && write(release[1], "x", 1) != 1) kill(pid, SIGKILL);
  if (pid > 0) waitpid(pid, nullptr, 0);
  close(release[0]);
  close(release[1]);
}

ReadLockHolder::ReadLockHolder(const std::string& path)
    : ChildHolder([&path] {
        // The zeroed start and length cover the whole file; fd stays open because closing it would
        // drop the lock.
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        return fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
      }) {}

}  // namespace areaedit::testing
