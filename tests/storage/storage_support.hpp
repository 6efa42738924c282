#pragma once
// Helpers for the structure file tests: a fresh current folder per test, whole-file
// reads and writes, and ways to make the file system fail for real.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/entry_table.hpp"
#include "storage/save_driver.hpp"

namespace areaedit::testing {

using Bytes = std::vector<uint8_t>;

inline constexpr const char* kFile = "vaskfile.dat";
inline constexpr const char* kBackup = "vaskfile.bak";
// An unprivileged user, for tests that run as root and act as someone else.
inline constexpr uid_t kNobody = 65534;
// The exit code of a child whose save ended before the injected step was reached.
inline constexpr int kStepNotReached = 42;

// Pieces of a file written out by hand, joined in order.
Bytes Join(std::initializer_list<Bytes> pieces);
Bytes Zeros(int count);
Bytes Chars(std::string_view text);

void WriteFile(const std::string& path, const Bytes& bytes);
// Empty for anything but a regular file (or a link to one).
Bytes ReadFile(const std::string& path);
bool Exists(const std::string& path);
// A closing line as one row: its rows, each checked to fit an 80-column terminal,
// joined by blanks. For lines whose names make their breaks vary with the folder.
std::string Unwrapped(const std::string& text);
// Names in the current folder other than those listed.
std::vector<std::string> OtherNames(std::initializer_list<std::string> expected);

// Whether the current folder's file system clones a file's blocks (FICLONE), so that
// a save keeps a generation without writing its bytes.
bool ClonesFiles();

// Each test runs in a fresh folder made by mkdtemp, and goes back where it was after.
class InTemporaryFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string folder;

 private:
  std::string previous_;
};

// A whole save in one call: opens path's folder, then RunSave. The programs open the
// folder themselves (to load and lock first), so only the tests save by path.
SaveResult WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes,
                           Overwrite overwrite, const SaveSteps& events = {});

// Makes path refuse being opened for writing, also for root (which ignores permission
// bits): the immutable attribute for root, mode 0444 for others. False when neither is
// possible here. The attribute is taken off again by MakeWritable.
bool MakeReadOnly(const std::string& path);
void MakeWritable(const std::string& path);

// Runs body in a child process; returns what it returned, or a line that tells how the
// child failed, with its wait status in status.
std::string ReportOfChild(const std::function<std::string()>& body, int& status);

// Runs body in a child process whose current folder is a fresh tmpfs of sizeBytes,
// mounted in a private mount namespace (so nothing outside sees it, and it goes away
// with the child). Returns what body returned, or "" with skipped set when this
// machine does not allow the mount.
std::string InSmallFileSystem(long sizeBytes, const std::function<std::string()>& body,
                              bool& skipped);

// In a child, as root: becomes kNobody for good, a member of groups only. True when
// done, or when not root to begin with.
bool ActAsOrdinaryUser(const std::vector<gid_t>& groups = {});

// Inside InSmallFileSystem: makes the small file system read-only.
bool RemountReadOnly();

// Fills the current folder's file system until a write fails, then frees keep bytes.
void FillFileSystem(long keep);

// How a call that may stop the program ended.
struct Ending {
  bool Stopped = false;
  int ExitCode = 0;
  std::string Message;
};
Ending RunToEnd(const std::function<void()>& call);

Entry MakeEntry(std::string_view name, bool inUse, bool isDirectory, int16_t parent,
                int16_t listNumber);

// A directory, a slot freed by deleting a directory (it keeps its directory letter,
// parent and list number), a list with a 25-character name, and a list whose name ends
// in a blank with list number -1; and the same file written out byte by byte.
EntryTable GoldenTable();
Bytes GoldenBytes();

// Runs call in a child process attached to a terminal that ends the process for real
// on a stop, as the editor's own terminal does: nothing is unwound, no destructor runs.
// Returns the child's exit code (0 when call returned).
int ExitCodeOfChild(const std::function<void()>& call);

// A table with the given slots in use as lists under the MainDirectory, named "Slot N".
EntryTable TableWithSlots(std::initializer_list<int> slots);

}  // namespace areaedit::testing
