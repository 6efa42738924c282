#include "browser/load_hints.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/runtime_error.hpp"
#include "storage/structure_format.hpp"

namespace areaedit {

namespace {

// Whether path is a regular file that this process can open for reading. Without
// O_NONBLOCK a pipe put there would keep the open waiting for a writer.
bool ReadableFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  close(fd);
  return regular;
}

}  // namespace

std::string PathArgument(const std::string& path) {
  if (path == kStructureFileName) return "";
  return std::string(" ").append(Printable(path));
}

std::string LoadOpenHint(int number, const std::string& path, OpenFor mode) {
  if (number == error::FileNotFound) {
    const std::string where = path == kStructureFileName ? "There is no vaskfile.dat in this folder"
                                                         : "There is no " + Printable(path);
    return where + "; 'areactl init" + PathArgument(path) + "' makes an empty one.";
  }
  if (mode == OpenFor::Editing && ReadableFile(path)) {
    return Printable(path) + " cannot be opened for writing; 'areaedit --read-only" +
           PathArgument(path) + "' opens it for reading only.";
  }
  return "";
}

}  // namespace areaedit
