#include "storage/generations.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "storage/backup.hpp"
#include "storage/file_errors.hpp"
#include "storage/input_file.hpp"
#include "storage/temporary_file.hpp"

namespace areaedit {

namespace {

// Pending generations are named as the save names its new files, ".pending.XXXXXX".
constexpr const char* kPendingName = "pending";
constexpr int kMostNamesTried = 100;
constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

// "000042-20261225T170151Z.dat" back into its number and time; false for any other name.
bool ParseGenerationName(const std::string& name, Generation& generation) {
  unsigned long long number = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, end = 0;
  if (std::sscanf(name.c_str(), "%llu-%4d%2d%2dT%2d%2d%2dZ.dat%n", &number, &year, &month, &day,
                  &hour, &minute, &second, &end) != 7 ||
      static_cast<size_t>(end) != name.size() || number == 0 || name[0] < '0' || name[0] > '9') {
    return false;
  }
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  generation = {number, static_cast<int64_t>(timegm(&parts)), name};
  return true;
}

// The copy for file systems without hard links, or for a replaced file that has no
// name left to link (no backup could be made): flushed before it takes its name, so a
// generation is always whole.
Status CopyGeneration(int historyFd, int file, const HistoryOwner& owner, const std::string& name) {
  TemporaryFile copy;
  Status failure = CreateTemporary(historyFd, kPendingName, true, copy);
  if (failure)
    return failure.Is(Outcome::FolderNotWritable) ? Status(error::AccessDenied) : failure;
  if (lseek(file, 0, SEEK_SET) != 0) failure = ErrorNumber(errno, FileStep::Read);
  if (!failure) failure = CopyContents(file, copy.Fd);
  if (!failure) GiveToOwner(copy.Fd, owner);
  if (!failure && fchmod(copy.Fd, owner.Mode) != 0) failure = ErrorNumber(errno, FileStep::Create);
  if (!failure && fsync(copy.Fd) != 0 && errno != EINVAL) {
    failure = ErrorNumber(errno, FileStep::Flush);
  }
  if (!failure) failure = NameTemporary(historyFd, kPendingName, copy);
  if (!failure) failure = RenameTemporary(historyFd, copy, name, true);
  if (failure) DiscardTemporary(historyFd, copy);
  return failure;
}

}  // namespace

std::vector<Generation> ListGenerations(int historyFd) {
  std::vector<Generation> found;
  const int listing = openat(historyFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return found;
  DIR* folder = fdopendir(listing);
  if (folder == nullptr) {
    close(listing);
    return found;
  }
  while (const dirent* entry = readdir(folder)) {
    Generation generation;
    if (ParseGenerationName(entry->d_name, generation)) found.push_back(generation);
  }
  closedir(folder);
  std::sort(found.begin(), found.end(),
            [](const Generation& a, const Generation& b) { return a.Number < b.Number; });
  return found;
}

std::string GenerationName(uint64_t number, int64_t replacedAt) {
  const time_t seconds = static_cast<time_t>(replacedAt);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char name[64];
  std::snprintf(name, sizeof name, "%06llu-%04d%02d%02dT%02d%02d%02dZ.dat",
                static_cast<unsigned long long>(number), parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return name;
}

Status KeepGeneration(int historyFd, int file, const HistoryOwner& owner, const std::string& name) {
  // The file by its descriptor, which stays the file the save replaced whatever its
  // names do meanwhile; the system's own link of an open file, followed on purpose.
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  if (linkat(AT_FDCWD, self.c_str(), historyFd, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    // ENOENT: the file has no name left (its last went with the replace).
    const int code = errno;
    if (!LinksUnavailable(code) && code != ENOENT) return ErrorNumber(code, FileStep::Create);
    if (Status failure = CopyGeneration(historyFd, file, owner, name)) return failure;
  }
  if (fsync(historyFd) != 0 && errno != EINVAL) return ErrorNumber(errno, FileStep::Flush);
  return {};
}

int PruneGenerations(int historyFd, int64_t now) {
  RemoveLeftovers(historyFd, {kPendingName});
  const std::vector<Generation> all = ListGenerations(historyFd);
  const int64_t since = now - kDaysKept * kSecondsPerDay;
  const int total = static_cast<int>(all.size());
  int removed = 0;
  for (int k = 0; k < total; ++k) {
    const int newer = total - k - 1;  // generations after this one
    const bool recent = all[k].ReplacedAt >= since;
    const bool keep = newer < kGenerationsAlwaysKept || (recent && newer < kMostGenerations);
    if (keep) continue;
    if (unlinkat(historyFd, all[k].Name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

Status ReadGeneration(int historyFd, const std::string& name, size_t limit,
                      std::vector<uint8_t>& bytes, uint64_t& length) {
  const int fd =
      openat(historyFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ErrorNumber(errno, FileStep::Open);
  const Status failure = ReadFileStart(fd, limit, bytes, length);
  close(fd);
  return failure;
}

}  // namespace areaedit
