// Folders that their user may search but not read (mode 0711, as home folders often
// are): a structure file in or below one loads and saves for that user as it does in
// a folder they may read, and nothing that could not be done is reported as done.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "application/closing_line.hpp"
#include "application/load_and_save.hpp"
#include "storage/file_errors.hpp"
#include "storage/input_file.hpp"
#include "storage/save_driver.hpp"
#include "storage/structure_folder.hpp"
#include "storage/structure_format.hpp"
#include "storage_support.hpp"
#include "support/session.hpp"
#include "support/two_users.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

constexpr const char* kBoard = "board";

struct SearchOnlyFolder : InTemporaryFolder {
  ConsoleSession console;

  void SetUp() override {
    InTemporaryFolder::SetUp();
    // Root's own folder, on the way to every file below: the user may only pass.
    ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
  }

  // The board's folder, root's with folderMode, holding the old file of the user's.
  void MakeBoard(mode_t folderMode, mode_t fileMode, uid_t folderOwner = 0) {
    std::filesystem::remove_all(kBoard);
    std::filesystem::create_directory(kBoard);
    WriteFile(Path(kFile), GoldenBytes());
    ASSERT_EQ(chown(Path(kFile).c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(Path(kFile).c_str(), fileMode), 0);
    ASSERT_EQ(chown(kBoard, folderOwner, folderOwner), 0);
    ASSERT_EQ(chmod(kBoard, folderMode), 0);
  }

  static std::string Path(const std::string& name) { return std::string(kBoard) + "/" + name; }
};

// As the user, in a child: what opening path's folder tells, then the editor's load
// and save of table, as the editor reports them.
std::string LoadAndSaveAsUser(const std::string& path, const EntryTable& table) {
  int status = 0;
  return ReportOfChild(
      [&] {
        if (!ActAsOrdinaryUser()) return std::string("cannot act as the user");
        StructureFolder folder;
        if (folder.Open(path) != 0) return std::string("cannot open the folder");
        const LockOutcome lock = folder.LockForWriting().Outcome;
        std::string report = lock == LockOutcome::Taken         ? "locked; "
                             : lock == LockOutcome::Unavailable ? "no lock; "
                                                                : "lock failed; ";
        EntryTable loaded{};
        const Ending load = RunToEnd([&] { LoadStructure(loaded, folder, path); });
        if (load.Stopped) return report + load.Message;
        if (EncodeStructure(loaded) != GoldenBytes()) return report + "loaded wrongly";
        SaveReport saved;
        const Ending save = RunToEnd([&] { saved = SaveStructure(table, folder, path); });
        return report + (save.Stopped ? save.Message : DescribeSave(saved));
      },
      status);
}

ino_t InodeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST_F(SearchOnlyFolder, AFileBelowOneLoadsAndSaves) {
  if (!RunsAsTwoUsers()) return;  // root makes folders the user may not read
  MakeBoard(0755, 0644, kNobody);
  const EntryTable next = TableWithSlots({4});
  int generation = 0;
  for (const std::string& path : {Path(kFile), folder + "/" + Path(kFile)}) {
    SCOPED_TRACE(path);
    WriteFile(Path(kFile), GoldenBytes());
    const std::string stem = path.substr(0, path.size() - 12);
    EXPECT_EQ("locked; " + Unwrapped(LoadAndSaveAsUser(path, next).substr(8)),
              "locked; Saved 1 entry to " + path + "; the previous version is kept as " + stem +
                  "vaskfile.bak. It is also kept as generation " + std::to_string(++generation) +
                  " in " + stem + ".vaskfile.history.\n");
    EXPECT_EQ(ReadFile(Path(kFile)), EncodeStructure(next));
    EXPECT_EQ(ReadFile(Path(kBackup)), GoldenBytes());
  }
  // areactl's reads and writes go the same way.
  int status = 0;
  const std::string areactl = ReportOfChild(
      [] {
        if (!ActAsOrdinaryUser()) return std::string("cannot act as the user");
        Bytes bytes;
        uint64_t length = 0;
        const int read = ReadFileStart(Path(kFile), OpenFor::Reading, 100, bytes, length).Error;
        const SaveResult written = WriteFileSafely(Path(kFile), GoldenBytes(), Overwrite::Allowed);
        return std::to_string(read) + " " + std::to_string(length) + " " +
               std::to_string(written.Result.Error);
      },
      status);
  EXPECT_EQ(areactl, "0 " + std::to_string(EncodeStructure(next).size()) + " 0");
  EXPECT_EQ(ReadFile(Path(kFile)), GoldenBytes());
}

// The file's own folder may be searched but not read. Each case against the same
// folder readable: the save goes the same way, and the lock is the file's, to be had
// wherever the file may be written.
TEST_F(SearchOnlyFolder, TheFilesOwnFolderSavesAsAReadableOneDoes) {
  if (!RunsAsTwoUsers()) return;  // root makes folders the user may not read
  const EntryTable next = TableWithSlots({2, 3});
  const std::string saved = "Saved 2 entries to board/vaskfile.dat; ";
  const struct {
    const char* what;
    mode_t readable;
    mode_t searchOnly;
    mode_t fileMode;
    std::string said;
    bool changed;
    bool inPlace;
  } cases[] = {
      {"a folder the user may write", 0777, 0733, 0644,
       saved + "the previous version is kept as board/vaskfile.bak. It is also kept as "
               "generation 1 in board/.vaskfile.history.\n",
       true, false},
      {"a folder the user may not write", 0755, 0711, 0644,
       saved + "no backup could be made, so the previous version is gone. No generation "
               "could be made either: the file was written in place, as its folder may not be "
               "written.\n",
       true, true},
      {"nor the file", 0755, 0711, 0444,
       "Runtime error 005 at 0003:0010.\r\nboard/vaskfile.dat cannot be opened for writing; "
       "'areaedit --read-only board/vaskfile.dat' opens it for reading only.\r\n",
       false, false},
  };
  for (const auto& c : cases) {
    for (const mode_t mode : {c.readable, c.searchOnly}) {
      SCOPED_TRACE(std::string(c.what) + (mode == c.readable ? ", readable" : ", search-only"));
      MakeBoard(mode, c.fileMode);
      const ino_t inode = InodeOf(Path(kFile));
      const std::string lock = c.fileMode == 0644 ? "locked; " : "no lock; ";
      const std::string said = LoadAndSaveAsUser(Path(kFile), next);
      // The closing line of a save is broken to fit the terminal; the lock is this test's.
      EXPECT_EQ(c.changed ? lock + Unwrapped(said.substr(lock.size())) : said, lock + c.said);
      EXPECT_EQ(ReadFile(Path(kFile)), c.changed ? EncodeStructure(next) : GoldenBytes());
      EXPECT_EQ(InodeOf(Path(kFile)) == inode, !c.changed || c.inPlace);
      EXPECT_EQ(ReadFile(Path(kBackup)), c.changed && !c.inPlace ? GoldenBytes() : Bytes{});
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(kBoard)) {
        names.push_back(entry.path().filename().string());
      }
      std::sort(names.begin(), names.end());
      const std::vector<std::string> left =
          c.changed && !c.inPlace ? std::vector<std::string>{".vaskfile.history", kBackup, kFile}
                                  : std::vector<std::string>{kFile};
      EXPECT_EQ(names, left) << "nothing else is left";
    }
  }
}

// A file that is not there yet: made where the user may write the folder, refused
// with the error number of a folder they may not write.
TEST_F(SearchOnlyFolder, ANewFileIsMadeOrRefusedAsInAReadableOne) {
  if (!RunsAsTwoUsers()) return;  // root makes folders the user may not read
  const std::string path = Path("new.dat");
  const struct {
    mode_t readable;
    mode_t searchOnly;
    int error;
  } cases[] = {{0777, 0733, 0}, {0755, 0711, error::AccessDenied}};
  for (const auto& c : cases) {
    for (const mode_t mode : {c.readable, c.searchOnly}) {
      SCOPED_TRACE(std::to_string(c.error) + (mode == c.readable ? ", readable" : ", search-only"));
      MakeBoard(mode, 0644);
      int status = 0;
      const std::string error = ReportOfChild(
          [&path] {
            if (!ActAsOrdinaryUser()) return std::string("cannot act as the user");
            return std::to_string(
                WriteFileSafely(path, GoldenBytes(), Overwrite::Refused).Result.Error);
          },
          status);
      EXPECT_EQ(error, std::to_string(c.error));
      EXPECT_EQ(ReadFile(path), c.error == 0 ? GoldenBytes() : Bytes{});
    }
  }
}

}  // namespace
}  // namespace areaedit
