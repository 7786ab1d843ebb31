// Opening the CUPS client library at run time: one dlopen per library name, every function
// looked up by name, the answer kept for the rest of the run.
#include "printer/cups_library.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>

#include <dlfcn.h>

namespace qb {

namespace {

// What opening one library name came to: the functions, or why there are none.
struct Opened {
    std::optional<CupsLibrary> library;
    std::string reason;
};

// Looks `name` up in `handle` into `function`; false, with the loader's words, when missing.
template <typename Function>
bool Find(void* handle, const char* name, Function& function, std::string& reason) {
    dlerror();
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        const char* error = dlerror();
        reason = error != nullptr ? error : std::string(name) + " not found";
        return false;
    }
    function = reinterpret_cast<Function>(symbol);
    return true;
}

Opened Open(const std::string& file) {
    Opened opened;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        opened.reason = error != nullptr ? error : file + ": cannot be opened";
        return opened;
    }
    CupsLibrary l{};
    std::string& r = opened.reason;
    const bool found = Find(handle, "cupsSetServer", l.cupsSetServer, r) &&
                       Find(handle, "cupsServer", l.cupsServer, r) &&
                       Find(handle, "ippPort", l.ippPort, r) &&
                       Find(handle, "cupsEncryption", l.cupsEncryption, r) &&
                       Find(handle, "httpConnect2", l.httpConnect2, r) &&
                       Find(handle, "httpClose", l.httpClose, r) &&
                       Find(handle, "httpSetTimeout", l.httpSetTimeout, r) &&
                       Find(handle, "httpAssembleURIf", l.httpAssembleURIf, r) &&
                       Find(handle, "cupsGetOption", l.cupsGetOption, r) &&
                       Find(handle, "cupsGetNamedDest", l.cupsGetNamedDest, r) &&
                       Find(handle, "cupsFreeDests", l.cupsFreeDests, r) &&
                       Find(handle, "ippNewRequest", l.ippNewRequest, r) &&
                       Find(handle, "ippAddString", l.ippAddString, r) &&
                       Find(handle, "ippAddStrings", l.ippAddStrings, r) &&
                       Find(handle, "cupsDoRequest", l.cupsDoRequest, r) &&
                       Find(handle, "ippGetStatusCode", l.ippGetStatusCode, r) &&
                       Find(handle, "ippFindAttribute", l.ippFindAttribute, r) &&
                       Find(handle, "ippGetInteger", l.ippGetInteger, r) &&
                       Find(handle, "ippGetBoolean", l.ippGetBoolean, r) &&
                       Find(handle, "ippDelete", l.ippDelete, r) &&
                       Find(handle, "cupsCreateJob", l.cupsCreateJob, r) &&
                       Find(handle, "cupsStartDocument", l.cupsStartDocument, r) &&
                       Find(handle, "cupsWriteRequestData", l.cupsWriteRequestData, r) &&
                       Find(handle, "cupsFinishDocument", l.cupsFinishDocument, r) &&
                       Find(handle, "cupsCancelJob2", l.cupsCancelJob2, r);
    if (!found) {
        dlclose(handle);
        return opened;
    }
    // Kept open for the rest of the run: the functions are used until the program ends.
    opened.library = l;
    return opened;
}

} // namespace

const CupsLibrary* OpenCupsLibrary(std::string& reason) {
    // Keyed by name, so that a run (a test) that names another file opens that one; an entry
    // is never removed, so the pointers handed out stay good.
    static std::mutex mutex;
    static std::map<std::string, Opened> opened;
    const char* named = std::getenv(kCupsLibraryVariable);
    const std::string file = named != nullptr && named[0] != '\0' ? named : kCupsLibraryName;
    const std::lock_guard lock(mutex);
    auto found = opened.find(file);
    if (found == opened.end()) {
        found = opened.emplace(file, Open(file)).first;
        if (!found->second.library) {
            std::cerr << "The print spooler cannot be used: " << found->second.reason << "\n";
        }
    }
    reason = found->second.reason;
    return found->second.library ? &*found->second.library : nullptr;
}

} // namespace qb
