#include "file_io.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace areaedit::areactl
