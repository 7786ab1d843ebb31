// Handing the process over to another program of the suite.
#pragma once

#include "host/host_io.h"

#include <string>
#include <vector>

namespace qb {

// Runs the program at `path` in place of this process (exec), with `args` after its own
// path, the current directory and the environment as they are. Returns only when it could
// not, with the host's reason.
HostStatus ReplaceProcess(const std::string& path, const std::vector<std::string>& args);

} // namespace qb
