#pragma once
// New files that take their final name by a rename, made in the folder they are
// renamed in so that the rename cannot cross file systems. Where the file system has
// them the file is unnamed until the last moment, so that a kill while it is written
// leaves nothing; elsewhere it has a hidden name of the program's own pattern
// ".NAME.XXXXXX", which the next save removes if a kill left it.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "storage/file_errors.hpp"

namespace areaedit {

struct TemporaryFile {
  int Fd = -1;
  bool Unnamed = false;
  std::string Name;  // "" while unnamed
};

// A new empty file of mode 0600 for beside (a name in folderFd), unnamed where
// allowUnnamed and the system can, else under a fresh hidden name. A named file is
// the pending file (temp_file_registry/temp_file_registry.hpp) until it is discarded or renamed.
// Outcome::FolderNotWritable where the folder refuses a new file.
[[nodiscard]] Status CreateTemporary(int folderFd, const std::string& beside, bool allowUnnamed,
                                     TemporaryFile& file);
// A new empty file of mode 0600 in folderFd under the first name of nameFor(1),
// nameFor(2)... up to nameFor(most) that nothing has, made exclusively and never
// through a link; it is the pending file until discarded, renamed or kept
// (WriteNewFile). Outcome::NoNameFree when every name is taken,
// Outcome::FolderNotWritable when the folder refuses a new file.
[[nodiscard]] Status CreateUnused(int folderFd, const std::function<std::string(int)>& nameFor,
                                  int most, TemporaryFile& file);
// Writes bytes into a file of CreateUnused, flushes and closes it, and keeps it under
// its name: it is no longer pending. On a failure the file is removed.
[[nodiscard]] int WriteNewFile(int folderFd, TemporaryFile& file, std::span<const uint8_t> bytes);

// Gives an unnamed file its hidden name, as the last step before the rename; nothing
// for a named one.
[[nodiscard]] int NameTemporary(int folderFd, const std::string& beside, TemporaryFile& file);
// Renames the file over to, closes it (or hands its descriptor to keptFd, where given)
// and clears the pending file. With noReplace an existing to is refused (error 5)
// instead.
[[nodiscard]] int RenameTemporary(int folderFd, TemporaryFile& file, const std::string& to,
                                  bool noReplace, int* keptFd = nullptr);
// Closes and removes it, whatever state it is in.
void DiscardTemporary(int folderFd, TemporaryFile& file);

// A fresh name of the program's pattern beside name; need not be hard to guess, as
// every use refuses a name that exists.
std::string NewTemporaryName(const std::string& name);
// The regular files of the program's pattern beside each of names, by name, for a
// reader to tell of: a killed save's leftovers, or a save running now.
std::vector<std::string> FindLeftovers(int folderFd, std::initializer_list<std::string> names);
// Removes the files of the program's pattern beside each of names: leftovers of a save
// that was killed. Only a holder of the file's write lock may call it, as no save of
// its own can be running then; even so only regular files owned by owner (the
// structure file's) or root go, and only those no live process holds locked, as a
// save holds its new file (held: the file the caller holds locked itself, whose lock
// does not count): a name someone else made of the pattern stays.
void RemoveLeftovers(int folderFd, std::initializer_list<std::string> names, uid_t owner,
                     const struct stat& held = {});

// Fills bytes from the file's start, as far as the file goes (bytes is cut to what came).
[[nodiscard]] int ReadStart(int fd, std::vector<uint8_t>& bytes);

// Writes all of bytes at offset at, or at the file's position when at is negative;
// error 101 when the system takes none.
[[nodiscard]] int WriteAll(int fd, std::span<const uint8_t> bytes, int64_t at = -1);

// The mode a file created now with 0666 gets: the process's umask taken off.
mode_t NewFileMode();

}  // namespace areaedit
