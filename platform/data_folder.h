// Where the suite's own data files (the suite fonts) lie on the host. They are found from
// where the running program lies, so that a program run from the build tree uses the fonts the
// build made and an installed program the installed ones, wherever either tree was put.
#pragma once

#include <filesystem>
#include <string>

namespace qb {

// The host path of the running program's executable; empty when the host cannot say.
std::filesystem::path ExecutablePath();

// The data folder for the program at `executable`: the build tree's data folder when the
// program lies in a build tree (a folder "data" beside the program's own folder), otherwise the
// installed one: share/quillbook beside the program's bin folder, or, for a program installed
// in the suite's own folder of helper programs (libexec/quillbook), beside that; the one
// beside bin when neither exists. Empty for an empty path.
std::string DataFolderFor(const std::filesystem::path& executable);

// Where the suite's program `name` lies for the running program at `executable`: beside it
// when it is there (a build tree, or a helper program calling another), otherwise in the
// suite's installed folder of helper programs (libexec/quillbook beside the bin folder),
// whether or not it is there.
std::string SuiteProgramFor(const std::filesystem::path& executable, const std::string& name);

} // namespace qb
