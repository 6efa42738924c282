/*
 * Redraws the menu panel from nothing on each call, giving every command a fixed row, so the order
 * of the calls does not set the layout.
 */
#include "application/menu.hpp"

#include <string_view>

#include "screen/layout.hpp"
#include "screen/screen_writer.hpp"

namespace areaedit {

namespace {

void PutLine(int16_t y, std::string_view text) {
  PutText(0x09, kMenuX, y, text);
}

}  // namespace

void DrawMenu(int16_t count, EntryIndex currentDirectory, SelectedKind selected) {
  ClearMenuPanel();
  const bool listed = count > 0;
  PutLine(10, " <M>ake Directory/List");
  PutLine(12, " <X> Exit");
  if (currentDirectory > 0) PutLine(9, " <Left> Back one directory");
  if (listed) {
    PutLine(11, " <D>elete Selection");
    PutLine(8, " <Up/Down> Change Selection");
    PutLine(13, " <Enter/Right> View dir");
  }
  // Directory and List both use row 14, but selected holds one value, so they cannot overwrite
  // each other.
  if (listed && selected == SelectedKind::Directory) PutLine(14, " <E>dit Dir name ");
  if (listed && selected == SelectedKind::List) {
    PutLine(14, " <E>dit List name");
    PutLine(15, " <C>hange List Number");
  }
}

}  // namespace areaedit
