#include "storage/change_log.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "base/cp437.hpp"
#include "storage/file_errors.hpp"
#include "storage/temporary_file.hpp"

namespace areaedit {

namespace {

using nlohmann::ordered_json;

// How many change lines the system log's one line names before "and N more".
constexpr size_t kChangesInSystemLog = 3;

struct Invocation {
  std::string program = "areaedit";
  std::string subcommand;
  std::vector<std::string> arguments;
  ordered_json restored;  // the generation a restore puts back, null for any other save
};

Invocation& SavingInvocation() {
  static Invocation invocation;
  return invocation;
}

ordered_json UserName(uid_t uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) {
    return nullptr;
  }
  return Printable(found->pw_name);
}

// The login user the kernel's audit keeps across su and sudo; none where unset.
ordered_json LoginUid() {
  FILE* file = std::fopen("/proc/self/loginuid", "re");
  if (file == nullptr) return nullptr;
  unsigned long long uid = 0;
  const bool read = std::fscanf(file, "%llu", &uid) == 1;
  std::fclose(file);
  if (!read || uid == 4294967295ULL) return nullptr;  // (uid_t)-1: never logged in
  return uid;
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return Printable(name);
}

ordered_json JsonOf(const ChangeValue& value) {
  if (const int* number = std::get_if<int>(&value)) return *number;
  if (const std::string* text = std::get_if<std::string>(&value)) return *text;
  return nullptr;
}

// Ends a last line that a crash cut short, so that the next record starts a line.
int EndTornLine(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return ErrorNumber(errno, FileStep::Open);
  if (status.st_size == 0) return 0;
  char last = '\n';
  if (pread(fd, &last, 1, status.st_size - 1) != 1) return ErrorNumber(errno, FileStep::Read);
  if (last == '\n') return 0;
  const uint8_t newline = '\n';
  return WriteAll(fd, {&newline, 1});
}

// The log opened to append to, made first where the saver may own it; -1 with problem
// (after the log's path) where it may not be used.
int OpenLogToAppend(const HistoryFolder& history, std::string& problem) {
  const HistoryOwner& file = history.File();
  // Anyone else's log would be refused at every later save.
  const bool mayMake = geteuid() == file.Owner || geteuid() == 0;
  const int fd = openat(
      history.Fd(), kChangeLogName,
      O_RDWR | O_APPEND | (mayMake ? O_CREAT : 0) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
      S_IRUSR | S_IWUSR);
  if (fd < 0 && errno == ENOENT && !mayMake) {
    problem =
        "can be made only by the file's owner (user " + std::to_string(file.Owner) + ") or root";
    return -1;
  }
  if (fd < 0) {
    problem = ChangeLogRefusal(errno, "written");
    return -1;
  }
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    problem = ChangeLogRefusal(errno, "written");
  } else if (!S_ISREG(status.st_mode)) {
    problem = "is not a file";
  } else if (status.st_nlink != 1) {
    problem = "has another name (a hard link), so it is not written";
  } else if (status.st_uid != file.Owner && status.st_uid != 0) {
    problem = "belongs to user " + std::to_string(status.st_uid) +
              ", neither the file's owner nor root, so it is not used";
  } else {
    GiveToOwner(fd, file);
    if (fstat(fd, &status) != 0 || !FitHistoryMode(fd, status, file, true)) {
      problem = "shows more than the file and cannot be narrowed, so it is not used";
    }
  }
  if (problem.empty()) return fd;
  close(fd);
  return -1;
}

// A user as the record names them: by name where known, else by number.
std::string NameOrUid(const ordered_json& record, const char* name, const char* uid) {
  if (FieldOf(record, name).is_string()) return TextOf(record, name);
  const ordered_json& number = FieldOf(record, uid);
  return "uid " + (number.is_number_unsigned() ? number.dump() : std::string("?"));
}

}  // namespace

std::string ChangeLogRefusal(int code, const char* doing) {
  if (code == ELOOP) return "is a symbolic link, which is not followed";
  if (code == EISDIR) return "is not a file";
  return std::string("cannot be ") + doing + ": " + std::strerror(code);
}

const ordered_json& FieldOf(const ordered_json& value, const char* name) {
  static const ordered_json kNone;
  if (!value.is_object()) return kNone;
  const auto found = value.find(name);
  return found != value.end() ? *found : kNone;
}

std::string TextOf(const ordered_json& value, const char* name) {
  const ordered_json& field = FieldOf(value, name);
  return field.is_string() ? Printable(field.get_ref<const std::string&>()) : std::string();
}

std::string SaverOf(const ordered_json& record) {
  std::string who = NameOrUid(record, "user", "uid");
  if (FieldOf(record, "euid") != FieldOf(record, "uid"))
    who += " as " + NameOrUid(record, "euser", "euid");
  if (FieldOf(record, "sudoUser").is_string())
    who += " (sudo from " + TextOf(record, "sudoUser") + ")";
  return who;
}

void SetSaveInvocation(const char* program, int argc, const char* const* argv, bool hasSubcommand) {
  Invocation& invocation = SavingInvocation();
  invocation.program = program;
  int first = 1;
  if (hasSubcommand && argc > 1) {
    invocation.subcommand = Printable(argv[1]);
    first = 2;
  }
  invocation.arguments.clear();
  for (int k = first; k < argc; ++k) invocation.arguments.push_back(Printable(argv[k]));
  invocation.restored = nullptr;
}

void SetRestoredGeneration(uint64_t number, int64_t replacedAt) {
  ordered_json& restored = SavingInvocation().restored;
  restored = nullptr;
  if (number == 0) return;
  restored["generation"] = number;
  restored["replaced"] = UtcText(replacedAt);
}

std::string RestoredOf(const ordered_json& record) {
  const ordered_json& restored = FieldOf(record, "restored");
  const ordered_json& number = FieldOf(restored, "generation");
  if (!number.is_number_unsigned()) return "";
  return "restored generation #" + number.dump() + " of " + TextOf(restored, "replaced");
}

ordered_json ChangesJson(const std::vector<TreeChange>& changes, bool withText) {
  ordered_json list = ordered_json::array();
  for (const TreeChange& change : changes) {
    ordered_json item;
    item["slot"] = change.Slot;
    item["change"] = change.Kind;
    item["from"] = JsonOf(change.From);
    item["to"] = JsonOf(change.To);
    if (withText) item["text"] = change.Text;
    list.push_back(std::move(item));
  }
  return list;
}

ordered_json NewRecord(const std::string& file, int64_t now) {
  const Invocation& invocation = SavingInvocation();
  ordered_json record;
  record["time"] = UtcText(now);
  record["file"] = Printable(file);
  record["uid"] = getuid();
  record["user"] = UserName(getuid());
  record["euid"] = geteuid();
  record["euser"] = UserName(geteuid());
  record["loginuid"] = LoginUid();
  record["loginUser"] = record["loginuid"].is_null()
                            ? ordered_json()
                            : UserName(static_cast<uid_t>(record["loginuid"].get<uint64_t>()));
  const char* sudo = std::getenv("SUDO_USER");
  record["sudoUser"] = sudo != nullptr ? ordered_json(Printable(sudo)) : ordered_json();
  record["host"] = HostName();
  record["program"] = invocation.program;
  record["subcommand"] = invocation.subcommand;
  record["arguments"] = invocation.arguments;
  if (!invocation.restored.is_null()) record["restored"] = invocation.restored;
  return record;
}

std::string ChangeLogPath(const HistoryFolder& history) {
  return history.Name() + "/" + kChangeLogName;
}

namespace {

std::string OneLine(const ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The record as one line of the log, newline included, at most kLongestRecord long:
// where its changes would make it longer, the last of them are left out and
// "changesLeftOut" says how many.
std::string RecordLine(const ordered_json& record) {
  std::string line = OneLine(record) + "\n";
  const ordered_json& changes = FieldOf(record, "changes");
  if (line.size() <= kLongestRecord || !changes.is_array()) return line;
  ordered_json shortened = record;
  shortened["changes"] = ordered_json::array();
  // The count as it would be with none kept: the line only gets shorter once it is less.
  shortened["changesLeftOut"] = changes.size();
  size_t length = OneLine(shortened).size() + 1;
  size_t kept = 0;
  for (const ordered_json& change : changes) {
    const size_t more = OneLine(change).size() + 1;  // with the comma before it
    if (length + more > kLongestRecord) break;
    shortened["changes"].push_back(change);
    length += more;
    ++kept;
  }
  shortened["changesLeftOut"] = changes.size() - kept;
  return OneLine(shortened) + "\n";
}

}  // namespace

std::string AppendRecord(const HistoryFolder& history, const ordered_json& record) {
  std::string problem;
  const int fd = OpenLogToAppend(history, problem);
  if (fd < 0) return ChangeLogPath(history) + " " + problem;
  int failure = EndTornLine(fd);
  // One write for the whole line: with O_APPEND it lands after whatever is there.
  const std::string line = RecordLine(record);
  if (failure == 0) {
    failure = WriteAll(fd, {reinterpret_cast<const uint8_t*>(line.data()), line.size()});
  }
  if (failure == 0 && fsync(fd) != 0 && errno != EINVAL)
    failure = ErrorNumber(errno, FileStep::Flush);
  close(fd);
  if (failure == 0) return "";
  const char* reason = SystemReason(Status(failure));
  return ChangeLogPath(history) +
         " could not be written: " + (reason != nullptr ? reason : ErrorText(failure));
}

void LogToSystem(const ordered_json& record, const std::string& path) {
  std::string line = Printable(path) + " saved by " + SaverOf(record) + " with " +
                     record.value("program", std::string());
  if (!record.value("subcommand", std::string()).empty())
    line += " " + record["subcommand"].get<std::string>();
  const ordered_json& changes = record["changes"];
  line += ": " + std::to_string(changes.size()) + (changes.size() == 1 ? " change" : " changes");
  for (size_t k = 0; k < changes.size() && k < kChangesInSystemLog; ++k) {
    line += (k == 0 ? " (" : "; ") + changes[k].value("text", std::string());
  }
  if (changes.size() > kChangesInSystemLog) {
    line += "; and " + std::to_string(changes.size() - kChangesInSystemLog) + " more";
  }
  if (!changes.empty()) line += ")";
  if (!RestoredOf(record).empty()) line += "; " + RestoredOf(record);
  if (record["generation"].is_number()) {
    line += "; the previous version is generation " + record["generation"].dump();
  }
  // openlog keeps the pointer it is given until closelog, and syslog reads it: the ident
  // must be a literal, never a temporary string's buffer.
  const char* ident = record.value("program", std::string()) == "areactl" ? "areactl" : "areaedit";
  openlog(ident, LOG_PID, LOG_USER);
  syslog(LOG_USER | LOG_NOTICE, "%s", Printable(line).c_str());
  closelog();
}

}  // namespace areaedit
