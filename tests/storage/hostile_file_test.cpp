#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "application/load_and_save.hpp"
#include "storage/input_file.hpp"
#include "storage_support.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

// Another user of the folder puts a FIFO where the structure file was. Nothing may
// wait on it: each child gets five seconds, then SIGALRM ends it (exit code -1).
struct FifoInPlace : InTemporaryFolder {
  void SetUp() override {
    InTemporaryFolder::SetUp();
    ASSERT_EQ(mkfifo("vaskfile.dat", 0666), 0);
  }
};

TEST_F(FifoInPlace, TheEditorAndTheReadersRefuseItAtOnce) {
  const int editor = ExitCodeOfChild([] {
    alarm(5);
    EntryTable table{};
    LoadStructure(table);
  });
  EXPECT_EQ(editor, 5);
  const int reader = ExitCodeOfChild([] {
    alarm(5);
    std::vector<uint8_t> bytes;
    uint64_t length = 0;
    _exit(ReadFileStart("vaskfile.dat", OpenFor::Reading, 64, bytes, length).Error);
  });
  EXPECT_EQ(reader, 5);
}

}  // namespace
}  // namespace areaedit
