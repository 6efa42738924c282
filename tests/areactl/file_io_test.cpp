#include "file_io.hpp"

#include <grp.h>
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
  const SaveResult flush{error::WriteFault, SaveStep::FlushFolder};
  EXPECT_EQ(SaveFailureText("a.dat", flush, true),
            "a.dat: the new contents are in place (the old ones are kept in a.bak), but they "
            "may not have reached the disk: " +
                Explain(error::WriteFault) + "; check the file");
  // init, or an import into a new file: there were no old contents to keep.
  EXPECT_EQ(SaveFailureText("a.dat", flush, false),
            "a.dat: the new contents are in place, but they may not have reached the disk: " +
                Explain(error::WriteFault) + "; check the file");
  EXPECT_EQ(SaveFailureText("a.dat", {error::DiskFull, SaveStep::Write}, true),
            "a.dat: cannot write: " + Explain(error::DiskFull) + "; the old file is unchanged");
  EXPECT_EQ(SaveFailureText("a.dat", {error::AccessDenied, SaveStep::Begin}, false),
            "a.dat: cannot write: " + Explain(error::AccessDenied) + "; nothing was changed");
}

struct FolderNotWritable : testing::InTemporaryFolder {};

// areactl import --force into a folder that its user may not write, over a file that
// they may: the file is rewritten in place, and areactl says that no backup was made.
TEST_F(FolderNotWritable, AWriteInPlaceSaysNoBackupWasMade) {
  using testing::kFile;
  testing::WriteFile(kFile, testing::GoldenBytes());
  if (geteuid() == 0) {
    ASSERT_EQ(chown(kFile, testing::kNobody, testing::kNobody), 0);
  }
  ASSERT_EQ(chmod(".", 0555), 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const std::vector<uint8_t> bytes = EncodeStructure(testing::TableWithSlots({2}));
  const pid_t child = fork();
  if (child == 0) {
    close(out[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(testing::kNobody) != 0 ||
                           setuid(testing::kNobody) != 0)) {
      _exit(90);
    }
    std::ostringstream err;
    const int code = WriteStructureFile(kFile, bytes, Overwrite::Allowed, err);
    const std::string text = err.str();
    if (write(out[1], text.data(), text.size()) < 0) _exit(91);
    _exit(code);
  }
  close(out[1]);
  std::string said;
  char buffer[512];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  chmod(".", 0700);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(said,
            "areactl: vaskfile.dat: written in place, as its folder may not be written: no "
            "backup was made\n");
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
       "was made\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    chmod(".", 0700);
    std::filesystem::remove_all(kBackup);
    testing::WriteFile(kFile, damaged);
    c.prepare();
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(pipes[0]);
      if (c.asOrdinaryUser && !testing::ActAsOrdinaryUser()) _exit(90);
      const testing::AreactlResult result = testing::RunTool({"fix"});
      const std::string text = result.out + "--\n" + result.err;
      if (write(pipes[1], text.data(), text.size()) < 0) _exit(91);
      _exit(result.code);
    }
    close(pipes[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(pipes[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
    close(pipes[0]);
    int status = 0;
    waitpid(child, &status, 0);
    chmod(".", 0700);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(said, c.out + "--\n" + c.err);
    EXPECT_EQ(testing::ReadFile(kFile), testing::File({testing::List("Loop", 0)}));
  }
}

}  // namespace
}  // namespace areaedit::areactl
