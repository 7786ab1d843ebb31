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

// Where the suite's program `name` lies for the running program at `executable`, the first
// of these that holds it: beside it; in the build tree, the folder of that name beside the
// program's own folder (build/callout/callout for build/datebook/datebook-window); installed,
// the suite's folder of helper programs (libexec/quillbook) for a program in bin, and the bin
// folder for a helper program. When none does, the helper folder's place for a program in bin.
std::string SuiteProgramFor(const std::filesystem::path& executable, const std::string& name);

} // namespace qb
