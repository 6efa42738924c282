#pragma once
// A console frame as a still picture: an SVG document of the 80x25 cells, for the
// README and for anyone who wants to show the screen without a terminal.
//
// Each cell is kSvgCellWidth by kSvgCellHeight pixels. Backgrounds are rectangles in
// the registers' 24-bit tints; the full and half blocks are rectangles too, so that
// the frame's borders meet without gaps whatever font the viewer has; every other
// glyph is its code page 437 character in a monospace font, one text element a cell,
// centred on it. The cursor is not drawn, and blinking text stands still: a still
// picture has no time.

#include <string>

#include "console/terminal.hpp"

namespace areaedit {

inline constexpr int kSvgCellWidth = 10;
inline constexpr int kSvgCellHeight = 20;

// The whole document, from the XML declaration to the closing tag. The same frame
// always gives the same bytes.
std::string FrameToSvg(const Frame& frame);

}  // namespace areaedit
