#pragma once
// The question the editor asks when it is about to save and finds that another program
// has replaced the file since it was loaded.

#include <string_view>

namespace areaedit {

enum class ChangedFileAnswer {
  Replace,  // write the run's tree over it; the other program's version becomes the backup
  LeaveOtherVersion,  // K: leave it; the run's tree stays in the file beside it
};

// Exit codes that say which answer was given, for scripts: no run-time error number
// and no other exit code of the editor uses them.
inline constexpr int kReplacedChangedFileExitCode = 10;
inline constexpr int kKeptChangedFileExitCode = 11;

// What changed under the editor: the file at its name, or the folder that held it
// (moved away or replaced, application/moved_folder.hpp), where Replace writes the file
// at the path that was opened (Folder) or, where that would not be sound, the loaded
// file in the folder that moved (FolderMovedAway).
enum class ChangedWhat { File, Folder, FolderMovedAway };

// Asks in the menu panel, in the look of the other prompts, naming besideName, the file
// in which the run's tree has already been kept. Waits for R or K (either case); other
// keys are ignored without a sound.
ChangedFileAnswer AskAboutChangedFile(std::string_view besideName,
                                      ChangedWhat what = ChangedWhat::File);

}  // namespace areaedit
