#pragma once
// The history's two steps of a save: keeping the version it replaces as a generation,
// and logging what changed. The save calls HoldReplaced once the file is checked and
// the write lock held, before the first new byte is written, and Record once the new
// contents are in place. Neither ever stops the save: the new contents matter more
// than the history, and the outcome says what could not be kept or logged.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/history_folder.hpp"
#include "storage/structure_folder.hpp"

namespace areaedit {

struct HistoryOutcome {
  uint64_t Generation = 0;  // the number the replaced version is kept under; 0 for none
  std::string Folder;       // the history folder's name, for messages
  std::string NotKept;      // where a file was replaced and no generation kept: why
  // Where no record could be logged: why (".vaskfile.history/changes.jsonl is a
  // symbolic link, which is not followed"; "" once logged). The same text as NotKept
  // where the history folder itself cannot be used.
  std::string NotLogged;
};

class HistorySave {
 public:
  HistorySave() = default;
  HistorySave(const HistorySave&) = delete;
  HistorySave& operator=(const HistorySave&) = delete;
  ~HistorySave();

  // replacing: a file stands under the name (the one remembered), and is read for the
  // record; inPlace: it is to be rewritten in place, so no generation can be made.
  // Otherwise it is held open, to become the generation.
  void HoldReplaced(const StructureFolder& folder, bool replacing, bool inPlace);
  // The new contents newBytes are in place: the replaced file becomes the next
  // generation,
  // old generations are pruned (only with the write lock held), the record is appended
  // to the log and sent to the system log.
  HistoryOutcome Record(const StructureFolder& folder, std::span<const uint8_t> newBytes);
  // The save failed before its contents were in place.
  void Abandon();

 private:
  HistoryFolder history_;
  HistoryOwner owner_;
  int oldFd_ = -1;  // the file to be replaced
  std::vector<uint8_t> old_;
  HistoryOutcome outcome_;
};

}  // namespace areaedit
