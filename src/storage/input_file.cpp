#include "storage/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "storage/file_errors.hpp"
#include "storage/save_trailer.hpp"
#include "storage/temporary_file.hpp"

namespace areaedit {

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

// A save in place that a kill stopped left its marks (save_trailer.hpp). Opened for
// editing, the file is put right first: the save finished where its new contents are
// whole, else the old contents given back. Opened for reading, the old contents are
// read as they stand; a finished copy of the new ones, which cannot be made, refuses.
Status PutRightInterruptedSave(int fd, StructureFolder& folder, OpenFor mode, struct stat& status,
                               uint64_t& end) {
  const FoundTail tail = FindSaveTail(fd, static_cast<uint64_t>(status.st_size));
  if (tail.Kind == SaveTail::None) return {};
  folder.NoteInterruptedSave(tail.Kind, static_cast<uint64_t>(status.st_size) - tail.OldLength);
  if (mode == OpenFor::Reading) {
    if (tail.Kind == SaveTail::Whole) return Outcome::InterruptedSave;
    end = tail.OldLength;
    return {};
  }
  const int failure =
      tail.Kind == SaveTail::Whole ? FinishSave(fd, tail) : DropUnfinishedSave(fd, tail);
  if (failure != 0) return failure;
  if (fstat(fd, &status) != 0) return ErrorNumber(errno, FileStep::Open);
  return {};
}

Status InputFile::Open(StructureFolder& folder, OpenFor mode) {
  // Not blocking, so that a pipe put in the file's place cannot hold the open; only
  // regular files are read, on which the flag changes nothing.
  const int flags = (mode == OpenFor::Editing ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK |
                    O_NOCTTY | O_CLOEXEC;
  // A reader leaves the file's access time alone where the system lets it (the file's
  // owner, or root): looking must not show as a use of the file.
  if (mode == OpenFor::Reading) fd_ = openat(folder.Fd(), folder.Name().c_str(), flags | O_NOATIME);
  if (fd_ < 0) fd_ = openat(folder.Fd(), folder.Name().c_str(), flags);
  if (fd_ < 0) return ErrorNumber(errno, FileStep::Open);
  struct stat status {};
  if (fstat(fd_, &status) != 0) return ErrorNumber(errno, FileStep::Open);
  // A folder or a device where the file should be: access denied, with the system's
  // reason for a folder; a device or a pipe has none.
  if (S_ISDIR(status.st_mode)) return ErrorNumber(EISDIR, FileStep::Open);
  if (!S_ISREG(status.st_mode)) return ErrorNumber(0, FileStep::Open);
  if (Status failure = PutRightInterruptedSave(fd_, folder, mode, status, end_)) return failure;
  // The start read apart from the reads that follow, so that what a save compares does
  // not depend on how much of the file the caller goes on to read.
  std::vector<uint8_t> start(
      std::min<uint64_t>(std::min<uint64_t>(status.st_size, end_), kContentsCompared));
  if (int failure = ReadStart(fd_, start)) return failure;
  folder.Remember(IdentityFrom(status));
  folder.RememberContents(start);
  return 0;
}

int InputFile::Read(std::span<uint8_t> out, size_t& got) {
  got = 0;
  // Past end_ lie only the marks of a save that never finished: not the file's.
  const size_t wanted =
      static_cast<size_t>(std::min<uint64_t>(out.size(), end_ - std::min(end_, read_)));
  while (got < wanted) {
    const ssize_t moved = read(fd_, out.data() + got, wanted - got);
    if (moved < 0) {
      if (errno == EINTR) continue;
      return ErrorNumber(errno, FileStep::Read);
    }
    if (moved == 0) return error::ReadPastEnd;
    got += static_cast<size_t>(moved);
    read_ += static_cast<uint64_t>(moved);
  }
  return got < out.size() ? error::ReadPastEnd : 0;
}

int InputFile::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && errno != EINTR) return ErrorNumber(errno, FileStep::Close);
  return 0;
}

uint64_t InputFile::Length() const {
  struct stat status {};
  if (fstat(fd_, &status) == 0) return std::min<uint64_t>(status.st_size, end_);
  return read_;
}

Status ReadFileStart(const std::string& path, OpenFor mode, size_t limit,
                     std::vector<uint8_t>& bytes, uint64_t& length) {
  StructureFolder folder;
  if (Status failure = folder.Open(path)) return failure;
  return ReadFileStart(folder, mode, limit, bytes, length);
}

Status ReadFileStart(StructureFolder& folder, OpenFor mode, size_t limit,
                     std::vector<uint8_t>& bytes, uint64_t& length) {
  InputFile file;
  if (Status failure = file.Open(folder, mode)) return failure;
  bytes.resize(limit);
  size_t got = 0;
  const int failure = file.Read(bytes, got);
  if (failure != 0 && failure != error::ReadPastEnd) return failure;
  bytes.resize(got);
  length = std::max<uint64_t>(file.Length(), got);
  return file.Close();
}

Status ReadFileStart(int fd, size_t limit, std::vector<uint8_t>& bytes, uint64_t& length) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return ErrorNumber(errno, FileStep::Open);
  if (!S_ISREG(status.st_mode)) return error::AccessDenied;
  length = static_cast<uint64_t>(status.st_size);
  bytes.resize(std::min<uint64_t>(limit, length));
  return ReadStart(fd, bytes);
}

}  // namespace areaedit
