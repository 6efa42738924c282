/*
 * Fills the menu panel with lines of text and, for a refusal, clears it first, adds a prompt and
 * blocks in ReadAnswerKey.
 */
#include "dialogues/panel_text.hpp"

#include "console/console.hpp"
#include "dialogues/answer_keys.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

constexpr CellPos kGoOnPrompt{kMenuTextX, 14};
// Cursor positions count from 1 and cells from 0, so row 15 here is the prompt's row 14.
constexpr CursorPos kGoOnCursor{75, 15};

}  // namespace

void PutPanelLines(uint8_t attribute, int16_t firstY, std::span<const std::string_view> lines) {
  int16_t y = firstY;
  for (std::string_view line : lines) PutText(attribute, kMenuTextX, y++, line);
}

void ExplainAndWait(std::span<const std::string_view> lines) {
  ClearMenuPanel();
  PutPanelLines(kExplanationAttribute, kMenuY, lines);
  PutText(kPromptAttribute, kGoOnPrompt, "Press any key to go on.");
  MoveCursorTo(kGoOnCursor);
  ReadAnswerKey();
}

}  // namespace areaedit
