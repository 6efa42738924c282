#include "storage/generations.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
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
constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

// The whole of text as a decimal number.
template <typename Number>
bool Digits(std::string_view text, Number& value) {
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && failure == std::errc() && end == text.data() + text.size() &&
         text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "000042-20261225T170151Z.dat" back into its number and time; false for any other
// name. Read by hand, not by sscanf: every save reads every name in the folder.
bool ParseGenerationName(std::string_view name, Generation& generation) {
  constexpr std::string_view kEnd = "Z.dat";
  constexpr size_t kTimeLength = 15;  // "20261225T170151"
  const size_t dash = name.find('-');
  if (dash == 0 || dash == std::string_view::npos ||
      name.size() != dash + 1 + kTimeLength + kEnd.size() || !name.ends_with(kEnd)) {
    return false;
  }
  const std::string_view time = name.substr(dash + 1, kTimeLength);
  uint64_t number = 0;
  std::tm parts{};
  if (!Digits(name.substr(0, dash), number) || number == 0 || number > kHighestGenerationNumber ||
      time[8] != 'T' || !Digits(time.substr(0, 4), parts.tm_year) ||
      !Digits(time.substr(4, 2), parts.tm_mon) || !Digits(time.substr(6, 2), parts.tm_mday) ||
      !Digits(time.substr(9, 2), parts.tm_hour) || !Digits(time.substr(11, 2), parts.tm_min) ||
      !Digits(time.substr(13, 2), parts.tm_sec)) {
    return false;
  }
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  generation = {number, static_cast<int64_t>(timegm(&parts)), std::string(name)};
  return true;
}

// The replaced file's contents into the empty new file to: its blocks shared
// copy-on-write where the file system can clone them (no room taken, yet a file of its
// own, which no later write of the old file changes), else copied. Written here, not
// taken from a library: the clone is one ioctl, the copy the backup's own loop.
Status CloneOrCopy(int from, int to) {
  if (ioctl(to, FICLONE, from) == 0) return {};
  // A clone cut short may have shared part of the file: start the copy afresh.
  if (ftruncate(to, 0) != 0) return ErrorNumber(errno, FileStep::Write);
  if (lseek(from, 0, SEEK_SET) != 0) return ErrorNumber(errno, FileStep::Read);
  return CopyContents(from, to);
}

// The generation as a file of its own, flushed before it takes its name, so a
// generation is always whole.
Status CopyGeneration(int historyFd, int file, const HistoryOwner& owner, const std::string& name) {
  TemporaryFile copy;
  Status failure = CreateTemporary(historyFd, kPendingName, true, copy);
  if (failure)
    return failure.Is(Outcome::FolderNotWritable) ? Status(error::AccessDenied) : failure;
  failure = CloneOrCopy(file, copy.Fd);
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

Status CopyToGeneration(int historyFd, int file, const HistoryOwner& owner,
                        const std::string& name) {
  // Never a second name of the replaced file: that file is the backup too, and a
  // write of the backup in place (a copy over it, a restore from tape) would change
  // the generation with it.
  if (Status failure = CopyGeneration(historyFd, file, owner, name)) return failure;
  if (fsync(historyFd) != 0 && errno != EINVAL) return ErrorNumber(errno, FileStep::Flush);
  return {};
}

int PruneGenerations(int historyFd, const std::vector<Generation>& all, int64_t now) {
  // The history folder is the structure file's owner's, or root's (history_folder.hpp).
  struct stat history {};
  if (fstat(historyFd, &history) == 0) RemoveLeftovers(historyFd, {kPendingName}, history.st_uid);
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

std::string WhyGenerationUnread(int historyFd, const Generation& generation,
                                const Status& failure) {
  // Asked first: the system's reason is only told at once after the failed call.
  const std::string reason = ErrorWithReason(failure);
  struct stat status {};
  if (fstatat(historyFd, generation.Name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(status.st_mode)) return "is a symbolic link, which is not followed";
    if (S_ISFIFO(status.st_mode)) return "is not a regular file (a FIFO)";
    if (S_ISDIR(status.st_mode)) return "is not a regular file (a folder)";
    if (S_ISSOCK(status.st_mode)) return "is not a regular file (a socket)";
    if (!S_ISREG(status.st_mode)) return "is not a regular file (a device)";
  }
  return "cannot be read: " + reason;
}

}  // namespace areaedit
