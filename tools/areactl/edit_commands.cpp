// add, rm, mv, rename and renumber: each loads the file as the editor does, makes one
// change or refuses it before anything is written, and writes through the safe save.

#include <algorithm>
#include <ostream>

#include "areactl.hpp"
#include "edits.hpp"
#include "file_io.hpp"
#include "names.hpp"
#include "storage/structure_format.hpp"
#include "subcommands.hpp"
#include "wording.hpp"

namespace areaedit::areactl {

namespace {

int Refuse(const std::string& file, const std::string& message, std::ostream& err) {
  // The message may quote the PATH or the name given, which may hold anything.
  std::string shown;
  for (size_t start = 0; start <= message.size();) {
    const size_t end = std::min(message.find('\n', start), message.size());
    shown += Printable(std::string_view(message).substr(start, end - start));
    if (end < message.size()) shown += '\n';  // the message's own line breaks stay
    start = end + 1;
  }
  err << "areactl: " << Printable(file) << ": " << shown << "\n";
  return kExitRefused;
}

// The file as the editor would load it, held for the change, and the entry that path
// names.
struct Loaded {
  StructureFolder folder;
  EntryTable table{};
  int count = 0;
};

// A change (forChange) holds the file's lock from before the load; a dry run only
// looks, as any reader does: the file opened for reading, no lock taken.
int LoadAndResolve(const std::string& file, const std::string& path, bool mainAllowed,
                   Loaded& loaded, EntryIndex& entry, std::ostream& err, bool forChange = true) {
  if (int code = forChange ? HoldForChange(file, loaded.folder, err)
                           : OpenForLooking(file, loaded.folder, err)) {
    return code;
  }
  const OpenFor mode = forChange ? OpenFor::Editing : OpenFor::Reading;
  if (int code = LoadHeld(file, loaded.folder, loaded.table, loaded.count, err, mode)) return code;
  const Resolved resolved = ResolvePath(loaded.table, loaded.count, path, mainAllowed);
  if (!resolved.error.empty()) return Refuse(file, resolved.error, err);
  entry = resolved.entry;
  return kExitOk;
}

int WriteBack(const std::string& file, Loaded& loaded, std::ostream& err) {
  return SaveHeld(file, loaded.folder, EncodeStructure(loaded.table), Overwrite::Allowed, err);
}

std::string Where(const EntryTable& table, EntryIndex directory) {
  return directory == MainDirectory ? "the MainDirectory" : PathOf(table, directory);
}

}  // namespace

int AddCommand(const AddOptions& options, std::ostream& out, std::ostream& err) {
  const std::string& file = options.file;
  const std::string& path = options.path;
  // The last name is the new entry's; what comes before it names the directory.
  const size_t slash = path.rfind('/');
  const std::string parentPath =
      slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
  const std::string nameText = slash == std::string::npos ? path : path.substr(slash + 1);
  NameText name;
  std::string error;
  if (!NameFromText(nameText, name, error)) return Refuse(file, error, err);
  int16_t listNumber = 0;
  if (!options.isDirectory && !ParseListNumber(options.listNumber, true, listNumber, error)) {
    return Refuse(file, error, err);
  }
  Loaded loaded;
  EntryIndex parent = MainDirectory;
  if (int code = LoadAndResolve(file, parentPath, true, loaded, parent, err)) return code;
  EntryIndex slot = 0;
  error = AddEntry(loaded.table, parent, name, options.isDirectory, listNumber, slot);
  if (!error.empty()) {
    return Refuse(file, "cannot add to " + Where(loaded.table, parent) + ": " + error, err);
  }
  if (int code = WriteBack(file, loaded, err)) return code;
  out << Printable(file) << ": added " << Labelled(loaded.table, slot) << "\n";
  return kExitOk;
}

int RemoveCommand(const RemoveOptions& options, std::ostream& out, std::ostream& err) {
  Loaded loaded;
  EntryIndex entry = MainDirectory;
  if (int code =
          LoadAndResolve(options.file, options.path, false, loaded, entry, err, !options.dryRun)) {
    return code;
  }
  // The labels are taken before the branch goes: a freed slot has no name.
  const EntryTable before = loaded.table;
  FreedSlots freed;
  DeleteBranch(entry, loaded.table, &freed);
  if (!options.dryRun) {
    if (int code = WriteBack(options.file, loaded, err)) return code;
  }
  const char* verb = options.dryRun ? ": would remove " : ": removed ";
  for (int k = 0; k < freed.Count; ++k) {
    out << Printable(options.file) << verb << Labelled(before, freed.Slots[k]) << "\n";
  }
  if (options.dryRun) out << Printable(options.file) << ": nothing written (--dry-run)\n";
  return kExitOk;
}

int MoveCommand(const MoveOptions& options, std::ostream& out, std::ostream& err) {
  Loaded loaded;
  EntryIndex entry = MainDirectory;
  if (int code = LoadAndResolve(options.file, options.path, false, loaded, entry, err)) return code;
  const Resolved target = ResolvePath(loaded.table, loaded.count, options.target, true);
  if (!target.error.empty()) return Refuse(options.file, target.error, err);
  const std::string from = Labelled(loaded.table, entry);
  const std::string error = MoveTo(loaded.table, entry, target.entry);
  if (!error.empty()) {
    return Refuse(
        options.file,
        "cannot move " + from + " into " + Where(loaded.table, target.entry) + ": " + error, err);
  }
  if (int code = WriteBack(options.file, loaded, err)) return code;
  out << Printable(options.file) << ": moved " << from << " into "
      << Where(loaded.table, target.entry) << "\n";
  return kExitOk;
}

int RenameCommand(const RenameOptions& options, std::ostream& out, std::ostream& err) {
  NameText name;
  std::string error;
  if (!NameFromText(options.name, name, error)) return Refuse(options.file, error, err);
  Loaded loaded;
  EntryIndex entry = MainDirectory;
  if (int code = LoadAndResolve(options.file, options.path, false, loaded, entry, err)) return code;
  const std::string from = Labelled(loaded.table, entry);
  loaded.table[entry].Name = name;
  if (int code = WriteBack(options.file, loaded, err)) return code;
  out << Printable(options.file) << ": renamed " << from << " to " << Quoted(name) << "\n";
  return kExitOk;
}

int RenumberCommand(const RenumberOptions& options, std::ostream& out, std::ostream& err) {
  int16_t number = 0;
  std::string error;
  if (!ParseListNumber(options.number, false, number, error)) {
    return Refuse(options.file, error, err);
  }
  Loaded loaded;
  EntryIndex entry = MainDirectory;
  if (int code = LoadAndResolve(options.file, options.path, false, loaded, entry, err)) return code;
  const std::string from = Labelled(loaded.table, entry);
  loaded.table[entry].ListNumber = number;
  if (int code = WriteBack(options.file, loaded, err)) return code;
  out << Printable(options.file) << ": renumbered " << from << " to " << number << "\n";
  return kExitOk;
}

}  // namespace areaedit::areactl
