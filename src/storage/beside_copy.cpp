#include "storage/beside_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "storage/paths.hpp"
#include "storage/temporary_file.hpp"

namespace areaedit {

namespace {

// Past this many names taken the folder is full of kept files, or someone fills it on
// purpose: the caller hears so rather than the search going on without end.
constexpr int kMostKeptNames = 1000;

// "vaskfile-1.dat", "vaskfile-2.dat"... for "vaskfile.dat"; with a tag,
// "vaskfile-damaged-1.dat"...
std::function<std::string(int)> NumberedNames(const std::string& base, const std::string& tag) {
  const size_t dot = base.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
  const std::string ending = stem.size() == base.size() ? "" : base.substr(dot);
  const std::string prefix = stem + "-" + (tag.empty() ? "" : tag + "-");
  return [prefix, ending](int n) { return prefix + std::to_string(n) + ending; };
}

Status WriteNumbered(int folderFd, const std::string& base, std::span<const uint8_t> bytes,
                     std::string& name, const std::string& tag = "") {
  TemporaryFile file;
  if (Status made = CreateUnused(folderFd, NumberedNames(base, tag), kMostKeptNames, file)) {
    return made;
  }
  name = file.Name;
  return WriteNewFile(folderFd, file, bytes);
}

// The copy in another folder, named as it would be beside the file; path is "" when
// that folder cannot be opened by the rules of StructureFolder::Open.
Status WriteInFolder(const std::string& where, const std::string& base,
                     std::span<const uint8_t> bytes, std::string& path) {
  StructureFolder other;
  if (Status failure = other.Open(JoinPath(where, base))) return failure;
  std::string name;
  if (Status failure = WriteNumbered(other.Fd(), other.Name(), bytes, name)) return failure;
  path = other.PathOf(name);
  return {};
}

}  // namespace

BesideCopy WriteCopyBeside(const StructureFolder& folder, std::span<const uint8_t> bytes) {
  BesideCopy copy;
  copy.Tried = true;
  std::string name;
  copy.Result = WriteNumbered(folder.Fd(), folder.Name(), bytes, name);
  if (copy.Written()) {
    copy.Path = folder.PathOf(name);
    copy.Name = name;
    return copy;
  }
  copy.NotBeside = ErrorText(copy.Result);
  // The user's own folder, which no one else may write.
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    copy.Result = WriteInFolder(home, folder.Name(), bytes, copy.Path);
    if (copy.Written()) return copy;
  }
  // A folder of mode 0700 that mkdtemp has just made: no one else can have a name in it.
  std::array<char, 32> fresh{"/tmp/areaedit-XXXXXX"};
  if (mkdtemp(fresh.data()) == nullptr) {
    copy.Result = ErrorNumber(errno, FileStep::Create);
    return copy;
  }
  copy.Result = WriteInFolder(fresh.data(), folder.Name(), bytes, copy.Path);
  return copy;
}

Status CopyDamagedAsFound(const StructureFolder& folder, std::span<const uint8_t> found,
                          std::string& name) {
  return WriteNumbered(folder.Fd(), folder.Name(), found, name, "damaged");
}

void RemoveBesideCopy(const StructureFolder& folder, const BesideCopy& copy) {
  if (copy.Written() && !copy.Name.empty()) unlinkat(folder.Fd(), copy.Name.c_str(), 0);
}

bool NameReplaceable(const StructureFolder& folder) {
  struct stat status {};
  if (fstatat(folder.Fd(), folder.Name().c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT;
  }
  return S_ISREG(status.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

bool ReadableFile(const std::string& path) {
  // Without O_NONBLOCK a pipe put there would keep the open waiting for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  close(fd);
  return regular;
}

}  // namespace areaedit
