// A program of the suite run as a process, for the tests of what its command line does: what
// it writes on stdout and stderr and its exit status, with no display to open a window on.
// It starts as a shell would start it: SIGPIPE and SIGXFSZ at their default, whatever this
// test process has set for itself, and no core dump left behind.
#pragma once

#include "scratch_directory.h"

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qb::testing {

// A note file's name from the host's calendar, `daysFromToday` days away: the strftime
// `format` ("%b%-d%y" for a daily note) upper-cased, with ".NOT".
inline std::string HostDayNoteName(const char* format, int daysFromToday) {
    const time_t when = time(nullptr) + static_cast<time_t>(daysFromToday) * 86400;
    tm local{};
    localtime_r(&when, &local);
    char text[64];
    strftime(text, sizeof text, format, &local);
    std::string name = text;
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name + ".NOT";
}

struct ProgramRun {
    int status = -1; // the exit status, or -1 when the program did not exit
    std::string out; // "" when stdout went to a path of the caller's or a pipe that has gone
    std::string err; // with "(ended by signal N)" after it when a signal ended the program
};

// How the program's process differs from one started plainly from a shell in the folder.
struct ProgramSetup {
    std::vector<std::string> env = {};   // "NAME=value", added
    std::vector<std::string> unset = {}; // variables removed besides DISPLAY and WAYLAND_DISPLAY
    std::string stdoutPath = {};         // where stdout goes (/dev/full); "" catches it
    bool stdoutGone = false;             // stdout is a pipe whose reader has gone (`| head -0`)
    bool stderrGone = false;             // so is stderr
    rlim_t fileSizeLimit = RLIM_INFINITY;
};

// A pipe's writing end whose reader has gone; -1 when none could be made.
inline int PipeWithoutReader() {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    close(fds[0]);
    return fds[1];
}

// Runs `program` in `folder` with `args`, stdin empty, the environment's DISPLAY and
// WAYLAND_DISPLAY removed and the rest as `setup` says.
inline ProgramRun RunProgram(const std::string& program, const ScratchDirectory& folder,
                             const std::vector<std::string>& args, const ProgramSetup& setup = {}) {
    const bool catchOut = setup.stdoutPath.empty() && !setup.stdoutGone;
    const std::string outPath = setup.stdoutPath.empty() ? folder / ".stdout" : setup.stdoutPath;
    const std::string errPath = folder / ".stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out = setup.stdoutGone
                            ? PipeWithoutReader()
                            : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = setup.stderrGone
                            ? PipeWithoutReader()
                            : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(folder.path().c_str()) != 0) {
            _exit(127);
        }
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        const rlimit fileSize{setup.fileSizeLimit, RLIM_INFINITY};
        const rlimit noCore{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0) {
            _exit(127);
        }
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        for (const std::string& name : setup.unset) {
            unsetenv(name.c_str());
        }
        for (const std::string& setting : setup.env) {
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
    if (pid > 0 && waitpid(pid, &wait, 0) == pid) {
        if (WIFEXITED(wait)) {
            run.status = WEXITSTATUS(wait);
        } else if (WIFSIGNALED(wait)) {
            run.err = "(ended by signal " + std::to_string(WTERMSIG(wait)) + ")";
        }
    }
    if (catchOut) {
        run.out = ReadBytes(outPath);
        std::filesystem::remove(outPath);
    }
    run.err = ReadBytes(errPath) + run.err;
    std::filesystem::remove(errPath);
    return run;
}

} // namespace qb::testing
