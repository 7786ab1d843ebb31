// The notes folder of the desktop session.
#include "host/user_folders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

// Creates every missing folder of the path, parents first.
HostStatus CreateFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return {errno};
        }
        if (slash == std::string::npos) {
            return {};
        }
    }
}

} // namespace

std::optional<std::string> NotesFolder() {
    if (auto notes = Variable("QUILLBOOK_NOTES")) {
        return notes;
    }
    // A relative XDG_DATA_HOME is invalid and is to be ignored.
    if (auto data = Variable("XDG_DATA_HOME"); data && (*data)[0] == '/') {
        return *data + "/quillbook/notes";
    }
    if (auto home = Variable("HOME")) {
        return *home + "/.local/share/quillbook/notes";
    }
    return std::nullopt;
}

HostStatus EnterFolder(const std::string& folder) {
    if (folder.empty()) {
        return {ENOENT};
    }
    if (chdir(folder.c_str()) == 0) {
        return {};
    }
    if (errno != ENOENT) {
        return {errno};
    }
    if (const HostStatus made = CreateFolders(folder); !made.ok()) {
        return made;
    }
    if (chdir(folder.c_str()) != 0) {
        return {errno};
    }
    return {};
}

HostStatus EnterExistingFolder(const std::string& folder) {
    if (folder.empty()) {
        return {ENOENT};
    }
    if (chdir(folder.c_str()) != 0) {
        return {errno};
    }
    return {};
}

std::optional<std::string> ResolvedFolder(const std::string& folder) {
    char resolved[PATH_MAX];
    if (folder.empty() || realpath(folder.c_str(), resolved) == nullptr) {
        return std::nullopt;
    }
    return std::string(resolved);
}

} // namespace qb
