/*
 * Plays a scripted keyboard and keeps the last frame shown, so a program can run without a real
 * terminal. After EncodeFor, each frame is also encoded against the shadow the one before it left.
 */
#include "terminal/headless_terminal.hpp"

namespace areaedit {

OutputStyle XtermStyle(ColourMode mode) {
  OutputStyle style = MakeOutputStyle(mode, GlyphSet::Unicode);
  style.EraseCharacters = true;
  style.EraseLineEnd = true;
  style.ClearInBackground = true;
  style.InsertDeleteCharacters = true;
  style.RepeatCharacter = true;
  return style;
}

HeadlessTerminal::HeadlessTerminal(std::vector<Key> script) : script_(std::move(script)) {}

void HeadlessTerminal::Show(const Frame& frame) {
  ++frames;
  shownCells = frame.cells;
  shownColumn = frame.cursorColumn;
  shownRow = frame.cursorRow;
  if (!encode_) return;
  // The pen is copied before EncodeFrame updates the shadow, so penBefore holds the colours this
  // frame's bytes start from.
  WireFrame& wire = wireFrames.emplace_back(
      WireFrame{frame.cells, frame.cursorColumn, frame.cursorRow, wireShadow.Current, {}});
  EncodeFrame(frame, style_, wireShadow, wire.bytes);
}

void HeadlessTerminal::EncodeFor(const OutputStyle& style) {
  style_ = style;
  encode_ = true;
}

Key HeadlessTerminal::ReadKey() {
  if (next_ >= script_.size()) {
    // next_ counts from 0: with a script of 3 keys, the fourth read reports key 4.
    throw KeyScriptExhausted("the program asked for key " + std::to_string(next_ + 1) +
                             " but the script has only " + std::to_string(script_.size()));
  }
  return script_[next_++];
}

const Key* HeadlessTerminal::KeyTypedAhead() {
  // Peeks without advancing next_, so ReadKey still returns this key; the pointer holds only until
  // Type grows the script.
  return typedAhead && next_ < script_.size() ? &script_[next_] : nullptr;
}

void HeadlessTerminal::Exit(int exitCode, std::string_view text) {
  farewell = text;
  throw ProgramEnded{exitCode, std::string(text)};
}

void HeadlessTerminal::Type(const std::vector<Key>& keys) {
  script_.insert(script_.end(), keys.begin(), keys.end());
}

}  // namespace areaedit
