#include "commands/commands.hpp"

namespace areaedit {

// Placeholder until the command lands.
void EditListNumber(EntryIndex, EntryTable&, int16_t, int16_t, ListPositions) {}

}  // namespace areaedit
