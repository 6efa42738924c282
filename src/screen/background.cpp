#include "screen/background.hpp"

#include "console/console.hpp"

namespace areaedit {

// Placeholder until the picture lands: the screen stays as start-up cleared it.
void DrawBackground() {}

void LoadPalette() {}

void SetPaletteEntry(uint16_t index, uint16_t red, uint16_t green, uint16_t blue) {
  PortOut(kDacWriteIndexPort, static_cast<uint8_t>(index));
  PortOut(kDacDataPort, static_cast<uint8_t>(red));
  PortOut(kDacDataPort, static_cast<uint8_t>(green));
  PortOut(kDacDataPort, static_cast<uint8_t>(blue));
}

}  // namespace areaedit
