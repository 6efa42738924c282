#pragma once
// Texts the commands write into the menu panel, and the pause that keeps a refusal on
// the screen until the operator has read it.

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace areaedit {

inline constexpr uint8_t kExplanationAttribute = 0x0E;
inline constexpr uint8_t kPromptAttribute = 0x0F;

// One line per row from firstY down, at the panel's text column.
void PutPanelLines(uint8_t attribute, int16_t firstY,
                   std::initializer_list<std::string_view> lines);

// Clears the panel, shows the lines from its top row and "Press any key to go on.", and
// waits for a key. That key is used up here so that the selection loop does not act on
// it; a paste is no key for this (RefusePaste).
void ExplainAndWait(std::initializer_list<std::string_view> lines);

}  // namespace areaedit
