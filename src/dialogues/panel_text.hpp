#pragma once
// Texts the commands write into the menu panel, and the pause that keeps a refusal on
// the screen until the operator has read it.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace areaedit {

inline constexpr uint8_t kExplanationAttribute = 0x0E;
inline constexpr uint8_t kPromptAttribute = 0x0F;

// One line per row from firstY down, at the panel's text column.
void PutPanelLines(uint8_t attribute, int16_t firstY, std::span<const std::string_view> lines);
inline void PutPanelLines(uint8_t attribute, int16_t firstY,
                          std::initializer_list<std::string_view> lines) {
  PutPanelLines(attribute, firstY, std::span<const std::string_view>(lines.begin(), lines.size()));
}

// Clears the panel, shows the lines from its top row and "Press any key to go on.", and
// waits for a key. That key is used up here so that the selection loop does not act on
// it; a paste is no key for this (RefusePaste).
void ExplainAndWait(std::span<const std::string_view> lines);
inline void ExplainAndWait(std::initializer_list<std::string_view> lines) {
  ExplainAndWait(std::span<const std::string_view>(lines.begin(), lines.size()));
}

}  // namespace areaedit
