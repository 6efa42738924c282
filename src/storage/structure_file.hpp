#pragma once
// "vaskfile.dat" in the current folder: the whole tree between runs.

#include "model/entry_table.hpp"

namespace areaedit {

inline constexpr const char* kStructureFileName = "vaskfile.dat";

// Marks every slot free, then fills slots 1 to N from the file, with its progress
// line on console row 23. Any failure is a run-time error stop.
void LoadStructure(EntryTable& table);

// Writes slots 1 to N (the highest slot in use) back, with its progress line on
// console row 23. Any failure is a run-time error stop.
void SaveStructure(const EntryTable& table);

}  // namespace areaedit
