#pragma once
// What a terminal smaller than the picture shows instead: that the window must grow to
// 80x25 and that Ctrl-C leaves without saving, in as many words as fit its width.

#include <string>

namespace areaedit {

// The bytes that clear a terminal of width columns and height rows and show the notice
// from its top left, every line within the width.
std::string SizeNotice(int width, int height);

}  // namespace areaedit
