// A program of the suite run as a process, for the tests of what its command line does: what
// it writes on stdout and stderr and its exit status, with no display to open a window on.
#pragma once

#include "scratch_directory.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb::testing {

struct ProgramRun {
    int status = -1; // the exit status, or -1 when the program did not exit
    std::string out; // "" when stdout went to a path of the caller's
    std::string err;
};

// Runs `program` in `folder` with `args`, the environment's DISPLAY and WAYLAND_DISPLAY
// removed and `env` ("NAME=value") added. Its stdout goes to `stdoutPath` when one is given
// (/dev/full, for output that cannot be written), else it is caught as stderr is.
inline ProgramRun RunProgram(const std::string& program, const ScratchDirectory& folder,
                             const std::vector<std::string>& args,
                             const std::vector<std::string>& env = {},
                             const std::string& stdoutPath = "") {
    const std::string outPath = stdoutPath.empty() ? folder / ".stdout" : stdoutPath;
    const std::string errPath = folder / ".stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(folder.path().c_str()) != 0) {
            _exit(127);
        }
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        for (const std::string& setting : env) {
            const size_t equals = setting.find('=');
            setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        std::vector<char*> argv;
        std::string path = program;
        argv.push_back(path.data());
        std::vector<std::string> words = args;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    ProgramRun run;
    int wait = 0;
    if (pid > 0 && waitpid(pid, &wait, 0) == pid && WIFEXITED(wait)) {
        run.status = WEXITSTATUS(wait);
    }
    if (stdoutPath.empty()) {
        run.out = ReadBytes(outPath);
        std::filesystem::remove(outPath);
    }
    run.err = ReadBytes(errPath);
    std::filesystem::remove(errPath);
    return run;
}

} // namespace qb::testing
