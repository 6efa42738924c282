#pragma once
// What a call of storage came to: done, failed with one of the program's error numbers
// (never errno), so that the editor can stop with it and areactl can explain it, or one
// of the outcomes that are no failure of an operation and that callers answer each in
// their own way. One channel for all of them: there is no number with two meanings.

#include <string>

#include "model/error_numbers.hpp"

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

// What was being done when errno was set; EIO reads as a read or a write fault by it,
// ENOENT as a missing file when opening and as a missing path otherwise.
enum class FileStep { Open, Create, Read, Write, Flush, Close, Replace };

// The error number for errno value code; 0 stands for a failure the system gave no
// reason for (a pipe where a file should be), access denied. Anything without a closer
// match is 162.
int ErrorNumber(int code, FileStep step);
// The same for a call on the file's own name, opened or linked without following
// links, just after the name was seen to be the remembered file: a name gone meanwhile
// (ENOENT), or a link now in its place (ELOOP), is Outcome::NameChanged.
Status ErrorNumberOnName(int code, FileStep step);

// The system's own words (strerror) for the errno value that gave status's error
// number, for a message made at once after the failed call: nullptr when status is no
// failure, when the last error number given on this thread was another, or when the
// number says all there is (a name that does not exist) or the system gave no reason.
const char* SystemReason(const Status& status);

// A short text for an error number ("the file does not exist", "the disk is full"...),
// for messages outside the editor.
const char* ErrorText(int number);
// The same for a status: the error number's text, or what the outcome means.
const char* ErrorText(const Status& status);
// ErrorText, with the system's own words (SystemReason) in place of the guess in
// brackets where it has them ("access denied: Permission denied"); made at once after
// the failed call, as SystemReason asks.
std::string ErrorWithReason(const Status& status);

}  // namespace areaedit
