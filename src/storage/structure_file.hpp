#pragma once
// The structure file, "vaskfile.dat" in the current folder unless the editor is told
// another: the whole tree between runs.

#include <string>

#include "model/entry_table.hpp"
#include "storage/file_access.hpp"

namespace areaedit {

inline constexpr const char* kStructureFileName = "vaskfile.dat";

// The exit code when the file holds more records than the table has slots. It is no
// run-time error number, so a script can tell this refusal from a failed operation.
inline constexpr int kTooManyRecordsExitCode = 1;

// Marks every slot free, then fills slots 1 to N from the file, with its progress
// line on console row 23. Any failure is a run-time error stop; a count above 1000
// ends the program with a message naming the file and the count, and exit code
// kTooManyRecordsExitCode, before anything could be saved over the file.
// The file is opened as mode says: OpenFor::Editing refuses a file that cannot be
// written (run-time error 5), OpenFor::Reading takes any file that can be read.
void LoadStructure(EntryTable& table, const std::string& path, OpenFor mode);
void LoadStructure(EntryTable& table);  // "vaskfile.dat" here, for editing

// What a save did, for the line the editor leaves on the terminal when it ends.
struct SaveReport {
  std::string File;    // the file written, as the editor names it; "" when none was
  int Entries = 0;     // entries in use
  std::string Backup;  // where the previous version is kept; "" when none could be made
};

// Writes slots 1 to N (the highest slot in use) back, with its progress line on
// console row 23. The old file stays whole until the new one is complete on disk and
// is kept as its backup ("vaskfile.bak" for "vaskfile.dat", BackupPathFor). Any failure is a
// run-time error stop. Up to the replace it leaves the old file as it was; a failed flush of the
// folder afterwards (site::SaveFlushFolder) comes with the new contents already in place, which may
// not survive a crash of the system. Once the new file is in place, a Ctrl-Break at
// the last progress write says that it was saved instead of that nothing was.
SaveReport SaveStructure(const EntryTable& table, const std::string& path);
SaveReport SaveStructure(const EntryTable& table);  // "vaskfile.dat" here

// That line, with its line break; kNothingSavedNote for a report of no file. Control bytes of the
// names show as '?', so a file name cannot send the terminal a command.
std::string DescribeSave(const SaveReport& report);

}  // namespace areaedit
