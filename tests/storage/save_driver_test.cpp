// The one save of both programs: its events and steps of its own, and the changes of
// other programs it must notice whatever their times say: a change in place, a folder
// moved away, the names of the copy taken.
#include "storage/save_driver.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "application/changed_file_prompt.hpp"
#include "application/load_and_save.hpp"
#include "storage/beside_copy.hpp"
#include "storage/input_file.hpp"
#include "storage/structure_format.hpp"
#include "storage_support.hpp"
#include "support/session.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

struct SaveDriver : InTemporaryFolder {
  ConsoleSession console;
  StructureFolder loaded;
  EntryTable table{};

  Ending Load(const std::string& path = kFile) {
    return RunToEnd([&] { LoadStructure(table, loaded, path); });
  }
  Ending Save(const EntryTable& from, const std::string& path = kFile) {
    return RunToEnd([&] { report = SaveStructure(from, loaded, path); });
  }
  SaveReport report;
};

TEST_F(SaveDriver, EventsComeInOrderAndAStepOfOurOwnCanStopTheSave) {
  WriteFile(kFile, GoldenBytes());
  const Bytes next = EncodeStructure(TableWithSlots({1000}));
  std::vector<std::string> seen;
  SaveSteps events;
  events.Written = [&](int records) { seen.push_back(std::to_string(records)); };
  events.BeforeReplace = [&](const SaveContext& context) {
    seen.push_back(context.BackupMade && ReadFile(kBackup) == GoldenBytes() ? "backup" : "none");
    return Status{};
  };
  events.InPlace = [&](const SaveContext&) { seen.push_back("in place"); };
  events.AfterDurable = [&](const SaveContext&) {
    seen.push_back(ReadFile(kFile) == next ? "durable" : "not yet");
    return Status{};
  };
  const SaveResult saved = WriteFileSafely(kFile, next, Overwrite::Allowed, events);
  EXPECT_FALSE(saved.Failed());
  ASSERT_EQ(seen.size(), 54u);  // the count, 50 blocks, then the three steps
  EXPECT_EQ(seen[0], "0");
  EXPECT_EQ(seen[1], "20");
  EXPECT_EQ(seen[50], "1000");
  EXPECT_EQ(std::vector<std::string>(seen.begin() + 51, seen.end()),
            (std::vector<std::string>{"backup", "in place", "durable"}));

  // A step of its own that fails before the rename: the file stays as it was.
  WriteFile(kFile, GoldenBytes());
  SaveSteps refusing;
  refusing.BeforeReplace = [](const SaveContext&) { return Status{error::DiskFull}; };
  const SaveResult stopped = WriteFileSafely(kFile, next, Overwrite::Allowed, refusing);
  EXPECT_EQ(stopped.Result, Status{error::DiskFull});
  EXPECT_EQ(stopped.Step, SaveStep::BeforeReplace);
  EXPECT_EQ(ReadFile(kFile), GoldenBytes());
  EXPECT_EQ(OtherNames({kFile, kBackup}), std::vector<std::string>{});
}

// Another program changes the file in place, the same length, and puts its times back,
// as `dd conv=notrunc` and `touch -r` do: device, inode, length and time all agree.
void ChangeInPlaceUnseen(const char* path) {
  struct stat before {};
  ASSERT_EQ(stat(path, &before), 0);
  const int fd = open(path, O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "Jeux", 4, 4), 4);  // "Games" becomes "Jeuxs"
  close(fd);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path, times, 0), 0);
}

TEST_F(SaveDriver, AChangeInPlaceWithItsTimePutBackIsNoticed) {
  WriteFile(kFile, GoldenBytes());
  ASSERT_FALSE(Load().Stopped);
  ChangeInPlaceUnseen(kFile);
  const Bytes theirs = ReadFile(kFile);
  ASSERT_NE(theirs, GoldenBytes());
  // areactl's way: refused.
  EXPECT_EQ(RunSave(loaded, EncodeStructure(TableWithSlots({5})), Overwrite::Allowed).Result,
            Outcome::NameChanged);
  EXPECT_EQ(ReadFile(kFile), theirs);
  // The editor's way: asked, and kept, the tree goes beside it.
  console.terminal.Type({Key::Char('k')});
  const Ending ending = Save(TableWithSlots({5}));
  EXPECT_EQ(ending.ExitCode, kKeptChangedFileExitCode);
  EXPECT_EQ(ReadFile(kFile), theirs);
  EXPECT_EQ(ReadFile("vaskfile-1.dat"), EncodeStructure(TableWithSlots({5})));
}

// The board's folder renamed during the run, a new one made in its place with a file of
// its own: the save is asked about, and the closing line names where the tree went.
TEST_F(SaveDriver, AFolderRenamedAwayIsAskedAboutAndTheLineSaysWhereTheTreeIs) {
  std::filesystem::create_directory("bbs");
  WriteFile("bbs/vaskfile.dat", GoldenBytes());
  ASSERT_FALSE(Load("bbs/vaskfile.dat").Stopped);
  std::filesystem::rename("bbs", "bbs.old");
  std::filesystem::create_directory("bbs");
  WriteFile("bbs/vaskfile.dat", Chars("the new folder's"));
  EXPECT_EQ(RunSave(loaded, EncodeStructure(TableWithSlots({5})), Overwrite::Allowed).Result,
            Outcome::FolderMoved);
  console.terminal.Type({Key::Char('r')});
  const Ending ending = Save(TableWithSlots({5}), "bbs/vaskfile.dat");
  EXPECT_FALSE(ending.Stopped) << ending.Message;
  EXPECT_EQ(console.terminal.KeysLeft(), 0u) << "asked";
  EXPECT_EQ(ReadFile("bbs/vaskfile.dat"), Chars("the new folder's"));
  EXPECT_EQ(ReadFile("bbs.old/vaskfile.dat"), EncodeStructure(TableWithSlots({5})));
  const std::string real = std::filesystem::canonical("bbs.old").string();
  EXPECT_EQ(Unwrapped(DescribeSave(report)),
            "Saved 1 entry to " + real + "/vaskfile.dat; the previous version is kept as " + real +
                "/vaskfile.bak. It is also kept as generation 1 in " + real +
                "/.vaskfile.history.\n");
  EXPECT_FALSE(Exists("bbs.old/vaskfile-1.dat")) << "the copy goes once the file holds the tree";
}

// Someone made every name the copy could take: the tree goes to the user's own folder,
// and the message gives the real reason.
TEST_F(SaveDriver, TheCopyGoesHomeWhenEveryNameBesideTheFileIsTaken) {
  WriteFile(kFile, GoldenBytes());
  for (int n = 1; n <= 1000; ++n) WriteFile("vaskfile-" + std::to_string(n) + ".dat", {});
  std::filesystem::create_directory("home");
  const std::string home = std::filesystem::absolute("home").string();
  const char* previous = std::getenv("HOME");
  const std::string kept = previous == nullptr ? "" : previous;
  setenv("HOME", home.c_str(), 1);
  ASSERT_FALSE(Load().Stopped);
  std::filesystem::remove(kFile);
  WriteFile(kFile, Chars("another program's"));
  console.terminal.Type({Key::Char('k')});
  const Ending ending = Save(TableWithSlots({5}));
  EXPECT_EQ(ending.ExitCode, kKeptChangedFileExitCode);
  EXPECT_EQ(ending.Message,
            "vaskfile.dat was replaced by another program while the editor ran, so it is left as "
            "it is; this run's tree is saved as " +
                home +
                "/vaskfile-1.dat (not beside it: every name tried is taken by other files).\r\n");
  EXPECT_EQ(ReadFile(home + "/vaskfile-1.dat"), EncodeStructure(TableWithSlots({5})));
  // No home to go to either: a private folder under /tmp.
  setenv("HOME", "/nonexistent/nowhere", 1);
  const BesideCopy copy = WriteCopyBeside(loaded, EncodeStructure(TableWithSlots({6})));
  ASSERT_TRUE(copy.Written());
  EXPECT_TRUE(copy.Path.starts_with("/tmp/areaedit-")) << copy.Path;
  EXPECT_EQ(ReadFile(copy.Path), EncodeStructure(TableWithSlots({6})));
  struct stat status {};
  ASSERT_EQ(stat(std::filesystem::path(copy.Path).parent_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  std::filesystem::remove_all(std::filesystem::path(copy.Path).parent_path());
  if (previous != nullptr) setenv("HOME", kept.c_str(), 1);
}

}  // namespace
}  // namespace areaedit
