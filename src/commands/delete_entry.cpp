#include "commands/commands.hpp"

namespace areaedit {

// Placeholder until the command lands.
void DeleteEntry(EntryIndex, EntryTable&, int16_t, int16_t, bool) {}

}  // namespace areaedit
