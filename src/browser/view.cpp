#include "browser/view.hpp"

namespace areaedit {

// Placeholder until the view lands.
void DrawView(EntryIndex, const EntryTable&, const ChildList&, int16_t) {}

}  // namespace areaedit
