// The real editor beside a reader who holds a read lock on the file, which keeps every
// write lock out: the editor keeps writers apart by the writers' lock file, and its
// screen is exactly what it was; where that cannot be had either, it goes on without
// a lock and says so on the menu panel's notice rows.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "support/child_holder.hpp"
#include "terminal/editor_in_pty.hpp"

namespace areaedit {
namespace {

using namespace testing;  // NOLINT: the harness's names read best unqualified

constexpr std::string_view kUnlocked = " Not locked: others may save";
constexpr std::string_view kDamaged = " File damaged: areactl check";

class UnlockedRun : public RealTerminal {
 protected:
  // The first screen, row by row, of an editor started beside a reader's lock or not;
  // it leaves with Esc.
  std::vector<std::string> FirstScreen(bool withReader) {
    std::optional<ReadLockHolder> reader;
    if (withReader) reader.emplace((folder_ / "vaskfile.dat").string());
    if (withReader) {
      EXPECT_GT(reader->pid, 0) << "the reader could not take its lock";
    }
    EditorInPty editor(folder_, {});
    EXPECT_TRUE(editor.PumpUntil([&] { return editor.ScreenShows("Your Selection:"); }));
    // The prompt may arrive before the rows below it: the frame's last bytes too.
    editor.PumpUntil([] { return false; }, std::chrono::milliseconds(150));
    std::vector<std::string> rows;
    for (int y = 0; y < kScreenHeight; ++y) rows.push_back(editor.screen.RowText(y, 80));
    editor.Send("\x1b");
    editor.WaitForEnd();
    return rows;
  }
  // The row as text (UTF-8, the panel's frame glyphs included) shows notice.
  static bool Shows(const std::vector<std::string>& rows, int y, std::string_view notice) {
    return rows[y].find(notice) != std::string::npos;
  }
};

TEST_F(UnlockedRun, TheNoticeRowsSayTheFileIsNotLockedAndNothingElseChanges) {
  const std::vector<std::string> locked = FirstScreen(false);
  EXPECT_EQ(FirstScreen(true), locked) << "locked by the writers' lock file";
  // No history folder to be had, so no lock file: something else stands at its name.
  std::filesystem::remove_all(folder_ / ".vaskfile.history");
  std::ofstream(folder_ / ".vaskfile.history") << "not a folder";
  const std::vector<std::string> unlocked = FirstScreen(true);
  EXPECT_FALSE(Shows(locked, 17, kUnlocked));
  EXPECT_TRUE(Shows(unlocked, 17, kUnlocked));
  for (int y = 0; y < kScreenHeight; ++y) {
    if (y != 17) {
      EXPECT_EQ(unlocked[y], locked[y]) << "row " << y;
    }
  }
  EXPECT_EQ(locked, FirstScreen(false)) << "the reader left a lasting mark";

  // A damaged file keeps row 17; the unlocked notice then stands on row 16.
  std::ofstream(folder_ / "vaskfile.dat", std::ios::binary | std::ios::app) << "xyz";
  const std::vector<std::string> both = FirstScreen(true);
  EXPECT_TRUE(Shows(both, 17, kDamaged));
  EXPECT_TRUE(Shows(both, 16, kUnlocked));
  EXPECT_FALSE(Shows(both, 17, kUnlocked));
}

}  // namespace
}  // namespace areaedit
