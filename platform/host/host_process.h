// The process itself: handing it over to another program of the suite, starting one that
// outlives it, and whether it can still open the descriptors a new connection takes.
#pragma once

#include "host/host_io.h"

#include <string>
#include <vector>

namespace qb {

// Runs the program at `path` in place of this process (exec), with `args` after its own
// path, the current directory and the environment as they are. Returns only when it could
// not, with the host's reason.
HostStatus ReplaceProcess(const std::string& path, const std::vector<std::string>& args);

// Starts the program at `path` with `args` after its own path, in the current directory and
// environment, and leaves it running: in a session of its own, no child of this process, its
// stdin, stdout and stderr on /dev/null, so that it lives on when this process (and the
// terminal or service that started it) ends. The host's reason when it could not be started,
// the program's exec included.
HostStatus StartDetached(const std::string& path, const std::vector<std::string>& args);

// Whether the process can open `count` more descriptors now: the host's error for the first
// that it could not (EMFILE at the process's own limit, which the words then give, ENFILE at
// the system's). Nothing stays open.
HostStatus DescriptorsLeft(int count);

} // namespace qb
