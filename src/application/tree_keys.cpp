// The keys that reach across the tree: find and find next, take and put, and help.
#include <algorithm>
#include <initializer_list>
#include <span>
#include <string_view>

#include "application/key_actions.hpp"
#include "application/key_table.hpp"
#include "base/number_text.hpp"
#include "commands/panel_text.hpp"
#include "console/console.hpp"
#include "model/move_rule.hpp"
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
      FindAfter(table, TreeOrderNow(state), SearchStart(state), state.LastFind);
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

void ExplainMoveRefusal(MoveCheck check) {
  switch (check) {
    case MoveCheck::TargetFull:
      ExplainAndWait({"This directory already", "holds 20 entries, as many",
                      "as one screen can show.", "Put it in another one."});
      break;
    case MoveCheck::IntoItself:
      ExplainAndWait(
          {"An entry cannot be put", "into itself.  Go to the", "directory it should go to."});
      break;
    case MoveCheck::IntoOwnBranch:
      ExplainAndWait({"This directory lies inside", "the entry being moved; an",
                      "entry cannot go into its", "own branch."});
      break;
    case MoveCheck::AlreadyThere:
      ExplainAndWait({"The entry is in this", "directory already."});
      break;
    default:
      ExplainAndWait({"The entry cannot be put", "here."});
      break;
  }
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

// T on the marked entry takes the mark back; on another entry it marks that one.
AfterKey Take(EditorState& state) {
  const EntryIndex selected = SelectedEntry(state);
  state.MarkedEntry = state.MarkedEntry == selected ? 0 : selected;
  return {};
}

AfterKey Put(EditorState& state) {
  if (state.MarkedEntry == 0) {
    Beep();
    return {};
  }
  const EntryIndex moved = state.MarkedEntry;
  MoveCheck check = MoveCheck::Allowed;
  KeepChange(state, moved, [&] { check = MoveEntry(Table(state), moved, state.CurrentDirectory); });
  if (check != MoveCheck::Allowed) {
    ExplainMoveRefusal(check);
    return {};
  }
  state.MarkedEntry = 0;
  return Highlight(moved);
}

// Read-only, X and Esc write nothing, so the last line does not say they save.
AfterKey ShowHelp(EditorState& state) {
  const std::vector<std::string> lines = HelpPanelLines(state.Options.ReadOnly);
  const std::vector<std::string_view> shown(lines.begin(), lines.end());
  ExplainAndWait(shown);
  return {};
}

}  // namespace areaedit
