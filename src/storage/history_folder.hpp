#pragma once
// The hidden folder beside a structure file that keeps its history: the generations
// (each version a save replaced, whole) and the change log. It is opened relative to
// the structure file's open folder, never through a link, and only while it belongs to
// the file's owner or root and shows no one more than the file does: whoever may write
// the structure folder may put anything under that name, so what stands there is
// checked before anything in it is read or written.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace areaedit {

class StructureFolder;

// Whose history it is: the structure file's owner and permissions (for a file that a
// save creates, the saver and the mode the new file gets).
struct HistoryOwner {
  uid_t Owner = 0;
  gid_t Group = 0;
  mode_t Mode = 0600;
};

// What the history makes (its folder, the log, copied generations) is given to the
// file's owner and group where the saver may do that: root gives both, so that a
// history root made is still the owner's to write; a member of the file's group gives
// the group, so that the group keeps its access.
void GiveToOwner(int fd, const HistoryOwner& file);

// The mode that status's folder or file in the history of file gets: the file's own
// permissions, so that whoever may save the file may record the save and no one sees
// more than the file shows. The owner may always read and write; each other class gets
// what the file grants its members for sure (a group other than the file's: only what
// the file grants both its group and everyone else); a folder may be searched by
// whoever may read or write the file, and keeps a set-group-id bit that makes new
// files the file's group's.
mode_t HistoryMode(const HistoryOwner& file, const struct stat& status);

// Gives fd (status its status) HistoryMode's mode: where widen is set, exactly that
// (where the saver may change it); otherwise it is only narrowed. False when it shows
// more than HistoryMode and cannot be narrowed.
bool FitHistoryMode(int fd, const struct stat& status, const HistoryOwner& file, bool widen);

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
  // (for a save) and there is none. Where its mode is wider than HistoryMode allows,
  // it is narrowed where the running user may; for a save it is refused when that
  // cannot be done, and widened to what the file's writers need (root gives it to the
  // file's owner and group first). Nothing is written in a folder that is refused.
  // Where create is set, what another user put at the name is first moved aside, where
  // the running user may (see MoveAsidePlanted).
  HistoryState Open(const StructureFolder& folder, const HistoryOwner& file, bool create);
  // For a save: the open folder is let go, with Problem saying why, where the running
  // user may not make names in it (a root's folder after the file was given away).
  HistoryState CheckWritable();
  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  const std::string& Name() const { return name_; }  // ".vaskfile.history"
  // Why it is Refused or Failed, in a message's words: ".vaskfile.history is a
  // symbolic link, which is not followed".
  const std::string& Problem() const { return problem_; }
  const HistoryOwner& File() const { return file_; }

 private:
  HistoryState OpenOnce(const StructureFolder& folder, const HistoryOwner& file, bool create);
  bool MoveAsidePlanted(const StructureFolder& folder, const HistoryOwner& file);
  HistoryState Refuse(HistoryState state, std::string problem);
  HistoryState Check(const HistoryOwner& file, bool forSave);

  int fd_ = -1;
  std::string name_;
  std::string problem_;
  HistoryOwner file_;
};

}  // namespace areaedit
