#include "file_io.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "fixtures.hpp"
#include "run_support.hpp"
#include "storage/storage_support.hpp"
#include "storage/structure_format.hpp"

namespace areaedit::areactl {
namespace {

TEST(SaveFailure, NamesABackupOnlyWhenAFileWasReplaced) {
  const auto result = [](Status status, SaveStep step) {
    SaveResult made;
    made.Result = status;
    made.Step = step;
    return made;
  };
  const SaveResult flush = result(error::WriteFault, SaveStep::FlushFolder);
  EXPECT_EQ(SaveFailureText("a.dat", flush, true),
            "a.dat: the new contents are in place (the old ones are kept in a.bak), but they "
            "may not have reached the disk: " +
                Explain(error::WriteFault) + "; check the file");
  // init, or an import into a new file: there were no old contents to keep.
  EXPECT_EQ(SaveFailureText("a.dat", flush, false),
            "a.dat: the new contents are in place, but they may not have reached the disk: " +
                Explain(error::WriteFault) + "; check the file");
  EXPECT_EQ(SaveFailureText("a.dat", result(error::DiskFull, SaveStep::WriteRecords), true),
            "a.dat: cannot write: " + Explain(error::DiskFull) + "; the old file is unchanged");
  EXPECT_EQ(SaveFailureText("a.dat", result(error::AccessDenied, SaveStep::Begin), false),
            "a.dat: cannot write: " + Explain(error::AccessDenied) + "; nothing was changed");
  // Replaced or removed under the save: the file there is no longer the one read.
  EXPECT_EQ(SaveFailureText("a.dat", result(Outcome::NameChanged, SaveStep::Replace), true),
            "a.dat: cannot write: " + Explain(Outcome::NameChanged) +
                "; nothing was written over what stands there now");
}

struct FolderNotWritable : testing::InTemporaryFolder {};

// What a child said and how it ended: body runs in a child process, as the ordinary
// user where asOrdinaryUser (ActAsOrdinaryUser), and returns its exit code and text.
struct ChildRun {
  int status = 0;
  std::string said;
};
ChildRun InChild(bool asOrdinaryUser, const std::function<int(std::string&)>& body) {
  int pipes[2];
  if (pipe(pipes) != 0) return {-1, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(pipes[0]);
    if (asOrdinaryUser && !testing::ActAsOrdinaryUser()) _exit(90);
    std::string text;
    const int code = body(text);
    if (write(pipes[1], text.data(), text.size()) < 0) _exit(91);
    _exit(code);
  }
  close(pipes[1]);
  ChildRun run;
  char buffer[512];
  for (ssize_t got; (got = read(pipes[0], buffer, sizeof buffer)) > 0;)
    run.said.append(buffer, got);
  close(pipes[0]);
  waitpid(child, &run.status, 0);
  return run;
}

// areactl import --force into a folder that its user may not write, over a file that
// they may: the file is rewritten in place, and areactl says that no backup was made.
TEST_F(FolderNotWritable, AWriteInPlaceSaysNoBackupWasMade) {
  using testing::kFile;
  testing::WriteFile(kFile, testing::GoldenBytes());
  if (geteuid() == 0) {
    ASSERT_EQ(chown(kFile, testing::kNobody, testing::kNobody), 0);
  }
  ASSERT_EQ(chmod(".", 0555), 0);
  const std::vector<uint8_t> bytes = EncodeStructure(testing::TableWithSlots({2}));
  const ChildRun run = InChild(true, [&bytes](std::string& text) {
    std::ostringstream err;
    const int code = WriteStructureFile(kFile, bytes, Overwrite::Allowed, err);
    text = err.str();
    return code;
  });
  chmod(".", 0700);
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  EXPECT_EQ(run.said,
            "areactl: vaskfile.dat: written in place, as its folder may not be written: no "
            "backup or generation was made\n");
  EXPECT_EQ(testing::ReadFile(kFile), bytes);
  EXPECT_EQ(testing::OtherNames({kFile}), std::vector<std::string>{});
}

// What fix says it did with the old contents is what happened to them: kept as the
// backup, or, where the folder may not be written or the backup's name is held by a
// folder, not kept at all, and then nothing claims they are.
TEST_F(FolderNotWritable, FixNamesTheBackupOnlyWhereOneWasKept) {
  using testing::kBackup;
  using testing::kFile;
  const std::vector<uint8_t> damaged = testing::File({testing::List("Loop", 1)});
  const std::string changes =
      "vaskfile.dat: slot 1 \"Loop\": the Parent is the entry itself: moved to the "
      "MainDirectory\nvaskfile.dat: 1 change written";
  const struct {
    const char* what;
    std::function<void()> prepare;
    bool asOrdinaryUser;
    std::string out;
    std::string err;
  } cases[] = {
      {"a folder that may be written", [] {}, false,
       changes + "; the old file is kept as vaskfile.bak\n", ""},
      {"a folder named as the backup", [] { std::filesystem::create_directory(kBackup); }, false,
       changes + "\n",
       "areactl: vaskfile.dat: written, but no backup was made: vaskfile.bak is a folder or "
       "another user's file, which may not be replaced\n"},
      {"a folder that may not be written",
       [] {
         if (geteuid() == 0) {
           ASSERT_EQ(chown(kFile, testing::kNobody, testing::kNobody), 0);
         }
         ASSERT_EQ(chmod(".", 0555), 0);
       },
       true, changes + "\n",
       "areactl: vaskfile.dat: written in place, as its folder may not be written: no backup "
       "or generation was made\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    chmod(".", 0700);
    std::filesystem::remove_all(kBackup);
    testing::WriteFile(kFile, damaged);
    c.prepare();
    const ChildRun run = InChild(c.asOrdinaryUser, [](std::string& text) {
      const testing::AreactlResult result = testing::RunTool({"fix"});
      text = result.out + "--\n" + result.err;
      return result.code;
    });
    chmod(".", 0700);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    EXPECT_EQ(run.said, c.out + "--\n" + c.err);
    EXPECT_EQ(testing::ReadFile(kFile), testing::File({testing::List("Loop", 0)}));
  }
}

}  // namespace
}  // namespace areaedit::areactl
