// The note files: names, loading, saving beside-and-rename, deleting.
#include "note_files.h"

#include "calendar_dates.h"
#include "program_end.h"
#include "toolkit.h"
#include "windows.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr char kEndOfFileMark = 0x1A;

// A file's text split into lines as LoadNote reads them, and where its 160th line starts.
struct SplitText {
    std::vector<std::string> lines; // at most kNoteLastLine
    bool hasMore = false;           // more lines follow the 159th
    size_t restOffset = 0;          // byte offset of the 160th line, when hasMore
};

SplitText SplitNoteText(const std::string& bytes) {
    SplitText split;
    size_t end = bytes.size();
    if (end > 0 && bytes[end - 1] == kEndOfFileMark) {
        --end;
    }
    size_t pos = 0;
    while (pos < end) {
        if (split.lines.size() == static_cast<size_t>(kNoteLastLine)) {
            split.hasMore = true;
            split.restOffset = pos;
            break;
        }
        size_t stop = pos;
        while (stop < end && bytes[stop] != '\r' && bytes[stop] != '\n') {
            ++stop;
        }
        split.lines.emplace_back(bytes, pos, stop - pos);
        pos = stop;
        if (pos < end && bytes[pos] == '\r') {
            ++pos;
            if (pos < end && bytes[pos] == '\n') {
                ++pos;
            }
        } else if (pos < end) {
            ++pos; // a lone LF
        }
    }
    return split;
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

// Reads the whole of a host file; false with errno's text when it cannot be read.
bool ReadHostFile(const std::string& path, std::string& bytes, std::string& reason) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = ErrorText(errno);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = ErrorText(errno);
            close(fd);
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return true;
}

bool WriteAll(int fd, const std::string& bytes, std::string& reason) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            reason = ErrorText(errno);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// The directory part of a host path ("." for a bare name) and its last component.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a fresh file beside `target`, named so that no note pattern (*.NOT) takes it.
int CreateFreshFile(const std::string& target, std::string& freshPath, std::string& reason) {
    const std::string stem = DirectoryOf(target) + "/." + LeafOf(target) + ".~save";
    for (int attempt = 0; attempt < 100; ++attempt) {
        freshPath = stem + std::to_string(getpid()) + "-" + std::to_string(attempt);
        const int fd = open(freshPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            return fd;
        }
        if (errno != EEXIST) {
            reason = ErrorText(errno);
            return -1;
        }
    }
    reason = ErrorText(EEXIST);
    return -1;
}

} // namespace

std::string NoteYearDigits(int16_t year) {
    if (year >= 10) {
        const std::string digits = std::to_string(year);
        return digits.substr(digits.size() - 2);
    }
    const int inCentury = ((year % 100) + 100) % 100;
    return {static_cast<char>('A' + inCentury / 10), static_cast<char>('0' + inCentury % 10)};
}

std::string NoteFileName(NoteKind kind, int16_t month, int16_t day, int16_t year,
                         const std::string& prefix) {
    std::string mon = MonthName(month).substr(0, 3);
    std::transform(mon.begin(), mon.end(), mon.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    const std::string dayText = std::to_string(day);
    switch (kind) {
    case NoteKind::Daily:
        return prefix + mon + dayText + NoteYearDigits(year) + ".NOT";
    case NoteKind::Monthly:
        return prefix + "MMM" + dayText + "YY.NOT";
    case NoteKind::Yearly:
        return prefix + mon + dayText + "YY.NOT";
    }
    return {};
}

void LoadNote(DosFiles& files, const std::string& name, NoteLines& lines) {
    lines.assign(kNoteListSize, std::string());
    const std::optional<std::string> path = files.Resolve(name);
    if (!path) {
        return;
    }
    std::string bytes;
    std::string reason;
    if (!ReadHostFile(*path, bytes, reason)) {
        throw FatalError("Cannot read " + name + ": " + reason);
    }
    SplitText split = SplitNoteText(bytes);
    for (size_t i = 0; i < split.lines.size(); ++i) {
        lines[i + 1] = std::move(split.lines[i]);
    }
}

NoteSaveResult WriteNoteFile(DosFiles& files, const std::string& name, const NoteLines& lines,
                             int16_t count) {
    NoteSaveResult result;
    std::string target = files.PathForWrite(name);
    if (target.empty()) {
        result.reason = ErrorText(ENOENT);
        return result;
    }
    // A link is followed, so that the file it names is replaced and the link stays.
    struct stat old {};
    bool oldExists = false;
    if (lstat(target.c_str(), &old) == 0) {
        if (S_ISLNK(old.st_mode)) {
            if (char* real = realpath(target.c_str(), nullptr)) {
                target = real;
                std::free(real);
            }
        }
        oldExists = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    }

    const int16_t listed =
        static_cast<int16_t>(std::min<size_t>(kNoteLastLine, lines.empty() ? 0 : lines.size() - 1));
    const int16_t last = std::clamp<int16_t>(count, 0, listed);
    std::string text;
    for (int16_t i = 1; i <= last; ++i) {
        text += lines[static_cast<size_t>(i)];
        text += "\r\n";
    }
    if (oldExists) {
        std::string oldBytes;
        if (!ReadHostFile(target, oldBytes, result.reason)) {
            return result;
        }
        const SplitText split = SplitNoteText(oldBytes);
        if (split.hasMore) {
            text.append(oldBytes, split.restOffset, std::string::npos);
        }
    }

    std::string freshPath;
    const int fd = CreateFreshFile(target, freshPath, result.reason);
    if (fd < 0) {
        return result;
    }
    bool ok = WriteAll(fd, text, result.reason);
    if (ok && oldExists) {
        if (fchmod(fd, old.st_mode & 07777) != 0) {
            result.reason = ErrorText(errno);
            ok = false;
        }
        // Keeping the owner takes a privileged user; for others the fresh file is already
        // theirs, so a refusal here changes nothing and is not a failure.
        if (ok && fchown(fd, old.st_uid, old.st_gid) != 0) {
            result.reason.clear();
        }
    }
    if (ok && fsync(fd) != 0) {
        result.reason = ErrorText(errno);
        ok = false;
    }
    if (close(fd) != 0 && ok) {
        result.reason = ErrorText(errno);
        ok = false;
    }
    if (ok && rename(freshPath.c_str(), target.c_str()) != 0) {
        result.reason = ErrorText(errno);
        ok = false;
    }
    if (!ok) {
        unlink(freshPath.c_str());
    }
    files.Invalidate();
    result.saved = ok;
    return result;
}

NoteSaveResult SaveNote(Toolkit& tk, const std::string& name, const NoteLines& lines,
                        int16_t count) {
    DrawWindow(tk, {100, 80, 540, 160}, looks::kRedMessage);
    DrawText(tk, "  Saving Note.      Please Wait !!", 141, 113, 2, colours::kBrightRed, 10, 0, 0);
    return WriteNoteFile(tk.pc.files(), name, lines, count);
}

void DeleteNote(DosFiles& files, const std::string& name) {
    if (!files.FileExists(name)) {
        return;
    }
    const int16_t error = files.Delete(name);
    if (error != kDosOk) {
        throw FatalError("Cannot delete " + name + " (DOS error " + std::to_string(error) + ")");
    }
}

} // namespace qb
