// The host's shared libraries that only some runs need (the print spooler's client, the
// session bus's), opened at run time with the dynamic loader instead of linked, so that a run
// that never prints or notifies never maps them. Failures come back as the loader's own words.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace qb {

// The library file to open: the one `variable` names when it is set and not empty (a test
// points it at another file), else `standard`, the name the dynamic loader finds.
std::string HostLibraryFile(const char* variable, const char* standard);

// Opens `file`, resolving every symbol now; null, with `reason` the loader's words, when it
// cannot be opened.
void* OpenHostLibrary(const std::string& file, std::string& reason);

// Closes a library none of whose functions is kept.
void CloseHostLibrary(void* handle);

// The address of `name` in `handle`; null, with `reason` the loader's words, when missing.
void* FindHostSymbol(void* handle, const char* name, std::string& reason);

// Looks function `name` up in `handle` into `function`; false, with `reason` set, when missing.
template <typename Function>
bool FindHostFunction(void* handle, const char* name, Function& function, std::string& reason) {
    void* symbol = FindHostSymbol(handle, name, reason);
    if (symbol == nullptr) {
        return false;
    }
    function = reinterpret_cast<Function>(symbol);
    return true;
}

// A host library's functions, as one struct, opened at most once per file name for the run: a
// test may name another file, and an entry is never removed, so the pointers handed out stay
// good. `find(handle, functions, reason)` looks every function up; a library that lacks one is
// closed again and counts as not there.
template <typename Functions> class HostLibraryFunctions {
public:
    using Find = bool (*)(void* handle, Functions& functions, std::string& reason);
    explicit HostLibraryFunctions(Find find) : find_(find) {}

    // The functions of `file`, or null with `reason` saying why; `first` tells whether this
    // was the first call for the name.
    const Functions* Open(const std::string& file, std::string& reason, bool* first = nullptr) {
        const std::lock_guard lock(mutex_);
        auto found = opened_.find(file);
        const bool opening = found == opened_.end();
        if (opening) {
            found = opened_.emplace(file, OpenOne(file)).first;
        }
        if (first != nullptr) {
            *first = opening;
        }
        reason = found->second.reason;
        return found->second.functions ? &*found->second.functions : nullptr;
    }

private:
    struct Opened {
        std::optional<Functions> functions;
        std::string reason;
    };

    Opened OpenOne(const std::string& file) {
        Opened opened;
        void* handle = OpenHostLibrary(file, opened.reason);
        if (handle == nullptr) {
            return opened;
        }
        Functions functions{};
        if (!find_(handle, functions, opened.reason)) {
            CloseHostLibrary(handle);
            return opened;
        }
        // Kept open for the rest of the run, as the functions are.
        opened.functions = functions;
        return opened;
    }

    Find find_;
    std::mutex mutex_;
    std::map<std::string, Opened> opened_;
};

} // namespace qb
