#pragma once
// Reading the structure file: the editor opens it for reading and writing, as it
// means to replace it, and tools open it for reading only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "storage/file_errors.hpp"
#include "storage/structure_folder.hpp"

namespace areaedit {

enum class OpenFor {
  Editing,  // read and write, as the editor opens the file: a read-only file is refused
  Reading,  // read only, for tools that only look; the access time stays where it may
};

// An open file to read from. Closes itself if still open.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens the folder's file, a link in its place not followed, and has the folder
  // remember which file it is and its first bytes (StructureFolder::Remember). 2 when
  // the file is missing; 5 for anything but a regular file, which would not read as
  // one (a folder, a pipe, a device).
  // A save in place that a kill stopped is put right first where the file is opened
  // for editing; opened for reading, one that can only be finished is
  // Outcome::InterruptedSave.
  [[nodiscard]] Status Open(StructureFolder& folder, OpenFor mode);
  // Fills out from the file's current position; got tells how many bytes came. 100
  // when the file ends first; any other failure gives its number.
  [[nodiscard]] int Read(std::span<uint8_t> out, size_t& got);
  [[nodiscard]] int Close();
  // The file's length in bytes.
  uint64_t Length() const;

 private:
  int fd_ = -1;
  uint64_t read_ = 0;
  uint64_t end_ = UINT64_MAX;  // where the file's own bytes end
};

// Reads the first limit bytes of path (fewer if it is shorter) into bytes, and the
// file's whole length into length, with the folder rules of StructureFolder::Open.
[[nodiscard]] Status ReadFileStart(const std::string& path, OpenFor mode, size_t limit,
                                   std::vector<uint8_t>& bytes, uint64_t& length);
// The same for the file of a folder already open, which then remembers the file read.
[[nodiscard]] Status ReadFileStart(StructureFolder& folder, OpenFor mode, size_t limit,
                                   std::vector<uint8_t>& bytes, uint64_t& length);

// The same for a regular file already open as fd, read from its start; error 5 for
// anything but a regular file.
[[nodiscard]] Status ReadFileStart(int fd, size_t limit, std::vector<uint8_t>& bytes,
                                   uint64_t& length);

}  // namespace areaedit
