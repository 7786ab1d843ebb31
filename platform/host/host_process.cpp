// exec of another program.
#include "host/host_process.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace qb {

HostStatus ReplaceProcess(const std::string& path, const std::vector<std::string>& args) {
    std::vector<std::string> words;
    words.push_back(path);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // What this process wrote must not be lost with it.
    std::fflush(nullptr);
    execv(path.c_str(), argv.data());
    return {errno};
}

} // namespace qb
