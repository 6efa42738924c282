#include "picture/first_screen.hpp"

#include <vector>

#include "application/editor.hpp"
#include "console/console.hpp"
#include "console/runtime_error.hpp"
#include "model/tree_path.hpp"
#include "picture/svg_frame.hpp"
#include "terminal/headless_terminal.hpp"

namespace areaedit {

namespace {

constexpr int kNoSuchDirectoryExitCode = 1;

// The console's message without the carriage returns that the PC screen needs.
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// Why request.Directory does not name exactly one entry; "" when it does.
std::string DirectoryProblem(const FirstScreenRequest& request,
                             const std::vector<EntryIndex>& found) {
  const std::string named = "--directory " + Printable(request.Directory);
  if (found.empty()) return named + ": no such entry in " + Printable(request.Path);
  if (found.size() == 1) return "";
  std::string problem = named + ": names " + std::to_string(found.size()) + " entries; use";
  for (size_t i = 0; i < found.size(); ++i) {
    problem += (i == 0 ? " @" : i + 1 == found.size() ? " or @" : ", @") + std::to_string(found[i]);
  }
  return problem;
}

// The console and the editor's state for one picture, given back on every way out.
struct PictureSession {
  PictureSession() { AttachTerminal(&terminal); }
  ~PictureSession() {
    delete state.table;
    delete state.list;
    AttachTerminal(nullptr);
  }
  HeadlessTerminal terminal;
  EditorState state;
};

}  // namespace

int WriteFirstScreenSvg(const FirstScreenRequest& request, std::string& out, std::string& err) {
  PictureSession session;
  EditorState& state = session.state;
  state.Options.Path = request.Path;
  state.Options.ReadOnly = true;  // opened for reading only, and never saved
  try {
    StartUp(state);
  } catch (const ProgramEnded& ended) {
    err += WithoutCarriageReturns(ended.farewell);
    return ended.exitCode;
  }
  const std::vector<EntryIndex> found = FindTreePath(request.Directory, *state.table);
  if (const std::string problem = DirectoryProblem(request, found); !problem.empty()) {
    err += "areaedit: " + problem + "\n";
    return kNoSuchDirectoryExitCode;
  }
  // Drawn as a start without --read-only shows it: no read-only notice.
  state.Options.ReadOnly = false;
  state.CurrentDirectory = found.front();
  DrawTurn(state);
  out += FrameToSvg({ScreenCells, CursorColumn(), CursorRow(), ColourRegisterValues()});
  return 0;
}

}  // namespace areaedit
