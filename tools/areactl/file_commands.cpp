// check, tree, export, import and init: the whole file at once.

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "areactl.hpp"
#include "file_io.hpp"
#include "storage/input_file.hpp"
#include "storage/paths.hpp"
#include "storage/safe_save.hpp"
#include "storage/structure_format.hpp"
#include "storage/temporary_file.hpp"
#include "subcommands.hpp"
#include "wording.hpp"

namespace areaedit::areactl {

namespace {

using nlohmann::json;

// The JSON of a full table, every name 25 escaped bytes long, is under 200 KB; input
// far beyond that is no structure (/dev/zero, a log file given by mistake), and is not
// read whole into memory.
constexpr size_t kLargestJsonInput = size_t{16} << 20;

// ImportCommand gives each failure its own message and exit code: Unreadable ends in
// kExitUnreadable, TooLarge in kExitRefused.
enum class TextRead { Whole, Unreadable, TooLarge };

// Replaces text with all of path, where "-" stands for standard input. On Unreadable or TooLarge
// text may hold a part of the input, so it must not be parsed unless the result is Whole.
TextRead ReadText(const std::string& path, std::string& text) {
  std::ifstream file;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) return TextRead::Unreadable;
  }
  std::istream& in = path == "-" ? std::cin : file;
  text.clear();
  std::array<char, 65536> block;
  // The last block usually comes short, and read() then reports failure though it delivered bytes;
  // gcount() keeps those from being lost. Of 70000 bytes the first read gives 65536, the second
  // fails with 4464, which are still appended, and the third gives 0 and ends the loop.
  while (in.read(block.data(), block.size()) || in.gcount() > 0) {
    text.append(block.data(), static_cast<size_t>(in.gcount()));
    // Tested after each append, so an endless input stops here and text never exceeds the limit by
    // more than one block. Exactly 16 MiB still passes.
    if (text.size() > kLargestJsonInput) return TextRead::TooLarge;
  }
  // Reaching the end sets the eof and fail bits, which is the normal way out of the loop; the bad
  // bit alone marks a read that went wrong.
  return in.bad() ? TextRead::Unreadable : TextRead::Whole;
}

// A folder where a structure file is to be written is refused with what to name
// instead: --force would not help, a folder is never replaced.
bool RefusedAsFolder(const std::string& file, std::ostream& err) {
  struct stat status {};
  // stat() follows links, so a link to a folder is refused as well. A name it cannot look up is
  // not refused here: it may be a file still to be made.
  if (stat(file.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  std::string inside = file;
  while (inside.size() > 1 && inside.back() == '/') inside.pop_back();
  // The root keeps its slash in the loop above and must not get a second one, while "maps//" has
  // become "maps" and needs one put back.
  inside += inside == "/" ? kStructureFileName : std::string("/") + kStructureFileName;
  err << "areactl: " << Printable(file) << ": is a folder; name the structure file ("
      << Printable(inside) << ")\n";
  return true;
}

}  // namespace

namespace {

// The temporaries of killed saves beside the file itself (not a generation of it).
void NoteLeftovers(const std::string& file, CheckReport& report) {
  StructureFolder folder;
  // A file that cannot be opened here adds no notice and no error, as the report on its contents
  // stands without one.
  if (!Exists(file) || folder.Open(file)) return;
  for (const std::string& name :
       FindLeftovers(folder.Fd(), {folder.Name(), BackupNameFor(folder.Name())})) {
    FindingList found;
    found.Add("save-leftover", -1,
              Printable(folder.PathOf(name)) +
                  " is a temporary of a save that was stopped (or of one running now); the "
                  "next save removes it where it is the file owner's and no save holds it");
    // The counter is raised by hand, because the finding joins a report already counted. It must
    // match the severity that findings.cpp lists for "save-leftover", a notice, so it leaves
    // CheckCommand's exit code alone.
    report.findings.push_back(std::move(found.items.front()));
    ++report.notices;
  }
}

}  // namespace

int CheckCommand(const std::string& file, bool asJson, std::ostream& out, std::ostream& err) {
  std::vector<uint8_t> bytes;
  uint64_t length = 0;
  uint64_t unfinishedTail = 0;
  if (int code = ReadForReading(file, bytes, length, err, &unfinishedTail)) return code;
  CheckReport report = CheckStructure(file, bytes, length, unfinishedTail);
  // Has to come before the output, as both the JSON and the text are made from the finished
  // report.
  NoteLeftovers(file, report);
  out << (asJson ? DumpJson(CheckJson(report)) : CheckText(report));
  return report.problems > 0 ? kExitRefused : kExitOk;
}

int TreeCommand(const std::string& file, std::ostream& out, std::ostream& err) {
  EntryTable table{};
  int count = 0;
  // A damaged file still gets its tree from the records that could be read; the warning goes to
  // err, so out carries the tree alone.
  if (int code = LoadLeniently(file, table, count, err)) return code;
  out << TreeText(table, count);
  return kExitOk;
}

int ExportCommand(const std::string& file, bool asTree, std::ostream& out, std::ostream& err) {
  EntryTable table{};
  int count = 0;
  if (int code = LoadLeniently(file, table, count, err)) return code;
  if (!asTree) {
    out << ExportJson(table, count);
    return kExitOk;
  }
  int leftOut = 0;
  out << ExportTreeJson(table, count, leftOut);
  // Entries left out do not fail the export: the warning goes to err, which keeps out valid JSON,
  // and the exit code stays kExitOk.
  if (leftOut > 0) {
    err << "areactl: warning: " << Printable(file) << ": " << Plural(leftOut, "entry", "entries")
        << " cannot be reached from the MainDirectory and " << (leftOut == 1 ? "is" : "are")
        << " left out ('areactl fix' puts them back)\n";
  }
  return kExitOk;
}

// The input is read, parsed and judged in full before the target is looked at, so bad JSON never
// leads to a write. Notices are printed even when errors follow, and every error is listed before
// the refusal.
int ImportCommand(const std::string& input, const std::string& file, bool force, std::ostream& out,
                  std::ostream& err) {
  std::string text;
  const TextRead read = ReadText(input, text);
  if (read == TextRead::Unreadable) {
    err << "areactl: " << Printable(input) << ": cannot be read: " << std::strerror(errno) << "\n";
    return kExitUnreadable;
  }
  if (read == TextRead::TooLarge) {
    err << "areactl: " << Printable(input)
        << ": more than 16 MB, far more than any structure's JSON; " << Printable(file)
        << " was not written\n";
    return kExitRefused;
  }
  json document;
  std::string fault;
  if (!ParseJsonText(text, document, fault)) {
    err << "areactl: " << Printable(input) << ": not valid JSON: " << fault << "\n";
    err << "areactl: " << Printable(file) << " was not written\n";
    return kExitRefused;
  }
  ImportResult result;
  try {
    result = ImportJson(document, input);
  } catch (const json::exception&) {
    // ImportJson tests every value's type before it reads it; this is the last guard.
    err << "areactl: " << Printable(input) << ": the JSON cannot be read as a structure\n";
    return kExitRefused;
  }
  // The messages quote names and keys of the JSON, which may hold anything.
  for (const std::string& notice : result.notices) {
    err << "areactl: note: " << Printable(notice) << "\n";
  }
  if (!result.errors.empty()) {
    for (const std::string& message : result.errors) {
      err << "areactl: " << Printable(message) << "\n";
    }
    err << "areactl: " << Printable(file) << " was not written\n";
    return kExitRefused;
  }
  // Comes before the Exists test, because a folder exists too and would get the advice to add
  // --force.
  if (RefusedAsFolder(file, err)) return kExitUnreadable;
  if (!force && Exists(file)) {
    err << "areactl: " << Printable(file) << " already exists; add --force to replace it (the old "
        << "contents are kept as " << Printable(BackupPathFor(file)) << ")\n";
    return kExitRefused;
  }
  const std::vector<uint8_t> bytes = EncodeStructure(result.table, result.count);
  // The save is told of the refusal as well, since another program may create the file after the
  // Exists test above.
  const Overwrite overwrite = force ? Overwrite::Allowed : Overwrite::Refused;
  if (int code = WriteStructureFile(file, bytes, overwrite, err)) return code;
  out << Printable(file) << ": " << result.count << (result.count == 1 ? " record" : " records")
      << " written\n";
  return kExitOk;
}

int InitCommand(const std::string& file, std::ostream& out, std::ostream& err) {
  if (RefusedAsFolder(file, err)) return kExitUnreadable;
  if (Exists(file)) {
    err << "areactl: " << Printable(file) << " already exists; init never replaces a file\n";
    return kExitRefused;
  }
  const std::vector<uint8_t> empty = EncodeStructure(EntryTable{}, 0);
  if (int code = WriteStructureFile(file, empty, Overwrite::Refused, err)) return code;
  out << Printable(file) << ": empty structure written\n";
  return kExitOk;
}

}  // namespace areaedit::areactl
