#pragma once
// The keys a prompt or a question waits for. Every one of them reads the typed key the
// console gives (terminal.hpp): a letter is a letter and an extended key is its scan
// code, so that no question takes Insert (scan code 0x52) for an R. Only where the
// specified screens act on an extended key's two bytes, the kind question and the
// inline editors, are they rebuilt here into the PC's "0, then scan code".

#include <cstdint>
#include <string_view>

#include "console/terminal.hpp"

namespace areaedit {

// Row 16 of the menu panel says so after a paste that went nowhere. It fills the panel's
// 28 columns, so that it covers any notice there before it.
inline constexpr std::string_view kPasteNotice = " Pastes go only into M and /";

// A paste where no text is asked for: one beep, and kPasteNotice on row 16, which the
// selection loop's next turn draws over again.
void RefusePaste();

// The next key that is no paste (RefusePaste answers each paste on the way).
Key ReadAnswerKey();

// ReadAnswerKey's keys the way the PC's key read gives them: a character's byte; for an
// extended key 0, and its scan code at the next call.
uint8_t ReadKeyByte();

}  // namespace areaedit
