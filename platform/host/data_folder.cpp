// The running program's location and the data folder that goes with it.
#include "host/data_folder.h"

#include <system_error>

namespace qb {

std::filesystem::path ExecutablePath() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe;
}

std::string DataFolderFor(const std::filesystem::path& executable) {
    namespace fs = std::filesystem;
    if (executable.empty())
        return {};
    const fs::path folder = executable.parent_path();
    // Each program of the build tree is built in a folder of its own, one below the tree's
    // root, and the fonts go to the root's data folder.
    const fs::path buildData = folder.parent_path() / "data";
    std::error_code error;
    if (fs::is_directory(buildData, error))
        return buildData.string();
    const fs::path fromBin = (folder / QUILLBOOK_DATA_FROM_BIN).lexically_normal();
    const fs::path fromLibexec = (folder / QUILLBOOK_DATA_FROM_LIBEXEC).lexically_normal();
    if (!fs::is_directory(fromBin, error) && fs::is_directory(fromLibexec, error))
        return fromLibexec.string();
    return fromBin.string();
}

std::string SuiteProgramFor(const std::filesystem::path& executable, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path folder = executable.parent_path();
    const fs::path inHelpers = (folder / QUILLBOOK_LIBEXEC_FROM_BIN / name).lexically_normal();
    const fs::path places[] = {
        folder / name,
        folder.parent_path() / name / name,
        inHelpers,
        (folder / QUILLBOOK_BIN_FROM_LIBEXEC / name).lexically_normal(),
    };
    for (const fs::path& place : places) {
        std::error_code error;
        if (fs::is_regular_file(place, error))
            return place.string();
    }
    return inHelpers.string();
}

} // namespace qb
