// X and Esc: the loop ends after this turn, and the shutdown saves (or, read-only,
// writes nothing).
#include "application/commands/commands.hpp"

namespace areaedit {

AfterKey RequestExit(EditorState& state) {
  state.ExitRequested = true;
  return {};
}

}  // namespace areaedit
