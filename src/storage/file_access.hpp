#pragma once
// The file system under the structure file: reading a file whole, and the safe save
// that never leaves a half-written file in place of a good one. Every operation
// returns the program's error number (0 for success), never errno, so that the editor
// can stop with it and areactl can explain it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace areaedit {

namespace error {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int NoHandle = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int ReadPastEnd = 100;
inline constexpr int DiskFull = 101;
inline constexpr int WriteProtected = 150;
inline constexpr int DriveNotReady = 152;
inline constexpr int UnknownMedia = 157;
inline constexpr int WriteFault = 160;
inline constexpr int ReadFault = 161;
inline constexpr int GeneralFailure = 162;
}  // namespace error

// What was being done when errno was set; EIO reads as a read or a write fault by it,
// ENOENT as a missing file when opening and as a missing path otherwise.
enum class FileStep { Open, Create, Read, Write, Flush, Close, Replace };

// The error number for errno value code. Anything without a closer match is 162.
int ErrorNumber(int code, FileStep step);

// A short text for an error number, for messages outside the editor ("the file does
// not exist", "the disk is full"...).
const char* ErrorText(int number);

enum class OpenFor {
  Editing,  // read and write, as the editor opens the file: a read-only file is refused
  Reading,  // read only, for tools that only look; the access time stays where it may; the access time stays where it may
};

// An open file to read from. Closes itself if still open.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // 2 when the file is missing from an existing folder, 3 when the folder is missing.
  int Open(const std::string& path, OpenFor mode);
  // Fills out from the file's current position; got tells how many bytes came. 100
  // when the file ends first; any other failure gives its number.
  int Read(std::span<uint8_t> out, size_t& got);
  int Close();
  // The file's length in bytes, for a regular file; otherwise what has been read.
  uint64_t Length() const;

 private:
  int fd_ = -1;
  uint64_t read_ = 0;
};

// Reads the first limit bytes of path (fewer if it is shorter) into bytes, and the
// file's whole length into length.
int ReadFileStart(const std::string& path, OpenFor mode, size_t limit, std::vector<uint8_t>& bytes,
                  uint64_t& length);

enum class Overwrite { Allowed, Refused };

// Replaces a file's contents so that at every moment the file on disk is either the
// old one whole or the new one whole. The steps, in order:
//   Begin      the target must be writable in place (a read-only file, a folder or
//              anything but a regular file gives 5, as truncating it would); a
//              temporary file is made beside it with the target's permissions;
//   Write      as often as needed;
//   Flush      the temporary file reaches the disk;
//   Close
//   KeepBackup the old contents get the backup's name beside the target: a hard link
//              to the old file where the file system has them (no room needed), a
//              flushed copy elsewhere;
//   Replace    the temporary file is renamed over the target;
//   FlushFolder the rename reaches the disk. A failure here comes after the new
//              contents are in place: the old file is gone (but kept as the backup),
//              and the new one may not survive a crash of the system.
// A symbolic link is followed: its final target is replaced and the link stays. Any
// failed step up to Replace removes the temporary files before it returns, so a caller
// may stop the process right away; the old file is then untouched. A temporary file
// is the program's pending file (runtime_error.hpp) while it exists, so that a program
// ended half-way through the save removes it too.
class SafeSave {
 public:
  SafeSave(std::string path, Overwrite overwrite);
  SafeSave(const SafeSave&) = delete;
  SafeSave& operator=(const SafeSave&) = delete;
  ~SafeSave();  // abandons an unfinished save

  int Begin();
  int Write(std::span<const uint8_t> bytes);
  int Flush();
  int Close();
  int KeepBackup();
  int Replace();
  int FlushFolder();

  // The file that is replaced once symbolic links are followed (known after Begin).
  const std::string& Target() const { return target_; }
  // "name.bak" for "name.dat": where KeepBackup puts the old contents.
  const std::string& BackupPath() const { return backup_; }

 private:
  int Fail(int number);  // abandons, then returns number
  void Abandon();

  std::string path_;
  Overwrite overwrite_;
  std::string target_;
  std::string backup_;
  std::string temporary_;
  int fd_ = -1;
  bool targetExists_ = false;
  unsigned mode_ = 0;
  unsigned owner_ = 0;
  unsigned group_ = 0;
};

// Where the whole of a save stopped, for callers that write in one go.
// Up to Replace a failure leaves the old file as it was; at FlushFolder the new
// contents are already in place.
enum class SaveStep { None, Begin, Write, Flush, Close, KeepBackup, Replace, FlushFolder };

struct SaveResult {
  int Error = 0;
  SaveStep Step = SaveStep::None;
};

// All steps of SafeSave for bytes.
SaveResult WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes,
                           Overwrite overwrite);

// The backup name that SafeSave uses for path.
std::string BackupPathFor(const std::string& path);

}  // namespace areaedit
