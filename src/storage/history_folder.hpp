#pragma once
// The hidden folder beside a structure file that keeps its history: the generations
// (each version a save replaced, whole) and the change log. It is opened relative to
// the structure file's open folder, never through a link, and only while it belongs to
// the file's owner or root and shows no one more than the file does: whoever may write
// the structure folder may put anything under that name, so what stands there is
// checked before anything in it is read or written.

#include <sys/types.h>

#include <string>

#include "storage/structure_folder.hpp"

namespace areaedit {

// Whose history it is: the structure file's owner and permissions (for a file that a
// save creates, the saver and the mode the new file gets).
struct HistoryOwner {
  uid_t Owner = 0;
  gid_t Group = 0;
  mode_t Mode = 0600;
};

// What the history makes (its folder, the log, copied generations) is given to the
// file's owner and group where the saver may do that (root): a history that root made
// is then still the owner's to write.
void GiveToOwner(int fd, const HistoryOwner& file);

// The mode a history folder of a file of mode fileMode gets: the owner may do
// everything, group and others may read and search where they may read the file, and
// no one but the owner may write it.
mode_t HistoryFolderMode(mode_t fileMode);

// The owner and permissions of the file that folder's name refers to now, links not
// followed; for a missing file, the running user and a new file's mode.
HistoryOwner OwnerOfStructure(const StructureFolder& folder);

enum class HistoryState {
  Open,     // usable
  Missing,  // there is none (and it was not to be made)
  Refused,  // something stands there that is not used; Problem says what
  Failed,   // it could not be made or opened; Problem says why
};

class HistoryFolder {
 public:
  HistoryFolder() = default;
  HistoryFolder(const HistoryFolder&) = delete;
  HistoryFolder& operator=(const HistoryFolder&) = delete;
  ~HistoryFolder();

  // Opens the history folder of folder's file, making it first where create is set
  // and there is none. Where its mode is wider than HistoryFolderMode allows, it is
  // narrowed, or refused when that cannot be done. Nothing is written in a folder that
  // is refused.
  HistoryState Open(const StructureFolder& folder, const HistoryOwner& file, bool create);
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  const std::string& Name() const { return name_; }  // ".vaskfile.history"
  // Why it is Refused or Failed, in a message's words: ".vaskfile.history is a
  // symbolic link, which is not followed".
  const std::string& Problem() const { return problem_; }
  const HistoryOwner& File() const { return file_; }

 private:
  HistoryState Refuse(HistoryState state, std::string problem);
  HistoryState Check(const HistoryOwner& file);

  int fd_ = -1;
  std::string name_;
  std::string problem_;
  HistoryOwner file_;
};

}  // namespace areaedit
