#pragma once
// The yardstick the wire-byte checks and the byte benchmark hold the frame encoder to:
// the least bytes that bring a terminal from one frame to the next without erasing,
// inserting or deleting, that is the changed cells' glyphs, the colour changes between
// them (bold and blink turned off by a reset or by 22 and 25, whichever is shorter)
// and the cursor moves (absolute, or relative along a row).

#include <cstddef>

#include "terminal/frame_encoder.hpp"
#include "terminal/headless_terminal.hpp"

namespace areaedit {

size_t LeastBytes(const HeadlessTerminal::WireFrame& before,
                  const HeadlessTerminal::WireFrame& after, const OutputStyle& style,
                  const TextColours& colours);

}  // namespace areaedit
