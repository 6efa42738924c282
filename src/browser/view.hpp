#pragma once

#include "model/entry_table.hpp"

namespace areaedit {

// The view title line and the list panel, drawn afresh from the listing just made.
void DrawView(EntryIndex directory, const EntryTable& table, const ChildList& list,
              int16_t selection);

}  // namespace areaedit
