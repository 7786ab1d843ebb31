#include "host/host_library.h"

#include <cstdlib>

#include <dlfcn.h>

namespace qb {

std::string HostLibraryFile(const char* variable, const char* standard) {
    const char* named = std::getenv(variable);
    return named != nullptr && named[0] != '\0' ? named : standard;
}

void* OpenHostLibrary(const std::string& file, std::string& reason) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        reason = error != nullptr ? error : file + ": cannot be opened";
    }
    return handle;
}

void CloseHostLibrary(void* handle) {
    dlclose(handle);
}

void* FindHostSymbol(void* handle, const char* name, std::string& reason) {
    dlerror();
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        const char* error = dlerror();
        reason = error != nullptr ? error : std::string(name) + " not found";
    }
    return symbol;
}

} // namespace qb
