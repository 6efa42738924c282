#pragma once
// The structure file, "vaskfile.dat" in the current folder unless the editor is told
// another, as the editor loads it at start-up and saves it at the end, with the
// progress lines and the stops that go with them.

#include <cstdint>
#include <string>
#include <vector>

#include "model/entry_table.hpp"
#include "storage/input_file.hpp"
#include "storage/structure_folder.hpp"
#include "storage/structure_format.hpp"

namespace areaedit {

// Opens the folder of path's file into folder and keeps it open for the save, marks
// every slot free, then fills slots 1 to N from the file, with its progress line on
// console row 23. Any failure is a run-time error stop. A count above 1000, or a
// symbolic link owned by another user than the one running the editor or root, ends
// the program with a message that says so and exit code kRefusedExitCode, before
// anything could be saved over the file. The file is opened as mode says:
// OpenFor::Editing refuses a file that cannot be written (run-time error 5),
// OpenFor::Reading takes any file that can be read.
//
// A file that holds bytes the load takes no record from (a count of 0 or below, or one
// smaller than the records that follow, or a partial record at the end) loads as the
// count says, and comes back Damaged, with its whole bytes when opened for editing.
struct FoundFile {
  bool Damaged = false;
  std::vector<uint8_t> Bytes;  // the file as found, for the save to keep
};
FoundFile LoadStructure(EntryTable& table, StructureFolder& folder,
                        const std::string& path = kStructureFileName,
                        OpenFor mode = OpenFor::Editing);

// What a save did, for the line the editor leaves on the terminal when it ends.
struct SaveReport {
  std::string File;    // the file written, as the editor names it; "" when none was
  int Entries = 0;     // entries in use
  std::string Backup;  // where the previous version is kept; "" when none could be made
  // The file had been replaced by another program and the operator chose to write over
  // it: the backup holds that program's version.
  bool OverOtherVersion = false;
  int ExitCode = 0;  // for the end of the run: 0, or kReplacedChangedFileExitCode
  // The file was damaged when loaded: where it is kept as it was found.
  std::string DamagedCopyPath = {};
  // The history: the generation the previous version is kept as (0 for none), the
  // history folder as the editor names it, why no generation was kept where a file
  // was replaced ("" else), and why the change was not logged ("" where it was, or
  // where the file was written in place, which keeps no history).
  uint64_t Generation = 0;
  std::string History = {};
  std::string NoGeneration = {};
  std::string NotLogged = {};
};

// Writes slots 1 to N (the highest slot in use) back into the file that was loaded
// through folder (path's, opened now if the folder is not open), with its progress line
// on console row 23. The old file stays whole until the new one is complete on disk
// and is kept as its backup ("vaskfile.bak" for "vaskfile.dat"). Where the folder may
// not be written but the file may, the file is rewritten in place and no backup is
// made. Any failure is a run-time error stop. Up to the replace it leaves the old file
// as it was; a failed flush of the folder afterwards (site::SaveFlushFolder) comes with
// the new contents already in place, which may not survive a crash of the system.
// Once the new file is in place, a Ctrl-Break at the last progress write says that it
// was saved instead of that nothing was.
//
// When the name no longer refers to the loaded file (another program, ignoring the
// lock, put its own file there), nothing is written over it unasked: the run's tree is
// first kept in a new file beside it, then the operator is asked in the menu panel
// (AskAboutChangedFile). Replace saves over the other version, which becomes the
// backup, and removes the copy beside it; K ends the program with a message naming
// the copy and kKeptChangedFileExitCode. When another program is writing the file at
// that moment, see StopOnChangedFile.
//
// A damaged file (found, from LoadStructure) is first kept as it was found under a new
// name beside it (CopyDamagedAsFound, storage/beside_copy.hpp), which the report names; where
// that fails the file is not replaced: the run's tree is kept beside it and the program
// ends with a message and kRefusedExitCode.
SaveReport SaveStructure(const EntryTable& table, StructureFolder& folder,
                         const std::string& path = kStructureFileName,
                         const FoundFile& found = FoundFile{});

// The same for "vaskfile.dat" here, with a folder opened for this call alone: the file
// is the one found now.
void LoadStructure(EntryTable& table);
SaveReport SaveStructure(const EntryTable& table);

// The answer to a save that finds another program writing the file
// (Outcome::LockHeld), which a run that holds the lock from its start never meets:
// nothing is written over it; the run's tree goes to a new file beside it, and the
// program ends with a message that names that file, and kRefusedExitCode.
[[noreturn]] void StopOnChangedFile(const EntryTable& table, StructureFolder& folder,
                                    Status outcome);

}  // namespace areaedit
