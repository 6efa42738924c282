// Reading the change log back, a block at a time, and the times its records carry.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string_view>
#include <vector>

#include "storage/change_log.hpp"

namespace areaedit {

using nlohmann::ordered_json;

namespace {

// How much of the log is read at a time.
constexpr size_t kLogBlock = 64 << 10;

// The log opened to read; -1 with notRead saying why where it is not read.
int OpenLogToRead(int historyFd, std::string& notRead) {
  const int fd =
      openat(historyFd, kChangeLogName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) notRead = ChangeLogRefusal(errno, "read");
    return -1;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    notRead = ChangeLogRefusal(errno, "read");
  } else if (!S_ISREG(status.st_mode)) {
    notRead = "is not a file";
  }
  if (notRead.empty()) return fd;
  close(fd);
  return -1;
}

// One line of the log, number counting from 1; tooLong: it was longer than a record
// may be, and only its start is in line.
void TakeLine(const std::string& line, bool tooLong, int number, ChangeLog& log,
              const std::function<void(ordered_json&&)>& take) {
  if (line.empty() && !tooLong) return;
  ordered_json record = tooLong ? ordered_json() : ordered_json::parse(line, nullptr, false);
  if (record.is_discarded() || !record.is_object() || !FieldOf(record, "changes").is_array()) {
    log.Warnings.push_back(std::string(kChangeLogName) + " line " + std::to_string(number) +
                           " is not a whole record (a save cut short?); skipped");
    return;
  }
  take(std::move(record));
}

}  // namespace

ChangeLog VisitChangeLog(int historyFd, const std::function<void(ordered_json&&)>& take) {
  ChangeLog log;
  const int fd = OpenLogToRead(historyFd, log.NotRead);
  if (fd < 0) return log;
  // A block at a time, never more of a line than a record may be: whoever may write the
  // history folder may make a line as long as the disk allows.
  std::vector<char> block(kLogBlock);
  std::string line;
  bool tooLong = false;
  int number = 1;
  for (;;) {
    const ssize_t got = read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) log.NotRead = ChangeLogRefusal(errno, "read");
    if (got <= 0) break;
    std::string_view rest(block.data(), static_cast<size_t>(got));
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      const std::string_view piece = rest.substr(0, end);
      tooLong = tooLong || line.size() + piece.size() + 1 > kLongestRecord;
      if (tooLong) {
        line.clear();
      } else {
        line.append(piece);
      }
      if (end == std::string_view::npos) break;
      TakeLine(line, tooLong, number++, log, take);
      line.clear();
      tooLong = false;
      rest.remove_prefix(end + 1);
    }
  }
  close(fd);
  // A last line with no newline: cut short by a crash.
  if (log.NotRead.empty()) TakeLine(line, tooLong, number, log, take);
  return log;
}

ChangeLog ReadChangeLog(int historyFd) {
  std::vector<ordered_json> records;
  ChangeLog log = VisitChangeLog(
      historyFd, [&records](ordered_json&& record) { records.push_back(std::move(record)); });
  log.Records = std::move(records);
  return log;
}

std::string UtcText(int64_t time) {
  const time_t seconds = static_cast<time_t>(time);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

bool ParseUtcText(const std::string& text, int64_t& time) {
  std::tm parts{};
  int end = 0;
  int year = 0, month = 0, day = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &end) != 3) return false;
  std::string_view rest = std::string_view(text).substr(static_cast<size_t>(end));
  if (!rest.empty()) {
    if (rest[0] != 'T' && rest[0] != ' ') return false;
    int consumed = 0;
    const std::string clock(rest.substr(1));
    if (std::sscanf(clock.c_str(), "%2d:%2d%n", &parts.tm_hour, &parts.tm_min, &consumed) != 2) {
      return false;
    }
    rest = rest.substr(1 + static_cast<size_t>(consumed));
    if (rest.starts_with(':')) {
      const std::string seconds(rest.substr(1));
      if (std::sscanf(seconds.c_str(), "%2d%n", &parts.tm_sec, &consumed) != 1) return false;
      rest = rest.substr(1 + static_cast<size_t>(consumed));
    }
    if (rest == "Z") rest = {};
  }
  if (!rest.empty() || month < 1 || month > 12 || day < 1 || day > 31 || parts.tm_hour > 23 ||
      parts.tm_min > 59 || parts.tm_sec > 60) {
    return false;
  }
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  time = static_cast<int64_t>(timegm(&parts));
  return true;
}

}  // namespace areaedit
