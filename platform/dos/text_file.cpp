// Sequential text files: a read buffer with look-ahead (a line end may be CR LF split over two
// reads, and an end-of-file mark counts only as the very last byte), and a write buffer handed
// to the host in large pieces; failures become FatalError.
#include "dos/text_file.h"

#include "host/host_file.h"
#include "host/host_io.h"
#include "host/program_end.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

constexpr size_t kReadChunkBytes = 64 * 1024;
constexpr size_t kWriteChunkBytes = 64 * 1024;

bool IsBlank(int c) {
    return c == ' ' || c == '\t';
}
bool IsLineEnd(int c) {
    return c == '\r' || c == '\n';
}

std::string Shown(const std::string& path) {
    return path.empty() ? "(no name)" : path;
}

} // namespace

TextFile::~TextFile() {
    if (fd_ >= 0) {
        WriteAll(fd_, pending_);
        close(fd_);
    }
}

TextFile::TextFile(TextFile&& other) noexcept {
    *this = std::move(other);
}

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            WriteAll(fd_, pending_);
            close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        mode_ = other.mode_;
        path_ = std::move(other.path_);
        buffer_ = std::move(other.buffer_);
        pending_ = std::move(other.pending_);
        other.pending_.clear();
        position_ = std::exchange(other.position_, 0);
        length_ = std::exchange(other.length_, 0);
        hostEnd_ = std::exchange(other.hostEnd_, false);
    }
    return *this;
}

void TextFile::Fail(const char* what, int error) const {
    Fail(what, HostStatus{error});
}

void TextFile::Fail(const char* what, const HostStatus& status) const {
    throw FatalError(std::string(what) + " " + Shown(path_) + ": " + status.Reason());
}

void TextFile::FailPastEnd() const {
    throw FatalError("Input past end of file " + Shown(path_));
}

void TextFile::RequireMode(bool reading) const {
    if (fd_ < 0) {
        throw FatalError("File not open: " + Shown(path_));
    }
    if (reading != (mode_ == Mode::Read)) {
        throw FatalError("Bad file mode for " + Shown(path_));
    }
}

void TextFile::Open(DosFiles& files, std::string_view name, Mode mode) {
    if (fd_ >= 0) {
        WriteAll(fd_, pending_);
        close(fd_);
        fd_ = -1;
    }
    mode_ = mode;
    position_ = 0;
    length_ = 0;
    hostEnd_ = false;
    buffer_.clear();
    pending_.clear();

    // The file of that name, else a folder, a pipe or a device of that name, which is refused
    // by name rather than passed by (read: taken for a missing file; written: a second file
    // beside it), else where a new file goes.
    path_ = files.HostPathOf(name);
    if (mode == Mode::Read) {
        if (path_.empty()) {
            Fail("Cannot open", ENOENT);
        }
        if (const HostStatus opened = OpenHostFile(path_, O_RDONLY, 0, fd_); !opened.ok()) {
            Fail("Cannot open", opened);
        }
        buffer_.resize(kReadChunkBytes);
        return;
    }

    if (path_.empty()) {
        Fail("Cannot create", ENOENT);
    }
    if (mode == Mode::Write) {
        if (const HostStatus opened = OpenHostFile(path_, O_WRONLY | O_CREAT | O_TRUNC, 0666, fd_);
            !opened.ok()) {
            Fail("Cannot create", opened);
        }
        files.Invalidate();
        return;
    }

    int fd = -1;
    if (const HostStatus opened = OpenHostFile(path_, O_RDWR | O_CREAT | O_APPEND, 0666, fd);
        !opened.ok()) {
        Fail("Cannot open", opened);
    }
    files.Invalidate();
    // New text goes in front of a final end-of-file mark, or readers would stop before it.
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        unsigned char last = 0;
        if (pread(fd, &last, 1, st.st_size - 1) == 1 && last == kDosEndOfFile &&
            ftruncate(fd, st.st_size - 1) != 0) {
            const int error = errno;
            close(fd);
            Fail("Cannot write", error);
        }
    }
    fd_ = fd;
}

bool TextFile::Fill(size_t wanted) {
    if (length_ - position_ >= wanted) {
        return true;
    }
    if (hostEnd_) {
        return false;
    }
    std::memmove(buffer_.data(), buffer_.data() + position_, length_ - position_);
    length_ -= position_;
    position_ = 0;
    if (buffer_.size() < wanted) {
        // A line longer than the buffer: it grows to hold the line whole.
        buffer_.resize(std::max(wanted, 2 * buffer_.size()));
    }
    while (length_ < wanted && !hostEnd_) {
        size_t got = 0;
        const HostStatus status =
            ReadSome(fd_, buffer_.data() + length_, buffer_.size() - length_, got);
        if (!status.ok()) {
            Fail("Cannot read", status.error);
        }
        length_ += got;
        hostEnd_ = got == 0;
    }
    return length_ - position_ >= wanted;
}

int TextFile::Peek(size_t ahead) {
    if (position_ + ahead >= length_ && !Fill(ahead + 1)) {
        return -1;
    }
    return static_cast<unsigned char>(buffer_[position_ + ahead]);
}

bool TextFile::AtEnd() {
    RequireMode(true);
    const int c = Peek();
    return c < 0 || (c == kDosEndOfFile && Peek(1) < 0);
}

void TextFile::SkipLineEnd() {
    if (Peek() == '\r') {
        Skip();
        if (Peek() == '\n') {
            Skip();
        }
    } else if (Peek() == '\n') {
        Skip();
    }
}

std::string TextFile::ReadLine() {
    if (AtEnd()) {
        FailPastEnd();
    }
    // Reads on until the split can take the line whole: its line end (with the byte after a
    // CR, which may be its LF) is in the buffer, or the file has ended.
    for (;;) {
        const std::string_view held(buffer_.data() + position_, length_ - position_);
        DosLines split = SplitDosLines(held, 1, hostEnd_);
        if (!split.lines.empty()) {
            Skip(split.rest);
            return std::move(split.lines.front());
        }
        Fill(held.size() + 1);
    }
}

std::optional<std::string> TextFile::ReadLineOfAtMost(size_t maxBytes) {
    if (AtEnd()) {
        FailPastEnd();
    }
    // A line of maxBytes is certain once its line end and the byte after a CR are held: the
    // split looks no further than that, and a longer line shows as no line in that much.
    const size_t certain = maxBytes > SIZE_MAX - 2 ? SIZE_MAX : maxBytes + 2;
    for (;;) {
        const std::string_view held(buffer_.data() + position_, length_ - position_);
        const std::string_view looked = held.substr(0, certain);
        DosLines split = SplitDosLines(looked, 1, hostEnd_ && looked.size() == held.size());
        if (!split.lines.empty()) {
            if (split.lines.front().size() > maxBytes) {
                return std::nullopt;
            }
            Skip(split.rest);
            return std::move(split.lines.front());
        }
        if (looked.size() == certain || hostEnd_) {
            return std::nullopt;
        }
        Fill(held.size() + 1);
    }
}

std::string TextFile::ReadField() {
    RequireMode(true);
    while (IsBlank(Peek()) || IsLineEnd(Peek())) {
        Skip();
    }
    if (AtEnd()) {
        FailPastEnd();
    }
    std::string item;
    if (Peek() == '"') {
        Skip();
        while (!AtEnd() && Peek() != '"' && item.size() < kMaxItemBytes) {
            item += static_cast<char>(Peek());
            Skip();
        }
        if (item.size() == kMaxItemBytes && !AtEnd() && Peek() != '"') {
            return item;
        }
        if (Peek() == '"') {
            Skip();
        }
        // Whatever stands between the closing quote and the separator is not part of it.
        for (size_t skipped = 0; !AtEnd() && Peek() != ',' && !IsLineEnd(Peek()); ++skipped) {
            if (skipped == kMaxItemBytes) {
                return item;
            }
            Skip();
        }
    } else {
        while (!AtEnd() && Peek() != ',' && !IsLineEnd(Peek()) && item.size() < kMaxItemBytes) {
            item += static_cast<char>(Peek());
            Skip();
        }
        const bool cut =
            item.size() == kMaxItemBytes && !AtEnd() && Peek() != ',' && !IsLineEnd(Peek());
        while (!item.empty() && IsBlank(static_cast<unsigned char>(item.back()))) {
            item.pop_back();
        }
        if (cut) {
            return item;
        }
    }
    if (Peek() == ',') {
        Skip();
    } else {
        SkipLineEnd();
    }
    return item;
}

bool TextFile::NoItemLeft() {
    RequireMode(true);
    while (IsBlank(Peek()) || IsLineEnd(Peek())) {
        Skip();
    }
    return AtEnd();
}

int16_t TextFile::ReadNumber() {
    RequireMode(true);
    while (IsBlank(Peek()) || IsLineEnd(Peek())) {
        Skip();
    }
    if (AtEnd()) {
        FailPastEnd();
    }
    std::string item;
    if (Peek() == '"') {
        item = ReadField();
    } else {
        // A number also ends at a blank, so that "12 34" holds two numbers.
        while (!AtEnd() && Peek() != ',' && !IsLineEnd(Peek()) && !IsBlank(Peek()) &&
               item.size() < kMaxItemBytes) {
            item += static_cast<char>(Peek());
            Skip();
        }
        if (item.size() == kMaxItemBytes && !AtEnd() && Peek() != ',' && !IsLineEnd(Peek()) &&
            !IsBlank(Peek())) {
            // So long an item holds no number of 16 bits, whatever follows.
            throw FatalError("Overflow reading a number from " + Shown(path_));
        }
        while (IsBlank(Peek())) {
            Skip();
        }
        if (Peek() == ',') {
            Skip();
        } else {
            SkipLineEnd();
        }
    }
    size_t i = 0;
    bool negative = false;
    if (i < item.size() && (item[i] == '+' || item[i] == '-')) {
        negative = item[i] == '-';
        ++i;
    }
    int32_t value = 0;
    for (; i < item.size() && item[i] >= '0' && item[i] <= '9'; ++i) {
        value = value * 10 + (item[i] - '0');
        if (value > 32768) {
            throw FatalError("Overflow reading a number from " + Shown(path_));
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > 32767) {
        throw FatalError("Overflow reading a number from " + Shown(path_));
    }
    return static_cast<int16_t>(value);
}

void TextFile::Write(std::string_view bytes) {
    RequireMode(false);
    pending_ += bytes;
    if (pending_.size() >= kWriteChunkBytes) {
        Flush();
    }
}

void TextFile::Flush() {
    const HostStatus status = WriteAll(fd_, pending_);
    pending_.clear();
    if (!status.ok()) {
        Fail("Cannot write", status.error);
    }
}

void TextFile::WriteLine(std::string_view text) {
    Write(text);
    Write("\r\n");
}

void TextFile::Close() {
    if (fd_ < 0) {
        return;
    }
    const int fd = std::exchange(fd_, -1);
    buffer_.clear();
    const std::string pending = std::exchange(pending_, std::string());
    if (mode_ == Mode::Read) {
        close(fd);
        return;
    }
    const HostStatus written = WriteAll(fd, pending);
    const bool closed = close(fd) == 0;
    const int closeError = errno;
    if (!written.ok()) {
        Fail("Cannot write", written.error);
    }
    if (!closed) {
        Fail("Cannot write", closeError);
    }
}

std::vector<std::string> ReadWholeFileLines(DosFiles& files, std::string_view name) {
    TextFile file;
    file.Open(files, name, TextFile::Mode::Read);
    std::vector<std::string> lines;
    while (!file.AtEnd()) {
        lines.push_back(file.ReadLine());
    }
    file.Close();
    return lines;
}

} // namespace qb
