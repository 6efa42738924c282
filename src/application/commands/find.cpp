// / and N: a name or a list number found through the whole tree, from the highlighted
// entry on, and found again.
#include <algorithm>
#include <initializer_list>
#include <span>
#include <string_view>

#include "application/commands/commands.hpp"
#include "base/number_text.hpp"
#include "console/console.hpp"
#include "dialogues/panel_text.hpp"
#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

// The find prompt stands where M asks for a description, in the same colours.
constexpr uint8_t kFindPromptAttribute = 0x09;
constexpr int16_t kFindPromptY = 7;
constexpr CursorPos kFindCursor{51, 9};
constexpr int16_t kFindHintY = 11;
constexpr int kFindTextLength = 25;

constexpr std::string_view kFoundButNotShown = " Found, past the 20 shown";

// The console colours as they were, for a prompt that must not leave its own behind:
// the next console writer finds what it would have found without the prompt.
struct SavedColours {
  uint8_t attribute = CurrentAttribute;
  ~SavedColours() {
    SetForeground((attribute & 0x0F) + ((attribute & 0x80) != 0 ? 16 : 0));
    SetBackground((attribute >> 4) & 0x07);
  }
};

Text AskFindText() {
  const SavedColours saved;
  ClearMenuPanel();
  PutText(kFindPromptAttribute, kMenuTextX, kFindPromptY, "Find which name?");
  PutText(kFindPromptAttribute, kMenuTextX, kFindHintY, "(#12 finds list number 12)");
  SetForeground(11);
  MoveCursorTo(kFindCursor);
  return ReadLine(kFindTextLength);
}

// True when entry is among the lines a listing of its directory shows.
bool IsListed(EntryIndex entry, EditorState& state) {
  const std::span<const EntryIndex> children =
      SortedChildrenOf(SortedListings(state), Table(state), Table(state)[entry].Parent);
  const size_t shown = std::min<size_t>(children.size(), kChildListSize);
  return std::find(children.begin(), children.begin() + shown, entry) != children.begin() + shown;
}

Text PatternText(const FindPattern& pattern) {
  Text text("'");
  if (pattern.ByListNumber) {
    text.Append('#');
    text.Append(NumberText(pattern.ListNumber));
  } else {
    text.Append(pattern.Fragment);
  }
  text.Append('\'');
  return text;
}

// From the highlighted entry, or from the directory itself when no line is highlighted,
// or from a match past the 20 shown while the view is still the one that reported it.
EntryIndex SearchStart(EditorState& state) {
  const UnshownMatch& unshown = state.LastUnshown;
  if (unshown.entry != 0 && unshown.directory == state.CurrentDirectory &&
      unshown.selection == state.Selection) {
    return unshown.entry;
  }
  return HasSelection(state) ? SelectedEntry(state) : state.CurrentDirectory;
}

// To the next match through the whole tree.
AfterKey GoToNextMatch(EditorState& state) {
  const EntryTable& table = Table(state);
  const EntryIndex found =
      FindInTreeAfter(table, SortedListings(state), SearchStart(state), state.LastFind);
  if (found == 0) {
    Beep();
    ExplainAndWait({"Nothing found for", PatternText(state.LastFind).View()});
    return {};
  }
  state.CurrentDirectory = table[found].Parent;
  state.Selection = 1;
  state.LastUnshown = {};
  if (!IsListed(found, state)) {
    state.LastUnshown = {found, state.CurrentDirectory, state.Selection};
    return Highlight(found, kFoundButNotShown);
  }
  return Highlight(found);
}

}  // namespace

AfterKey Find(EditorState& state) {
  const Text text = AskFindText();
  if (text.Empty()) return {};  // an empty line asks nothing and keeps the last text
  state.LastFind = ParseFindText(text.View());
  state.HasLastFind = true;
  return GoToNextMatch(state);
}

AfterKey FindNext(EditorState& state) {
  if (!state.HasLastFind) {
    Beep();
    return {};
  }
  return GoToNextMatch(state);
}

}  // namespace areaedit
