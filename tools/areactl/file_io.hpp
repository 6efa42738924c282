#pragma once
// Reading and writing the structure file for the subcommands, with the messages that
// say what happened to the file.

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

#include "model/entry_table.hpp"
#include "storage/file_errors.hpp"
#include "storage/safe_save.hpp"

namespace areaedit::areactl {

// True when anything, a dangling link included, has that name.
bool Exists(const std::string& path);

// "the disk is full (error 101)".
std::string Explain(int number);

// Reads file as the editor loads it; a file the editor would stop on or refuse is
// refused too, with a message on err and kExitUnreadable.
int LoadStrictly(const std::string& file, EntryTable& table, int& count, std::ostream& err);

// The records that bytes (of a file length bytes long) hold whole, at most 1000, into
// table, every other slot free; returns how many. warning says how that differs from
// what the editor would load ("" when it is the same).
int ReadWhatIsThere(std::span<const uint8_t> bytes, uint64_t length, EntryTable& table,
                    std::string& warning);

// Reads as much of file as it holds, with a warning on err where that is not what the
// editor would load. Only a file that cannot be read gives kExitUnreadable.
int LoadLeniently(const std::string& file, EntryTable& table, int& count, std::ostream& err);

// What a failed save means for the file, as one line without the "areactl: " prefix.
// replacing tells whether the file existed before (only then is there a backup).
std::string SaveFailureText(const std::string& file, const SaveResult& result, bool replacing);

// Writes bytes through the safe save; on failure says why on err and returns
// kExitUnreadable.
int WriteStructureFile(const std::string& file, std::span<const uint8_t> bytes, Overwrite overwrite,
                       std::ostream& err);

}  // namespace areaedit::areactl
