#include "storage/kept_copy.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "model/error_numbers.hpp"
#include "storage/file_errors.hpp"
#include "storage/temporary_file.hpp"

namespace areaedit {

namespace {

// Past this many names taken the folder is full of kept files, or someone fills it on
// purpose: the caller hears so rather than the search going on without end.
constexpr int kMostKeptNames = 1000;

// "stem-tag-n.ending" for the structure file's name "stem.ending".
std::string KeptName(const std::string& base, std::string_view tag, int n) {
  const size_t dot = base.rfind('.');
  const bool hasEnding = dot != std::string::npos && dot != 0;
  std::string name = hasEnding ? base.substr(0, dot) : base;
  name += '-';
  if (!tag.empty()) {
    name += tag;
    name += '-';
  }
  name += std::to_string(n);
  if (hasEnding) name += base.substr(dot);
  return name;
}

}  // namespace

int WriteBeside(const StructureFolder& folder, std::string_view tag, std::span<const uint8_t> bytes,
                std::string& name) {
  for (int n = 1; n <= kMostKeptNames; ++n) {
    name = KeptName(folder.Name(), tag, n);
    const int fd = openat(folder.Fd(), name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return ErrorNumber(errno, FileStep::Create);
    int failure = WriteAll(fd, bytes);
    if (failure == 0 && fsync(fd) != 0 && errno != EINVAL) {
      failure = ErrorNumber(errno, FileStep::Flush);
    }
    close(fd);
    if (failure != 0) unlinkat(folder.Fd(), name.c_str(), 0);
    return failure;
  }
  return error::AccessDenied;
}

int KeepAsFound(const StructureFolder& folder, std::span<const uint8_t> found, std::string& name) {
  return WriteBeside(folder, "damaged", found, name);
}

}  // namespace areaedit
