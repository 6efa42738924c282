#pragma once
// Naming the versions a history keeps: "vaskfile.dat@-1" is the version before the
// current one, "@-3" three saves back, "@2026-12-24T10:00" the one in force at that
// time (UTC, as the log gives times), "@#41" generation 41. A name that exists as it
// is given is always that file, so a file whose own name holds "@" stays readable.

#include <cstdint>
#include <string>
#include <vector>

#include "storage/file_errors.hpp"
#include "storage/generations.hpp"
#include "storage/history_folder.hpp"
#include "storage/structure_folder.hpp"

namespace areaedit {

struct VersionName {
  std::string File;     // the structure file
  int Back = 0;         // @-N: N
  uint64_t Number = 0;  // @#N: N
  bool ByTime = false;  // @TIME
  int64_t Time = 0;
};

// Splits text at its last '@' into the file and the version; false when what follows
// names no version. "@" with nothing before it names the default file's version.
bool SplitVersionName(const std::string& text, VersionName& name);

// The generation that name asks for among generations (oldest first): its index, or -1
// for the current file (a time after the last save). -2 with problem saying why none
// is: fewer kept, or a time before the oldest kept was in force.
int ChooseGeneration(int historyFd, const std::vector<Generation>& generations,
                     const VersionName& name, std::string& problem);

// The history of the structure file of folder, as a reader opens it: never made,
// checked as a save checks it.
HistoryState OpenHistoryToRead(const StructureFolder& folder, HistoryFolder& history);

// Reads the first limit bytes of text's file, or of the version text names, with the
// file's whole length. problem says what went wrong where the status alone cannot
// (no such generation, a refused history). unfinishedTail, where given, is set to the
// bytes that a save in place stopped before its trailer was whole left after the
// current file's own (0 for none, and for a generation), which the read skipped.
Status ReadVersion(const std::string& text, size_t limit, std::vector<uint8_t>& bytes,
                   uint64_t& length, std::string& problem, uint64_t* unfinishedTail = nullptr);

}  // namespace areaedit
