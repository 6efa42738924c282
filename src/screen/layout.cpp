#include "screen/layout.hpp"

namespace areaedit {

DisplaySettings Display;

}  // namespace areaedit
