#include "commands/commands.hpp"

namespace areaedit {

// Placeholder until the command lands.
void MakeEntry(EntryTable&, EntryIndex) {}
void AskListNumber(int16_t& listNumber) { listNumber = 0; }

}  // namespace areaedit
