/*
 * Translates errno values into the program's error numbers, and numbers or statuses into words for
 * messages. ErrorNumber notes which errno gave its latest result; SystemReason consults that note
 * later, so a message must be built before the same thread translates another failure.
 * ErrorWithReason joins the fixed text with that reason.
 */
#include "storage/file_errors.hpp"

#include <cerrno>
#include <cstring>

namespace areaedit {

namespace {

// The errno value behind the error number ErrorNumber gave last, on this thread.
struct SystemError {
  int Number = 0;
  int Code = 0;
};
// One note per thread, so a failure on another thread cannot replace the reason between a failed
// call and its message.
thread_local SystemError lastSystemError;

int Translated(int code, FileStep step);

}  // namespace

int ErrorNumber(int code, FileStep step) {
  const int number = Translated(code, step);
  lastSystemError = {number, code};
  return number;
}

const char* SystemReason(const Status& status) {
  // The number ties the note to this status: after EACCES the note holds 5, so a status with 100
  // gets no reason. EISDIR gives 5 too, so a match alone does not prove that the note is from the
  // same failure.
  if (!status.Is(Outcome::Failed) || lastSystemError.Number != status.Error ||
      lastSystemError.Code == 0 || lastSystemError.Code == ENOENT) {
    return nullptr;
  }
  // A later strerror call may overwrite this text, so a caller that keeps it has to copy it.
  return std::strerror(lastSystemError.Code);
}

namespace {

int Translated(int code, FileStep step) {
  switch (code) {
    case 0:  // no errno: a file that is none (a pipe, a device) where one should be
      return error::AccessDenied;
    case ENOENT:
      // Creating or replacing does not need the file itself to exist, so there ENOENT points to
      // the folder.
      return step == FileStep::Open ? error::FileNotFound : error::PathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return error::PathNotFound;
    case EMFILE:
    case ENFILE:
      return error::NoHandle;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
      return error::AccessDenied;
    case ENOSPC:
    case EDQUOT:
    // A file size limit counts as a full disk here; the noted errno still lets SystemReason tell
    // them apart.
    case EFBIG:
      return error::DiskFull;
    case EROFS:
      return error::WriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return error::DriveNotReady;
    case EMEDIUMTYPE:
      return error::UnknownMedia;
    case EIO:
      if (step == FileStep::Read) return error::ReadFault;
      if (step == FileStep::Write || step == FileStep::Flush) return error::WriteFault;
      return error::GeneralFailure;
    default:
      return error::GeneralFailure;
  }
}

}  // namespace

Status ErrorNumberOnName(int code, FileStep step) {
  // Tested before ErrorNumber, which would turn ELOOP into 3, a missing folder. The thread's note
  // stays as it was.
  if (code == ENOENT || code == ELOOP) return Outcome::NameChanged;
  return ErrorNumber(code, step);
}

const char* ErrorText(const Status& status) {
  switch (status.What) {
    case Outcome::Done:
      return "done";
    case Outcome::Failed:
      return ErrorText(status.Error);
    case Outcome::UntrustedLink:
      return "a symbolic link owned by another user is in the way and was not followed";
    case Outcome::NameChanged:
      return "the file was changed, replaced or removed by another program meanwhile";
    case Outcome::FolderMoved:
      return "its folder was renamed or replaced by another program meanwhile";
    case Outcome::LockHeld:
      return "another program is writing the structure file";
    case Outcome::FolderNotWritable:
      return "the folder may not be written";
    case Outcome::BackupNameTaken:
      return "the backup's name is taken by what may not be replaced";
    case Outcome::InterruptedSave:
      return "it holds a save that was stopped before it was finished, which 'areactl fix' "
             "finishes";
    case Outcome::NoNameFree:
      return "every name tried is taken by other files";
  }
  return "device failure";
}

std::string ErrorWithReason(const Status& status) {
  std::string words = ErrorText(status);
  // Text without a bracket stays whole, since find then gives npos: "the disk is full" becomes
  // "the disk is full: No space left on device".
  if (const char* reason = SystemReason(status)) {
    // The system says what the guess in brackets would ("a folder ... in the way").
    words = words.substr(0, words.find(" (")) + ": " + reason;
  }
  return words;
}

const char* ErrorText(int number) {
  switch (number) {
    case error::FileNotFound:
      return "the file does not exist";
    case error::PathNotFound:
      return "the folder does not exist";
    case error::NoHandle:
      return "no file handle is free";
    case error::AccessDenied:
      return "access denied (a read-only file, or a folder or other non-file in the way)";
    case error::ReadPastEnd:
      return "the file ends too early";
    case error::DiskFull:
      return "the disk is full";
    case error::WriteProtected:
      return "the disk is write-protected";
    case error::DriveNotReady:
      return "the drive is not ready";
    case error::UnknownMedia:
      return "unrecognised media type";
    case error::WriteFault:
      return "device write fault";
    case error::ReadFault:
      return "device read fault";
    // Takes GeneralFailure (162) as well as numbers without a text, so the result is never null.
    default:
      return "device failure";
  }
}

}  // namespace areaedit
