#pragma once
// What the name editor and the list number editor share: the editing line drawn on the
// selected line through the console, and the keys that change the edited text.

#include <cstdint>
#include <string_view>

#include "base/fixed_text.hpp"
#include "console/terminal.hpp"

namespace areaedit {

// From console column 4 of row: the left marker, name in nameColour (every byte as its
// glyph) followed by nameTail on the highlight, the right marker, then " (", sizeText and ") " on
// black. Drawn over the previous drawing without clearing the row.
void DrawEditingLine(int row, std::string_view name, int nameColour, std::string_view nameTail,
                     std::string_view sizeText);

// Applies one key to text: Backspace removes the last character (an empty text stays
// empty), 32 to 126 are appended (dropped when text is full). Returns true on Enter,
// which ends the edit; every other key changes nothing.
template <int Capacity>
bool ApplyEditingKey(FixedText<Capacity>& text, uint8_t key) {
  if (key == keys::kEnter) return true;
  if (key == keys::kBackspace) {
    text.RemoveLast();
  } else if (key >= 32 && key <= 126) {
    text.Append(static_cast<char>(key));
  }
  return false;
}

}  // namespace areaedit
