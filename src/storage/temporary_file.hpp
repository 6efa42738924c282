#pragma once
// New files that take their final name by a rename, made in the folder they are
// renamed in so that the rename cannot cross file systems. Where the file system has
// them the file is unnamed until the last moment, so that a kill while it is written
// leaves nothing; elsewhere it has a hidden name of the program's own pattern
// ".NAME.XXXXXX", which the next save removes if a kill left it.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace areaedit {

struct TemporaryFile {
  int Fd = -1;
  bool Unnamed = false;
  std::string Name;  // "" while unnamed
};

// A result of CreateTemporary that is no error number: the folder may not be written.
inline constexpr int kFolderNotWritable = -100;

// A new empty file of mode 0600 for beside (a name in folderFd), unnamed where
// allowUnnamed and the system can, else under a fresh hidden name. A named file is
// the pending file (pending/pending_file.hpp) until it is discarded or renamed.
[[nodiscard]] int CreateTemporary(int folderFd, const std::string& beside, bool allowUnnamed,
                                  TemporaryFile& file);
// Gives an unnamed file its hidden name, as the last step before the rename; nothing
// for a named one.
[[nodiscard]] int NameTemporary(int folderFd, const std::string& beside, TemporaryFile& file);
// Renames the file over to, closes it and clears the pending file. With noReplace an
// existing to is refused (error 5) instead.
[[nodiscard]] int RenameTemporary(int folderFd, TemporaryFile& file, const std::string& to,
                                  bool noReplace);
// Closes and removes it, whatever state it is in.
void DiscardTemporary(int folderFd, TemporaryFile& file);

// A fresh name of the program's pattern beside name; need not be hard to guess, as
// every use refuses a name that exists.
std::string NewTemporaryName(const std::string& name);
// Removes whatever has the program's pattern beside each of names: leftovers of a save
// that was killed. Only a holder of the folder's write lock may call it, as no save
// of its own can be running then.
void RemoveLeftovers(int folderFd, std::initializer_list<std::string> names);

// Writes all of bytes at offset at, or at the file's position when at is negative;
// error 101 when the system takes none.
[[nodiscard]] int WriteAll(int fd, std::span<const uint8_t> bytes, int64_t at = -1);

}  // namespace areaedit
