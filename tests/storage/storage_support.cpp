/*
 * Gives the storage tests their common ground: a temporary folder to work in, exact bytes to
 * compare, children that run as another user or on a small file system, and a way to catch the
 * program's ending. InTemporaryFolder moves the process into its folder, and helpers that use
 * relative names work there. What cannot be undone in the test's own process, such as a change of
 * user or private mounts, belongs in a child; ReportOfChild brings back its text through a pipe,
 * ExitCodeOfChild its exit code.
 */
#include "storage_support.hpp"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/console.hpp"
#include "storage/writers_lock_file.hpp"
#include "terminal/headless_terminal.hpp"

namespace areaedit::testing {

Bytes Join(std::initializer_list<Bytes> pieces) {
  Bytes out;
  for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

Bytes Zeros(int count) {
  return Bytes(static_cast<size_t>(count), 0);
}

Bytes Chars(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Replaces what the file held. The assertion returns from this helper alone: the test is marked as
// failed, but its next lines still run.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// A missing file and a folder both read as no bytes, so a caller that must tell them from an empty
// file needs Exists as well.
Bytes ReadFile(const std::string& path) {
  if (!std::filesystem::is_regular_file(path)) return {};
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  // lstat does not follow a link, so a link whose target is gone still counts as a name that is
  // there.
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

// Whether cloning works depends on the file system, so the probe is made in the current folder,
// where the tests' files are. One byte is written first so that there is something to clone.
bool ClonesFiles() {
  const char* from = ".clone-probe.from";
  const char* to = ".clone-probe.to";
  const int source = open(from, O_RDWR | O_CREAT | O_EXCL, 0600);
  const int target = open(to, O_RDWR | O_CREAT | O_EXCL, 0600);
  const bool clones = source >= 0 && target >= 0 && write(source, "x", 1) == 1 &&
                      ioctl(target, FICLONE, source) == 0;
  if (source >= 0) close(source);
  if (target >= 0) close(target);
  unlink(from);
  unlink(to);
  return clones;
}

// Joins the rows of a closing line so that a test can compare it whatever the length of its paths.
// Each row that ends in a newline is checked against 80 columns first; the final newline stays, so
// "a\nb\n" becomes "a b\n".
std::string Unwrapped(const std::string& text) {
  std::string joined = text;
  size_t rowStart = 0;
  for (size_t i = 0; i < joined.size(); ++i) {
    if (joined[i] != '\n') continue;
    EXPECT_LE(i - rowStart, 80u) << "a row too wide in " << text;
    rowStart = i + 1;
    if (i + 1 < joined.size()) joined[i] = ' ';
  }
  return joined;
}

std::vector<std::string> OtherNames(std::initializer_list<std::string> expected) {
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    // The history folder belongs beside the file; inside it only generations, the log
    // and the writers' lock file may stand, so a leftover there shows as "FOLDER/NAME".
    if (name == ".vaskfile.history" && entry.is_directory() && !entry.is_symlink()) {
      for (const auto& kept : std::filesystem::directory_iterator(name)) {
        const std::string inner = kept.path().filename().string();
        if (inner != "changes.jsonl" && inner != kWritersLockName &&
            !std::isdigit(static_cast<unsigned char>(inner[0]))) {
          others.push_back(name + "/" + inner);
        }
      }
      continue;
    }
    // A link or a plain file with the history folder's name comes here too, and is reported unless
    // the test expects it.
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
      others.push_back(name);
    }
  }
  return others;
}

void InTemporaryFolder::SetUp() {
  char here[PATH_MAX];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  previous_ = here;
  std::string pattern = std::filesystem::temp_directory_path().string() + "/storage-test.XXXXXX";
  // mkdtemp writes the name it chose over the X's in pattern itself, so folder can be taken from
  // it only afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder = pattern;
  ASSERT_EQ(chdir(folder.c_str()), 0);
}

void InTemporaryFolder::TearDown() {
  // Step out first, so that the process does not stand in a folder that is being removed.
  ASSERT_EQ(chdir(previous_.c_str()), 0);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Opens a folder of its own for each call, so nothing is remembered from an earlier load or save.
// If the opening fails, RunSave is not reached, and the result is filled in here with the Open
// step and any link that was refused.
SaveResult WriteFileSafely(const std::string& path, std::span<const uint8_t> bytes,
                           Overwrite overwrite, const SaveSteps& events) {
  StructureFolder folder;
  if (Status failure = folder.Open(path)) {
    SaveResult result;
    result.Result = failure;
    result.Step = SaveStep::Open;
    result.RefusedLink = folder.RefusedLink();
    return result;
  }
  return RunSave(folder, bytes, overwrite, events);
}

bool MakeReadOnly(const std::string& path) {
  // Mode bits do not stop root from writing, so root needs the immutable flag instead.
  // MakeWritable must take it off again before TearDown, as an immutable file cannot be deleted.
  // The answer is false where the file system has no such flag.
  if (geteuid() != 0) return chmod(path.c_str(), 0444) == 0;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // The flags are read, changed and written back, so the file's other flags survive.
  flags |= FS_IMMUTABLE_FL;
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

void MakeWritable(const std::string& path) {
  if (geteuid() != 0) {
    chmod(path.c_str(), 0644);
    return;
  }
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return;
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  close(fd);
}

namespace {

// Kept apart from 0 and 1, so that a child that could not set up its surroundings is not taken for
// one that succeeded or failed.
constexpr int kSkipExit = 77;

bool WriteText(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY);
  if (fd < 0) return false;
  // The text must go in one write: the kernel takes a user or group map only whole and only once.
  const bool done = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return done;
}

// A mount namespace of our own: directly as root, else inside a user namespace where
// this user is root.
bool EnterPrivateMounts() {
  if (unshare(CLONE_NEWNS) != 0) {
    // Both ids are read before the new user namespace is entered, since until the maps are written
    // the kernel shows a placeholder id there.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    // Without privileges the kernel refuses a group map until setgroups is denied, so this comes
    // before gid_map. Its own result is not tested; a refusal shows in the write of gid_map.
    WriteText("/proc/self/setgroups", "deny");
    if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")) return false;
    if (!WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) return false;
  }
  // Private all the way down, so that mounts made here do not spread to the rest of the system.
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Inside the child: the current folder covered by a fresh tmpfs, then body.
std::string InFreshTmpfs(long sizeBytes, const std::function<std::string()>& body) {
  // Must run in a child only: its failures end the process, and the mounts stay with it.
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) _exit(1);
  if (!EnterPrivateMounts()) _exit(kSkipExit);
  const std::string options = "size=" + std::to_string(sizeBytes);
  if (mount("tmpfs", here, "tmpfs", 0, options.c_str()) != 0) _exit(kSkipExit);
  // The mount covers the folder; entering it again stands on the new file system.
  if (chdir(here) != 0) _exit(1);
  return body();
}

}  // namespace

// Runs body in a child and returns its text. status receives the raw value from waitpid, which
// callers take apart with the W macros: an exit with 77 is stored as 77 * 256 = 19712, and that is
// the number in the failure text.
std::string ReportOfChild(const std::function<std::string()>& body, int& status) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "pipe failed";
  // Output still in the buffers would be copied by fork and could be printed twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::string report;
    try {
      report = body();
    } catch (...) {
      report = "body threw";
    }
    if (write(pipeEnds[1], report.data(), report.size()) < 0) _exit(1);
    // _exit skips the exit handlers and destructors, which belong to the parent's test run.
    _exit(0);
  }
  // While the parent holds a write end open, its read would never see the end of the report. The
  // report is read before the wait, because a child with more text than the pipe holds would block
  // and never exit.
  close(pipeEnds[1]);
  std::string report;
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) report.append(buffer, got);
  close(pipeEnds[0]);
  status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    report = "child failed with status " + std::to_string(status);
  }
  return report;
}

std::string InSmallFileSystem(long sizeBytes, const std::function<std::string()>& body,
                              bool& skipped) {
  skipped = false;
  // The child covers this subfolder with its tmpfs, so the parent's own files stay in sight beside
  // it.
  std::filesystem::create_directory("small");
  if (chdir("small") != 0) return "chdir failed";
  int status = 0;
  const std::string report =
      ReportOfChild([sizeBytes, &body] { return InFreshTmpfs(sizeBytes, body); }, status);
  if (chdir("..") != 0) return "chdir back failed";
  skipped = WIFEXITED(status) && WEXITSTATUS(status) == kSkipExit;
  return skipped ? "" : report;
}

// The order matters: once setuid has given up root, the groups can no longer be changed. There is
// no way back, so callers do this in a child. A process that is not root stays as it is, and
// groups is then not used.
bool ActAsOrdinaryUser(const std::vector<gid_t>& groups) {
  if (geteuid() != 0) return true;
  return setgroups(groups.size(), groups.data()) == 0 && setgid(kNobody) == 0 &&
         setuid(kNobody) == 0;
}

bool RemountReadOnly() {
  char here[PATH_MAX];
  if (getcwd(here, sizeof here) == nullptr) return false;
  // Works only where the current folder is itself a mount point, as it is inside InFreshTmpfs.
  return mount(nullptr, here, nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Writes until the file system takes no more, then cuts the file back to free about keep bytes.
// After 1048576 bytes written with keep at 8192, the filler ends at 1040384; a keep above the size
// written empties it.
void FillFileSystem(long keep) {
  const int fd = open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  static const char block[4096] = {};
  off_t size = 0;
  for (;;) {
    const ssize_t moved = write(fd, block, sizeof block);
    if (moved <= 0) break;
    size += moved;
  }
  if (ftruncate(fd, std::max<off_t>(0, size - keep)) != 0) std::perror("ftruncate");
  close(fd);
}

namespace {

// Turns the program's ending into the exit code of the child. A call that asks for a key ends the
// child with the skip code, since nobody is there to type.
class ExitingTerminal final : public Terminal {
 public:
  void Show(const Frame&) override {}
  Key ReadKey() override { _exit(kSkipExit); }
  void Bell() override {}
  void Restore() override {}
  [[noreturn]] void Exit(int exitCode, std::string_view) override { _exit(exitCode); }
};

}  // namespace

// A call that simply returns gives 0, and a child killed by a signal gives -1, which no exit code
// can be.
int ExitCodeOfChild(const std::function<void()>& call) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    ExitingTerminal terminal;
    AttachTerminal(&terminal);
    SetTextMode();
    call();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Catches only ProgramEnded; other exceptions pass through to the test. A call that returns gives
// a default Ending.
Ending RunToEnd(const std::function<void()>& call) {
  try {
    call();
  } catch (const ProgramEnded& ended) {
    return {true, ended.exitCode, ended.farewell};
  }
  return {};
}

Entry MakeEntry(std::string_view name, bool inUse, bool isDirectory, int16_t parent,
                int16_t listNumber) {
  Entry entry;
  entry.Name.Assign(name);
  entry.InUse = inUse ? 1 : 0;
  entry.IsDirectory = isDirectory ? 1 : 0;
  entry.Parent = parent;
  entry.ListNumber = listNumber;
  return entry;
}

// The slots are chosen for their edges: a free one in the middle that still holds a parent and a
// number, a name that fills all 25 places, a trailing space, and a negative number. Any change
// here needs the same change in GoldenBytes.
EntryTable GoldenTable() {
  EntryTable table{};
  table[1] = MakeEntry("Games", true, true, 0, 0);
  table[2] = MakeEntry("", false, true, 1, 7);
  table[3] = MakeEntry("ABCDEFGHIJKLMNOPQRSTUVWXY", true, false, 1, 300);
  table[4] = MakeEntry("Tea ", true, false, 0, -1);
  return table;
}

Bytes GoldenBytes() {
  // One record a line, field by field.
  // clang-format off
  return Join({
      {0x04, 0x00},
      {0x59, 0x59}, Chars("Games"), Zeros(20), {0x00, 0x00}, {0x00, 0x00},
      {0x4E, 0x59}, Zeros(25), {0x01, 0x00}, {0x07, 0x00},
      {0x59, 0x4E}, Chars("ABCDEFGHIJKLMNOPQRSTUVWXY"), {0x01, 0x00}, {0x2C, 0x01},
      {0x59, 0x4E}, Chars("Tea "), Zeros(21), {0x00, 0x00}, {0xFF, 0xFF},
  });
  // clang-format on
}

// Slots not listed stay free, and those below the highest one still take a record in the file:
// {1000} encodes to 1000 records. The slot number is also the list number, so it must fit in 16
// bits.
EntryTable TableWithSlots(std::initializer_list<int> slots) {
  EntryTable table{};
  for (int slot : slots) {
    Entry& entry = table[slot];
    entry.Name.Assign("Slot " + std::to_string(slot));
    entry.InUse = 1;
    entry.ListNumber = static_cast<int16_t>(slot);
  }
  return table;
}

}  // namespace areaedit::testing
