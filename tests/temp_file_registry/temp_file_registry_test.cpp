#include "temp_file_registry/temp_file_registry.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "storage/storage_support.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the helpers read best unqualified

struct PendingFile : InTemporaryFolder {};

// A program without a terminal of its own (areactl) interrupted in the middle of a
// write: the signal still ends it as it would have, and the pending file is gone.
TEST_F(PendingFile, AnEndingSignalRemovesItAndStillEndsTheProgram) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    WriteFile(".vaskfile.dat.abcdef", {1});
    WriteFile("kept", {2});
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      RemovePendingFileOnSignals();
      const int folder = open(".", O_RDONLY | O_DIRECTORY);
      SetPendingFile(folder, ".vaskfile.dat.abcdef");
      raise(signal);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_FALSE(Exists(".vaskfile.dat.abcdef"));
    EXPECT_TRUE(Exists("kept"));
  }
}

}  // namespace
}  // namespace areaedit
