/*
 * Turns a failed open or read of the structure file into one line of advice, or an empty string
 * when none fits. LoadOpenHint tries its causes in order and the first match wins: missing file,
 * readable but not writable, access denied. Paths pass through Printable in the prose and through
 * PathArgument in the suggested commands.
 */
#include "application/load_hints.hpp"

#include "console/runtime_error.hpp"
#include "storage/beside_copy.hpp"
#include "storage/file_errors.hpp"
#include "storage/structure_format.hpp"

namespace areaedit {

std::string PathArgument(const std::string& path) {
  // The leading blank joins the result to the command: "-a b" gives " './-a b'".
  if (path == kStructureFileName) return "";
  // A path that starts like an option is given so that it cannot be read as one.
  return " " + ShellWord(path.starts_with('-') ? "./" + path : path);
}

std::string LoadOpenHint(int number, const std::string& path, OpenFor mode) {
  if (number == error::FileNotFound) {
    const std::string where = path == kStructureFileName ? "There is no vaskfile.dat in this folder"
                                                         : "There is no " + Printable(path);
    return where + "; 'areactl init" + PathArgument(path) + "' makes an empty one.";
  }
  // Comes before the AccessDenied case, so a readable file gets the --read-only suggestion.
  if (mode == OpenFor::Editing && ReadableFile(path)) {
    return Printable(path) + " cannot be opened for writing; 'areaedit --read-only" +
           PathArgument(path) + "' opens it for reading only.";
  }
  if (number == error::AccessDenied) {
    if (const char* reason = SystemReason(Status{number})) {
      return Printable(path) + " cannot be read: " + reason + ".";
    }
  }
  return "";
}

std::string LoadReadHint(int number, const std::string& path) {
  if (number != error::ReadPastEnd) return "";
  return Printable(path) + " ends too early; 'areactl check" + PathArgument(path) +
         "' says what is wrong, 'areactl fix" + PathArgument(path) + "' repairs it.";
}

}  // namespace areaedit
