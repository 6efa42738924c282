#pragma once
// The program's error numbers for what the file system reports: every file operation
// of storage comes back as a Status (base/status.hpp), never as errno, and the words
// for each number and outcome are here.

#include <string>

#include "base/error_numbers.hpp"
#include "base/status.hpp"

namespace areaedit {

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
