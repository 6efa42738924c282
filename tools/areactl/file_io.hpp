#pragma once
// Reading and writing the structure file for the subcommands, with the messages that
// say what happened to the file.

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "model/entry_table.hpp"
#include "storage/file_errors.hpp"
#include "storage/input_file.hpp"
#include "storage/save_driver.hpp"
#include "storage/structure_folder.hpp"

namespace areaedit::areactl {

// True when anything, a dangling link included, has that name.
bool Exists(const std::string& path);

// "the disk is full (error 101)"; an outcome that is no failure of an operation has no
// number to show.
std::string Explain(const Status& status);

// How long HoldForChange waits for another writer's lock (write_lock.hpp): --wait.
void WaitForLock(int seconds);

// A change to file: its folder opened and the file's write lock taken before anything
// is read, kept until the save, so that no other writer comes in between. A lock held
// by another program (the editor) is refused with kLockHeldExitCode, naming the
// process where the system tells it.
int HoldForChange(const std::string& file, StructureFolder& folder, std::ostream& err);
// For a command that only looks: file's folder opened, no lock taken.
int OpenForLooking(const std::string& file, StructureFolder& folder, std::ostream& err);
// The held file's bytes (its first 31002) and its length, opened as mode says.
int ReadHeld(const std::string& file, StructureFolder& folder, std::vector<uint8_t>& bytes,
             uint64_t& length, std::ostream& err, OpenFor mode = OpenFor::Editing);
// The held file as the editor loads it; a file the editor would stop on or refuse is
// refused too (kExitUnreadable).
int LoadHeld(const std::string& file, StructureFolder& folder, EntryTable& table, int& count,
             std::ostream& err, OpenFor mode = OpenFor::Editing);
// Writes bytes over the held file through the safe save. backupKept, where given, tells
// whether the old contents are now the backup.
int SaveHeld(const std::string& file, StructureFolder& folder, std::span<const uint8_t> bytes,
             Overwrite overwrite, std::ostream& err, bool* backupKept = nullptr);

// The records that bytes (of a file length bytes long) hold whole, at most 1000, into
// table, every other slot free; returns how many. warning says how that differs from
// what the editor would load ("" when it is the same).
int ReadWhatIsThere(std::span<const uint8_t> bytes, uint64_t length, EntryTable& table,
                    std::string& warning);

// The first 31002 bytes of file and its length, for the subcommands that only read:
// file may name a version that its history keeps (FILE@-1, FILE@2026-12-24T10:00,
// storage/history_read.hpp). A file that cannot be read gives kExitUnreadable.
// unfinishedTail, where given, as ReadVersion sets it.
int ReadForReading(const std::string& file, std::vector<uint8_t>& bytes, uint64_t& length,
                   std::ostream& err, uint64_t* unfinishedTail = nullptr);

// Reads as much of file as it holds, with a warning on err where that is not what the
// editor would load. Only a file that cannot be read gives kExitUnreadable.
int LoadLeniently(const std::string& file, EntryTable& table, int& count, std::ostream& err);

// What a failed save means for the file, as one line without the "areactl: " prefix.
// replacing tells whether the file existed before (only then is there a backup).
std::string SaveFailureText(const std::string& file, const SaveResult& result, bool replacing);

// HoldForChange, then SaveHeld: for a file written whole without reading it.
int WriteStructureFile(const std::string& file, std::span<const uint8_t> bytes, Overwrite overwrite,
                       std::ostream& err);

}  // namespace areaedit::areactl
