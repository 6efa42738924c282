#pragma once

#include "model/entry_table.hpp"

namespace areaedit {

// The view title line and the list panel, drawn afresh from the listing just made for
// directory: one line per child, centred on rows 14 - Count / 2 onward, the line at
// position selection marked. Keeps no state; writes row 3 and x 2 to 46 of rows 4 to
// 23 only. When directory holds more children than the listing's 20, the title line
// says how many more there are.
void DrawView(EntryIndex directory, const EntryTable& table, const ChildList& list,
              int16_t selection);
// The same, with every directory's children counted already for table as it is now.
void DrawView(EntryIndex directory, const EntryTable& table, const ChildList& list,
              int16_t selection, const ChildCounts& counts);

}  // namespace areaedit
