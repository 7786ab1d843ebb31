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

bool Holds(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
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

std::optional<std::string> EarlierDialerFolder() {
    if (auto home = Variable("HOME")) {
        return *home + "/quillbook-notes";
    }
    return std::nullopt;
}

std::vector<std::string> NamesOnlyIn(const std::string& folder,
                                     const std::vector<std::string>& names) {
    std::vector<std::string> only;
    for (const std::string& name : names) {
        if (Holds(folder + "/" + name) && !Holds(name)) {
            only.push_back(name);
        }
    }
    return only;
}

} // namespace qb
