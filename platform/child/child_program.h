// Finding the programs of the suite that one program starts for another: beside the running
// program (an installed suite), in the build tree (each program in a folder of its own name,
// side by side), then along PATH.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qb {

// The executable `name` for the program at `self`: self's folder / name, then self's folder's
// parent / name / name, then each folder of `searchPath` (PATH's form, ":"-separated; empty
// entries are skipped). nullopt when none is an executable regular file.
std::optional<std::filesystem::path> FindProgram(const std::string& name,
                                                 const std::filesystem::path& self,
                                                 const std::string& searchPath);

} // namespace qb
