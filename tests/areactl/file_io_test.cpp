#include "file_io.hpp"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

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

}  // namespace
}  // namespace areaedit::areactl
