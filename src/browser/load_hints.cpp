/*
 * Picks advice for a failed open from the error number first, then from whether the path can still
 * be read.
 */
#include "browser/load_hints.hpp"

#include "console/runtime_error.hpp"
#include "storage/beside_copy.hpp"
#include "storage/structure_format.hpp"

namespace areaedit {

std::string PathArgument(const std::string& path) {
  if (path == kStructureFileName) return "";
  // The space belongs to the result, so callers append it directly: "areactl init" becomes
  // "areactl init old.dat".
  return std::string(" ").append(Printable(path));
}

std::string LoadOpenHint(int number, const std::string& path, OpenFor mode) {
  if (number == error::FileNotFound) {
    const std::string where = path == kStructureFileName ? "There is no vaskfile.dat in this folder"
                                                         : "There is no " + Printable(path);
    return where + "; 'areactl init" + PathArgument(path) + "' makes an empty one.";
  }
  // Tested only for editing, since a failed read-only open gains nothing from being told to use
  // --read-only.
  if (mode == OpenFor::Editing && ReadableFile(path)) {
    return Printable(path) + " cannot be opened for writing; 'areaedit --read-only" +
           PathArgument(path) + "' opens it for reading only.";
  }
  return "";
}

}  // namespace areaedit
