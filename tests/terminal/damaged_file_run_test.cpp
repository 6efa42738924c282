// A structure file that holds bytes the load does not take, through the real editor:
// the notice on the first screen, the file kept as it was found before the save, the
// closing line that names the copy, and nothing of it touched by a later save.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "storage/structure_format.hpp"
#include "terminal/editor_in_pty.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the harness's names read best unqualified

class DamagedFileRun : public RealTerminal {
 protected:
  std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void Put(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // Starts the editor, waits for its first screen, leaves with X; what it wrote.
  std::string RunAndLeave(bool expectNotice) {
    EditorInPty editor(folder_, {});
    EXPECT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
    EXPECT_EQ(editor.ScreenShows(" File damaged: areactl check"), expectNotice);
    editor.Send("x");
    const int status = editor.WaitForEnd();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return editor.Written();
  }
};

TEST_F(DamagedFileRun, FileIsKeptAsFoundBeforeTheSaveReplacesIt) {
  const std::vector<uint8_t> example = Bytes(folder_ / "vaskfile.dat");  // 16 records
  auto withCount = [&](uint8_t low, uint8_t high) {
    std::vector<uint8_t> bytes = example;
    bytes[0] = low;
    bytes[1] = high;
    return bytes;
  };
  std::vector<uint8_t> trailing = example;
  trailing.insert(trailing.end(), {'Y', 'N', 'x', 'y', 'z'});
  const struct {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"one bit flipped in the count's high byte: negative", withCount(0x10, 0x80)},
      {"count 0 before 16 records", withCount(0, 0)},
      {"count 12 before 16 records", withCount(12, 0)},
      {"a partial record after the last", trailing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    Put(folder_ / "vaskfile.dat", c.file);
    // Someone who may write the folder puts a link where the first copy would go.
    fs::create_symlink("/tmp/areaedit-damaged-link-target", folder_ / "vaskfile-damaged-1.dat");

    const std::string said = RunAndLeave(true);
    EXPECT_FALSE(fs::exists("/tmp/areaedit-damaged-link-target")) << "the link was followed";
    EXPECT_EQ(Bytes(folder_ / "vaskfile-damaged-2.dat"), c.file);
    EXPECT_EQ(Bytes(folder_ / "vaskfile.bak"), c.file) << "the backup is made as usual";
    EXPECT_NE(said.find("The damaged file as it was found is kept as vaskfile-damaged-2.dat."),
              std::string::npos)
        << said;
    const std::vector<uint8_t> saved = Bytes(folder_ / "vaskfile.dat");
    EXPECT_FALSE(HoldsBytesNotLoaded(UnpackWord({saved[0], saved[1]}), saved.size()));

    // The saved file is whole: the next run shows no notice, and its save keeps no
    // further copy and leaves the first one alone.
    const std::string again = RunAndLeave(false);
    EXPECT_EQ(again.find("damaged"), std::string::npos);
    EXPECT_EQ(Bytes(folder_ / "vaskfile-damaged-2.dat"), c.file);
    EXPECT_FALSE(fs::exists(folder_ / "vaskfile-damaged-3.dat"));
  }
}

// Where the copy cannot be made (here every name for it is taken), the damaged file is
// not replaced either: the run's tree goes beside it and the editor says so.
TEST_F(DamagedFileRun, FileThatCannotBeKeptIsNotReplaced) {
  std::vector<uint8_t> damaged = Bytes(folder_ / "vaskfile.dat");
  damaged[1] = 0x80;
  Put(folder_ / "vaskfile.dat", damaged);
  for (int n = 1; n <= 1000; ++n) {
    Put(folder_ / ("vaskfile-damaged-" + std::to_string(n) + ".dat"), {});
  }
  EditorInPty editor(folder_, {});
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
  editor.Send("x");
  const int status = editor.WaitForEnd();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kRefusedExitCode) << status;
  EXPECT_EQ(Bytes(folder_ / "vaskfile.dat"), damaged);
  EXPECT_FALSE(fs::exists(folder_ / "vaskfile.bak"));
  EXPECT_TRUE(fs::exists(folder_ / "vaskfile-1.dat"));
  EXPECT_NE(editor.Written().find("is damaged and could not be kept as it was found"),
            std::string::npos)
      << editor.Written();
}

TEST_F(DamagedFileRun, OrdinaryFileKeepsNoCopy) {
  const std::string said = RunAndLeave(false);
  EXPECT_EQ(said.find("damaged"), std::string::npos);
  for (const auto& entry : fs::directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
  }
}

}  // namespace
}  // namespace areaedit
