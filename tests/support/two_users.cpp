#include "support/two_users.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace areaedit::testing {
namespace {

// User and group ids 1 to this many stand for other users in the namespace.
constexpr unsigned long kOtherIds = 65535;

std::optional<unsigned long> Number(std::string_view text) {
  unsigned long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The start of the first range of at least kOtherIds subordinate ids that file (lines
// of "user:start:count", the user by name or number) gives the user.
std::optional<unsigned long> SubordinateStart(const char* file, const std::string& name, uid_t id) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t first = line.find(':');
    const size_t second = line.find(':', first == std::string::npos ? first : first + 1);
    if (second == std::string::npos) continue;
    const std::string owner = line.substr(0, first);
    if (owner != name && owner != std::to_string(id)) continue;
    const auto start = Number(std::string_view(line).substr(first + 1, second - first - 1));
    const auto count = Number(std::string_view(line).substr(second + 1));
    if (start && count && *count >= kOtherIds) return start;
  }
  return std::nullopt;
}

// GTEST_SKIP returns from the function it stands in, so it stands in one of its own.
void Skip(const std::string& why) {
  GTEST_SKIP() << why;
}

// Runs mapper (newuidmap or newgidmap) to give the namespace of process child its ids:
// 0 is own, 1 to kOtherIds the subordinate ids from start on.
bool MapIds(const char* mapper, pid_t child, unsigned long own, unsigned long start) {
  const std::string arguments[] = {
      std::to_string(child),    "0", std::to_string(own), "1", "1", std::to_string(start),
      std::to_string(kOtherIds)};
  const pid_t pid = fork();
  if (pid == 0) {
    const char* argv[] = {mapper,
                          arguments[0].c_str(),
                          arguments[1].c_str(),
                          arguments[2].c_str(),
                          arguments[3].c_str(),
                          arguments[4].c_str(),
                          arguments[5].c_str(),
                          arguments[6].c_str(),
                          nullptr};
    execvp(mapper, const_cast<char* const*>(argv));
    _exit(127);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// The child: a user namespace of its own, told to the parent through ready; once the
// parent has mapped its ids (a byte on go), this test binary again, for this one test,
// with its report on output.
[[noreturn]] void RerunInNamespace(const std::string& filter, int ready, int go, int output) {
  if (unshare(CLONE_NEWUSER) != 0) _exit(1);
  if (write(ready, "u", 1) != 1) _exit(1);
  close(ready);
  char byte = 0;
  if (read(go, &byte, 1) != 1) _exit(1);
  dup2(output, STDOUT_FILENO);
  dup2(output, STDERR_FILENO);
  close(output);
  execl("/proc/self/exe", "/proc/self/exe", filter.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
  return text;
}

}  // namespace

bool RunsAsTwoUsers() {
  if (geteuid() == 0) return true;
  const passwd* user = getpwuid(getuid());
  const std::string name = user != nullptr ? user->pw_name : std::to_string(getuid());
  const auto uids = SubordinateStart("/etc/subuid", name, getuid());
  const auto gids = SubordinateStart("/etc/subgid", name, getuid());
  if (!uids || !gids) {
    Skip("acting as a second user needs root, or " + std::to_string(kOtherIds) +
         " subordinate ids for " + name + " in /etc/subuid and /etc/subgid");
    return false;
  }
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter =
      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  int ready[2];
  int go[2];
  int output[2];
  if (pipe(ready) != 0 || pipe(go) != 0 || pipe(output) != 0) {
    ADD_FAILURE() << "pipe failed";
    return false;
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    close(go[1]);
    close(output[0]);
    RerunInNamespace(filter, ready[1], go[0], output[1]);
  }
  close(ready[1]);
  close(go[0]);
  close(output[1]);
  std::string failure;
  char byte = 0;
  if (read(ready[0], &byte, 1) != 1) {
    failure = "this system gives no user namespace";
  } else if (!MapIds("newuidmap", child, getuid(), *uids) ||
             !MapIds("newgidmap", child, getgid(), *gids)) {
    failure = "newuidmap and newgidmap (package uidmap) did not map the subordinate ids";
  } else if (write(go[1], "g", 1) != 1) {
    failure = "the child did not wait";
  }
  close(ready[0]);
  close(go[1]);  // without the byte, the child ends
  const std::string report = ReadAll(output[0]);
  close(output[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!failure.empty()) {
    Skip("acting as a second user: " + failure);
    return false;
  }
  std::fputs(report.c_str(), stdout);
  const std::string passed =
      std::string("[       OK ] ") + test->test_suite_name() + "." + test->name();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "failed as root of a user namespace, as reported above";
  } else if (report.find("[  SKIPPED ]") != std::string::npos) {
    Skip("skipped as root of a user namespace, for the reason given above");
  } else if (report.find(passed) == std::string::npos) {
    ADD_FAILURE() << "the test did not run in the user namespace";
  }
  return false;
}

}  // namespace areaedit::testing
