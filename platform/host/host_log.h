// Log files on the host: lines appended to a file named by a host path (created when missing),
// each written whole with one call so that two programs appending to one log do not tear each
// other's lines.
#pragma once

#include "host/host_io.h"

#include <string>
#include <string_view>

namespace qb {

// Appends the line and a LF to the file at `path`. Only a regular file takes it: a pipe, a
// device or a folder at the path is refused at once (OpenHostFile), so that a log whose reader
// has gone never stops the program that writes it.
HostStatus AppendLogLine(const std::string& path, std::string_view line);

} // namespace qb
