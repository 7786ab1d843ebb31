// The toolkit's program-wide state.
#include "toolkit.h"

#include <utility>

namespace qb {

Toolkit::Toolkit(Machine& machine, std::string dataFolder)
    : pc(machine), dataDir(std::move(dataFolder)) {}

} // namespace qb
