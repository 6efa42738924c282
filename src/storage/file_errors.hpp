#pragma once
// The program's error numbers for what the file system reports. Every file operation
// of storage returns one of these (0 for success), never errno, so that the editor can
// stop with it and areactl can explain it; the few results that are no failure of an
// operation have values of their own below, outside the range of error numbers.

#include "model/error_numbers.hpp"

namespace areaedit {

namespace outcome {
// A symbolic link in the way is owned by someone other than the running user or root,
// and is not followed (StructureFolder::Open).
inline constexpr int UntrustedLink = -1;
// The name no longer refers to the file that was loaded, or a file appeared where
// there was none: nothing was written there (SafeSave).
inline constexpr int NameChanged = -2;
// Another process holds the folder's write lock (SafeSave::Begin).
inline constexpr int LockHeld = -3;
}  // namespace outcome

// What was being done when errno was set; EIO reads as a read or a write fault by it,
// ENOENT as a missing file when opening and as a missing path otherwise.
enum class FileStep { Open, Create, Read, Write, Flush, Close, Replace };

// The error number for errno value code. Anything without a closer match is 162.
int ErrorNumber(int code, FileStep step);
// The same for a call on the file's own name, opened or linked without following
// links, just after the name was seen to be the remembered file: a name gone meanwhile
// (ENOENT), or a link now in its place (ELOOP), is outcome::NameChanged.
int ErrorNumberOnName(int code, FileStep step);

// A short text for an error number or an outcome, for messages outside the editor
// ("the file does not exist", "the disk is full"...).
const char* ErrorText(int number);

}  // namespace areaedit
