#include "application/changed_file_prompt.hpp"

#include "console/console.hpp"
#include "dialogues/answer_keys.hpp"
#include "dialogues/panel_text.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

constexpr int16_t kTextX = kMenuTextX;
constexpr int16_t kTextWidth = 27;  // x 50 to 76

// The name on two lines at most; a longer one ends in "..", as the rest is in the
// message that the editor leaves on the terminal.
void PutName(int16_t y, std::string_view name) {
  if (name.size() > 2 * kTextWidth) {
    PutText(kExplanationAttribute, kTextX, y, name.substr(0, kTextWidth));
    PutText(kExplanationAttribute, kTextX, y + 1, name.substr(kTextWidth, kTextWidth - 2));
    PutText(kExplanationAttribute, kTextX + kTextWidth - 2, y + 1, "..");
    return;
  }
  PutText(kExplanationAttribute, kTextX, y, name.substr(0, kTextWidth));
  if (name.size() > kTextWidth) {
    PutText(kExplanationAttribute, kTextX, y + 1, name.substr(kTextWidth));
  }
}

}  // namespace

ChangedFileAnswer AskAboutChangedFile(std::string_view besideName, ChangedWhat what) {
  ClearMenuPanel();
  if (what == ChangedWhat::File) {
    PutPanelLines(kExplanationAttribute, kMenuY,
                  {"Another program changed", "the file since it was", "loaded. This run's tree",
                   "is kept meanwhile as"});
  } else {
    PutPanelLines(kExplanationAttribute, kMenuY,
                  {"The file's folder was", "moved or replaced since it",
                   "was loaded. This run's tree", "is kept meanwhile as"});
  }
  PutName(10, besideName);
  // The last line is the same in both, so that the cursor waits where it always does.
  if (what == ChangedWhat::File) {
    PutPanelLines(
        kPromptAttribute, 13,
        {"[R]eplace the file (its", "other version goes to the", "backup) or [K]eep it? "});
  } else if (what == ChangedWhat::Folder) {
    PutPanelLines(
        kPromptAttribute, 13,
        {"[R]eplace the file at its", "path (that one goes to the", "backup) or [K]eep it? "});
  } else {
    PutPanelLines(
        kPromptAttribute, 13,
        {"[R]eplace the loaded file,", "in the moved folder (with a", "backup) or [K]eep it? "});
  }
  MoveCursorTo(CursorAt({kTextX + 22, 15}));  // just after "[K]eep it? "
  for (;;) {
    const Key typed = ReadAnswerKey();
    if (typed.kind != Key::Kind::Character) continue;  // Insert is no R, Left no K
    const uint8_t key = UpperCaseAscii(typed.code);
    if (key == 'R') return ChangedFileAnswer::Replace;
    if (key == 'K') return ChangedFileAnswer::LeaveOtherVersion;
  }
}

}  // namespace areaedit
