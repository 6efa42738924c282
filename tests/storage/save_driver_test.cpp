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
#include "application/closing_line.hpp"
#include "application/load_and_save.hpp"
#include "storage/beside_copy.hpp"
#include "storage/input_file.hpp"
#include "storage/structure_format.hpp"
#include "storage_support.hpp"
#include "support/screen_dump.hpp"
#include "support/session.hpp"
#include "support/two_users.hpp"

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

// The board's folder renamed during the run, and what stands at its path now. The board
// reads the file at the path, so R writes there where a folder and a file owned as the
// loaded ones were stand; where nothing does, or another user's link (here to a folder
// of root's) or folder, R writes the loaded file in the folder that moved, and nothing
// is written at the path.
TEST_F(SaveDriver, AFolderMovedAwayIsAskedAboutAndRWritesWhereTheBoardReadsWhereSound) {
  if (!RunsAsTwoUsers()) return;  // root meets a link and a folder that another user made
  const Bytes ours = EncodeStructure(TableWithSlots({5}));
  const Bytes theirs = EncodeStructure(TableWithSlots({7}));
  const std::string moved = std::filesystem::absolute("bbs.old").string();
  const std::string opened = std::filesystem::absolute("bbs").string() + "/vaskfile.dat";
  enum AtPath { RootsFolder, AnotherUsersFolder, AnotherUsersLink, Nothing };
  const struct {
    const char* what;
    char answer;
    AtPath atPath;
    int code;
  } cases[] = {
      {"root's new folder, R", 'r', RootsFolder, kReplacedChangedFileExitCode},
      {"root's new folder, K", 'k', RootsFolder, kKeptChangedFileExitCode},
      {"another user's folder, R", 'r', AnotherUsersFolder, kReplacedChangedFileExitCode},
      {"another user's link, R", 'r', AnotherUsersLink, kReplacedChangedFileExitCode},
      {"nothing at the path, R", 'R', Nothing, kReplacedChangedFileExitCode},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"bbs", "bbs.old", "victim"}) std::filesystem::remove_all(name);
    std::filesystem::create_directory("bbs");
    WriteFile("bbs/vaskfile.dat", GoldenBytes());
    StructureFolder folder;  // each case's run of its own
    ASSERT_FALSE(RunToEnd([&] { LoadStructure(table, folder, "bbs/vaskfile.dat"); }).Stopped);
    std::filesystem::rename("bbs", "bbs.old");
    std::filesystem::create_directory("victim");
    WriteFile("victim/vaskfile.dat", theirs);
    if (c.atPath == AnotherUsersFolder) {
      ASSERT_EQ(chown("victim", kNobody, kNobody), 0);
      ASSERT_EQ(chown("victim/vaskfile.dat", kNobody, kNobody), 0);
    }
    if (c.atPath == RootsFolder || c.atPath == AnotherUsersFolder) {
      std::filesystem::rename("victim", "bbs");
    }
    if (c.atPath == AnotherUsersLink) {
      ASSERT_EQ(symlink("victim", "bbs"), 0);
      ASSERT_EQ(lchown("bbs", kNobody, kNobody), 0);
    }
    const std::string theirsAt = c.atPath == AnotherUsersLink || c.atPath == Nothing
                                     ? "victim/vaskfile.dat"
                                     : "bbs/vaskfile.dat";
    console.terminal.Type({Key::Char(c.answer)});
    report = {};
    const Ending ending =
        RunToEnd([&] { report = SaveStructure(TableWithSlots({5}), folder, "bbs/vaskfile.dat"); });
    EXPECT_EQ(ending.Stopped ? ending.ExitCode : report.ExitCode, c.code) << ending.Message;
    EXPECT_EQ(console.terminal.KeysLeft(), 0u) << "asked";
    const std::string panel = DumpText(console.terminal.shownCells, {50, 6, 27, 10});
    EXPECT_NE(panel.find("moved or replaced since it"), std::string::npos) << panel;
    const bool atThePath = c.atPath == RootsFolder && c.answer == 'r';
    EXPECT_EQ(panel.find("[R]eplace the file at its") != std::string::npos, c.atPath == RootsFolder)
        << panel;
    if (atThePath) {
      EXPECT_EQ(ReadFile("bbs/vaskfile.dat"), ours);
      EXPECT_EQ(ReadFile("bbs/vaskfile.bak"), theirs);
      EXPECT_EQ(ReadFile("bbs.old/vaskfile.dat"), GoldenBytes()) << "the file loaded stays";
      EXPECT_EQ(Unwrapped(DescribeSave(report)),
                "Saved 1 entry to " + opened + "; another program's version is kept as " +
                    opened.substr(0, opened.size() - 4) +
                    ".bak. It is also kept as generation 1 in " +
                    std::filesystem::absolute("bbs").string() + "/.vaskfile.history.\n");
    } else if (c.code == kReplacedChangedFileExitCode) {
      EXPECT_EQ(ReadFile(theirsAt), theirs) << "nothing is written at the path";
      EXPECT_EQ(ReadFile("bbs.old/vaskfile.dat"), ours);
      EXPECT_EQ(ReadFile("bbs.old/vaskfile.bak"), GoldenBytes());
      EXPECT_NE(DescribeSave(report).find(moved), std::string::npos) << DescribeSave(report);
    } else {
      EXPECT_EQ(ReadFile(theirsAt), theirs);
      EXPECT_EQ(ReadFile("bbs.old/vaskfile.dat"), GoldenBytes());
      EXPECT_EQ(ReadFile("bbs.old/vaskfile-1.dat"), ours) << "the tree is kept beside the loaded";
      EXPECT_NE(ending.Message.find(
                    "The folder of " + opened +
                    " was moved or replaced while the editor ran (the file loaded is now " + moved +
                    "/vaskfile.dat), so neither is written over"),
                std::string::npos)
          << ending.Message;
    }
    if (c.code == kReplacedChangedFileExitCode) {
      EXPECT_FALSE(Exists("bbs.old/vaskfile-1.dat")) << "the copy goes once a file holds it";
    }
    if (c.atPath == AnotherUsersLink || c.atPath == AnotherUsersFolder) {
      const std::string theirFolder = c.atPath == AnotherUsersLink ? "victim" : "bbs";
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(theirFolder), {}), 1)
          << "nothing is written there";
    }
  }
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
