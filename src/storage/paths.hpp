#pragma once
// Splitting and joining the paths of the structure file and its neighbours.

#include <string>

namespace areaedit {

// The folder part of path: "" for a bare name (the current folder), "/" for the root.
std::string FolderOf(const std::string& path);
// The last part of path.
std::string BaseOf(const std::string& path);
// A name in folder; "" is the current folder and stays out of the result.
std::string JoinPath(const std::string& folder, const std::string& name);
// "name.bak" for "name.dat": the name of the backup beside name.
std::string BackupNameFor(const std::string& name);

// ".vaskfile.history" for "vaskfile.dat", ".board.bak.history" for "board.bak": the
// hidden history folder of the structure file name, one per file, so that two files
// of one folder never share generations.
std::string HistoryNameFor(const std::string& name);

}  // namespace areaedit
