#pragma once
// The writers' lock file: the lock that keeps two writers apart where the structure
// file's own lock cannot.
//
// Anyone who may read the structure file can hold a read lock on it, and the system
// lets a read lock keep every write lock out; a writer that meets only a reader's lock
// therefore cannot tell from the file alone whether another writer is in. So every
// writer also takes an exclusive open-file-description lock on a file that only those
// who may write the structure file can open at all: "writer.lock" in the history
// folder (history_folder.hpp, opened and checked as every use of it is). Its mode
// gives each class of users read and write together, and only where the structure
// file lets that class write; a class that may not write the structure file gets
// nothing, so no reader can hold even a read lock on it. What stands at its name is
// never followed nor trusted: a link, anything but a plain file of one name, a file of
// someone other than the structure file's owner or root, a mode or access list that
// lets others in (where it cannot be narrowed), or a lock on it that only a reader can
// hold, and the lock file counts as unavailable, with the reason said.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "storage/history_folder.hpp"

namespace areaedit {

class StructureFolder;

// The lock file's name in the history folder.
inline constexpr const char* kWritersLockName = "writer.lock";

// The mode of the writers' lock file of a structure file with owner file and a lock
// file of group group: read and write for each class the structure file lets write
// (the owner always), nothing for the others; the group's only for the file's group.
mode_t WritersLockMode(const HistoryOwner& file, gid_t group);

enum class WritersLockState {
  Ours,           // this process holds it
  HeldElsewhere,  // another writer holds it
  Unavailable,    // there is none to be had; Problem says why
};

struct WritersLockResult {
  WritersLockState State = WritersLockState::Ours;
  std::vector<pid_t> Holders = {};  // for HeldElsewhere, where the system tells
  std::string Problem = {};         // for Unavailable: ".vaskfile.history/writer.lock is a
                                    // symbolic link, which is not followed"
};

class WritersLockFile {
 public:
  WritersLockFile() = default;
  WritersLockFile(const WritersLockFile&) = delete;
  WritersLockFile& operator=(const WritersLockFile&) = delete;
  ~WritersLockFile();

  // Takes the lock on folder's writers' lock file, making the history folder first
  // where makeFolder is set and the running user may. Not waiting: HeldElsewhere when
  // another writer has it. Idempotent while the names still lead to the file held; a
  // file that was moved away or replaced meanwhile is let go and the lock taken anew.
  // nameHolders as WhoKeepsLockOut's.
  WritersLockResult Take(const StructureFolder& folder, bool makeFolder, bool nameHolders = true);
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  WritersLockResult OpenChecked(const StructureFolder& folder, bool makeFolder);
  bool StillNamed(const StructureFolder& folder) const;

  HistoryFolder history_;
  int fd_ = -1;
};

}  // namespace areaedit
