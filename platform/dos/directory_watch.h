// Watches host directories for changes to the names in them (Linux inotify), so that a listing
// of a directory whose watch has seen nothing can be used again without asking the file system.
// Events arrive as soon as the change is made, also for changes by this program, so a listing
// is never stale once Take has been called. Where the host cannot watch a directory, Add says
// so and the caller checks the directory itself.
#pragma once

#include <string>
#include <vector>

namespace qb {

class DirectoryWatch {
public:
    DirectoryWatch() = default;
    ~DirectoryWatch();
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;
    DirectoryWatch(DirectoryWatch&& other) noexcept;
    DirectoryWatch& operator=(DirectoryWatch&& other) noexcept;

    // Starts watching a directory (the same directory always gets the same id); -1 when the
    // host cannot watch it.
    int Add(const std::string& path);

    // What happened since the last call.
    struct Changes {
        std::vector<int> ids; // watches that saw a name change, or whose directory went
        bool lost = false;    // events were lost: no listing can be trusted
        bool ended = false;   // some watches ended (their ids are among `ids`)
    };
    Changes Take();

private:
    void Close();

    int fd_ = -1;
    bool unavailable_ = false; // the host gave no watch descriptor
};

} // namespace qb
