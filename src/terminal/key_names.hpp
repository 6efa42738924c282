#pragma once
// Which PC key a terminal's key sequence names, by its parameters and final byte: the
// tables of the key decoder, apart from its reading of the bytes.

#include <cstdint>
#include <string_view>

#include "console/terminal.hpp"

namespace areaedit {

// F1 to F10 have consecutive scan codes.
constexpr uint8_t FunctionKey(int n) {
  return static_cast<uint8_t>(scan::F1 + n - 1);
}

// "ESC [ parameters final". rxvt ends a shifted key with '$', a controlled one with
// '^' and both with '@' where the others end with '~'. False for a sequence that names
// no key (a private one among them).
bool CsiKey(std::string_view parameters, uint8_t final, Key& key);

// "ESC O final", with optional modifier parameters: the application-mode cursor and
// function keys, and the keypad in application mode, which types its characters.
bool Ss3Key(uint8_t final, Key& key);

}  // namespace areaedit
