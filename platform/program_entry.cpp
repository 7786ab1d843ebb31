// The programs' common entry: one catch for every way a run can end.
#include "program_entry.h"

#include "host/host_restore.h"
#include "host/program_end.h"

#include <exception>
#include <new>

namespace qb {

namespace {

// An error's ending: the host first, then the words.
int EndWithError(std::string_view program, std::string_view text, std::ostream& messages) {
    HostRestore::RunAll();
    messages << program << ": " << text << "\n";
    return 1;
}

} // namespace

int RunProgramEntry(std::string_view program, const std::function<int()>& run,
                    std::ostream& messages) {
    IgnoreWriteSignals();
    int status = 0;
    try {
        status = run();
    } catch (const ProgramExit& exit) {
        status = exit.status;
    } catch (const std::bad_alloc&) {
        status = EndWithError(program, kOutOfMemoryText, messages);
    } catch (const std::exception& error) {
        // FatalError among them.
        status = EndWithError(program, error.what(), messages);
    } catch (...) {
        status = EndWithError(program, kUnexpectedErrorText, messages);
    }
    // Stopped by a signal: every device has been put back; end by that signal.
    HostRestore::EndBySignalIfAsked();
    return status;
}

} // namespace qb
