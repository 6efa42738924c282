// F1: every key of the selection loop, on the menu panel until a key is pressed.
#include <string>
#include <string_view>
#include <vector>

#include "application/commands/commands.hpp"
#include "application/key_table.hpp"
#include "dialogues/panel_text.hpp"

namespace areaedit {

// Read-only, X and Esc write nothing, so the last line does not say they save.
AfterKey ShowHelp(EditorState& state) {
  const std::vector<std::string> lines = HelpPanelLines(state.Options.ReadOnly);
  const std::vector<std::string_view> shown(lines.begin(), lines.end());
  ExplainAndWait(shown);
  return {};
}

}  // namespace areaedit
