#pragma once
// What a call came to: done, failed with one of the program's error numbers
// (never errno), so that the editor can stop with it and areactl can explain it, or one
// of the outcomes that are no failure of an operation and that callers answer each in
// their own way. One channel for all of them: there is no number with two meanings.

#include "base/error_numbers.hpp"

namespace areaedit {

enum class Outcome {
  Done,
  Failed,  // an operation failed: Status::Error holds its error number
  // A symbolic link in the way is owned by someone other than the running user or root,
  // and is not followed (StructureFolder::Open).
  UntrustedLink,
  // The name no longer refers to the file that was loaded, its contents are no longer
  // what was loaded, or a file appeared where there was none: nothing was written there.
  NameChanged,
  // The path no longer leads to the folder that was opened (it was renamed or replaced);
  // nothing was written there.
  FolderMoved,
  // Another process holds the file's write lock.
  LockHeld,
  // The folder may not be written (a new file cannot be made in it).
  FolderNotWritable,
  // The backup's name holds what may not be replaced (backup.hpp).
  BackupNameTaken,
  // Every name tried for a new file is taken already.
  NoNameFree,
  // The file holds a save in place that a kill stopped once its new contents were whole,
  // which only opening it for writing can finish (InputFile::Open).
  InterruptedSave,
};

struct Status {
  Outcome What = Outcome::Done;
  int Error = 0;  // the error number, for Outcome::Failed only

  Status() = default;
  // An error number, 0 for none.
  Status(int number) : What(number == 0 ? Outcome::Done : Outcome::Failed), Error(number) {}
  Status(Outcome outcome) : What(outcome) {}
  // True when the call did not simply succeed, so that `if (Status s = Call())` reads as
  // "if it went wrong".
  explicit operator bool() const { return What != Outcome::Done; }
  bool Is(Outcome outcome) const { return What == outcome; }
  bool operator==(const Status&) const = default;
};

}  // namespace areaedit
