#pragma once
// The generations of a structure file: each version that a save replaced, kept whole
// in the history folder (history_folder.hpp) under "NNNNNN-YYYYMMDDTHHMMSSZ.dat", its
// number (counting up from 1) and the time, in UTC, when it was replaced. Always a file
// of its own, never another name of the replaced file (which is the backup too), so
// nothing written to the backup or any other name later changes a kept version: a
// clone sharing the old file's blocks where the file system can (no room taken), a
// copy elsewhere. A generation is made only once the new contents are in place, so a
// save that fails or is killed leaves no generation of a version that was never
// replaced.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "storage/file_errors.hpp"
#include "storage/history_folder.hpp"

namespace areaedit {

// What pruning keeps: every generation replaced in the last kDaysKept days, and at
// least the newest kGenerationsAlwaysKept, whichever are more, but never more than
// kMostGenerations (about 31 MB of 1000-entry files).
inline constexpr int kDaysKept = 30;
inline constexpr int kGenerationsAlwaysKept = 50;
inline constexpr int kMostGenerations = 1000;

// The highest generation number: nine digits, more than a save a second keeps up in
// thirty years. A name with a higher number (only planted by hand) is no generation:
// it is neither listed, nor numbered after, nor pruned, so that no planted name can
// make the next number wrap round to one that sorts first and is never shown. Once a
// history has used this number, no further generation is kept (HistoryOutcome says so).
inline constexpr uint64_t kHighestGenerationNumber = 999'999'999;

struct Generation {
  uint64_t Number = 0;
  int64_t ReplacedAt = 0;  // seconds since 1970, UTC
  std::string Name;        // in the history folder
};

// The generations in the history folder, oldest first (by number).
std::vector<Generation> ListGenerations(int historyFd);

// The name of generation number replaced at time.
std::string GenerationName(uint64_t number, int64_t replacedAt);

// Keeps the open file's contents as generation name, a new file with the owner's mode
// (and owner, for root): a clone of its blocks where the file system allows (no room
// taken), else a copy. Either way it is flushed and the name appears only once the
// generation is whole, and the history folder is flushed.
[[nodiscard]] Status CopyToGeneration(int historyFd, int file, const HistoryOwner& owner,
                                      const std::string& name);

// Removes generations that the rule above lets go, oldest first, as of time now, and
// pending names that killed saves left. Only a holder of the structure folder's write
// lock may call it. Returns how many generations went.
// all: the generations in the folder, oldest first, as ListGenerations gives them.
int PruneGenerations(int historyFd, const std::vector<Generation>& all, int64_t now);

// Reads the first limit bytes of the generation (fewer if it is shorter). Only a
// regular file is read: a link is not followed, and a pipe or a device is refused.
[[nodiscard]] Status ReadGeneration(int historyFd, const std::string& name, size_t limit,
                                    std::vector<uint8_t>& bytes, uint64_t& length);

// Why generation could not be read, as failure (from ReadGeneration, just before) says,
// in a message's words after "generation #41 ": "is a symbolic link, which is not
// followed", "is not a regular file (a FIFO)", "cannot be read: Permission denied".
std::string WhyGenerationUnread(int historyFd, const Generation& generation, const Status& failure);

}  // namespace areaedit
