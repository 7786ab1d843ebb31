// The host's shared libraries that only some runs need (the print spooler's client, the
// session bus's), opened at run time with the dynamic loader instead of linked, so that a run
// that never prints or notifies never maps them. Failures come back as the loader's own words.
#pragma once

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

} // namespace qb
