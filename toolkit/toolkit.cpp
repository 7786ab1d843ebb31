// The toolkit's program-wide state and the choice of the folder that holds the suite fonts.
#include "toolkit.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qb {

Toolkit::Toolkit(Machine& machine) : pc(machine), dataDir(SuiteDataDir()) {}

std::string SuiteDataDir() {
    namespace fs = std::filesystem;
    const fs::path buildData = QUILLBOOK_BUILD_DATA_DIR;
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path buildRoot = fs::weakly_canonical(buildData.parent_path(), error);
        if (!error) {
            // The executable lies inside the build tree when the tree's path is a prefix of it.
            const auto [rootEnd, exeAt] =
                std::mismatch(buildRoot.begin(), buildRoot.end(), exe.begin(), exe.end());
            if (rootEnd == buildRoot.end())
                return buildData.string();
        }
    }
    return QUILLBOOK_INSTALL_DATA_DIR;
}

} // namespace qb
