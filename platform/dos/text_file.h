// Sequential text files as the programs use them: open to read, write or append, read a line
// or a comma-separated item, write lines ending CR LF, test for the end, close. Bytes are code
// page 437 and pass unchanged. A failure that the programs do not expect (a missing file
// opened for reading, a read or write error, a full disk) throws FatalError naming the file.
#pragma once

#include "dos/dos_files.h"
#include "dos/dos_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

// The longest item ReadField and ReadNumber take.
inline constexpr size_t kMaxItemBytes = 4096;

class TextFile {
public:
    enum class Mode { Read, Write, Append };

    TextFile() = default;
    // Closes quietly; call Close to learn about a failure of the last writes.
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    TextFile(TextFile&& other) noexcept;
    TextFile& operator=(TextFile&& other) noexcept;

    // Read finds the file without regard to case and throws when there is none. Write and
    // Append use the existing file of that name, else create one spelled as given; Write
    // empties it. Append writes after the data, in front of a final end-of-file mark. A
    // folder, pipe or device of that name is not opened, and never waited for: every mode
    // throws, naming it and saying that it is not a regular file.
    void Open(DosFiles& files, std::string_view name, Mode mode);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // True when nothing is left to read but a final end-of-file mark.
    bool AtEnd();

    // One line without its line end, split as SplitDosLines splits: CR LF, a lone LF or a
    // lone CR. Throws at the end.
    std::string ReadLine();
    // The same line when it holds at most `maxBytes` bytes; nullopt for a longer one, which is
    // not read further (the next read starts inside it). The look-ahead grows no further than
    // `maxBytes` and a line end (a read chunk at least), so a line of gigabytes costs a read of
    // its start, never the line in memory. Throws at the end.
    std::optional<std::string> ReadLineOfAtMost(size_t maxBytes);

    // One comma-separated item: blanks and line ends before it are skipped; an item ends at a
    // comma or at the end of its line, and its trailing blanks are dropped; an item that
    // starts with a double quote runs to the closing quote, which is not part of it. Throws
    // when no item is left. An item ends after kMaxItemBytes in any case, and the read stops
    // there: a huge file is read only as far as its items need, never whole into memory.
    std::string ReadField();
    // True when no item is left: nothing but blanks and line ends before the end.
    bool NoItemLeft();
    // One item read as a decimal integer: an optional sign and digits; what follows them, or
    // an item without digits, counts as nothing (0). Throws when no item is left, or when the
    // value does not fit 16 bits.
    int16_t ReadNumber();

    // The text followed by CR LF.
    void WriteLine(std::string_view text);
    // The bytes as they are.
    void Write(std::string_view bytes);

    // Flushes and closes; throws when the data could not be written.
    void Close();

private:
    // The byte `ahead` places on, or -1 past the end.
    int Peek(size_t ahead = 0);
    void Skip(size_t count = 1) { position_ += count; }
    bool Fill(size_t wanted);
    void SkipLineEnd();
    // Hands the bytes that Write collected to the host; throws when they cannot be written.
    void Flush();
    [[noreturn]] void Fail(const char* what, int error) const;
    [[noreturn]] void Fail(const char* what, const HostStatus& status) const;
    [[noreturn]] void FailPastEnd() const;
    void RequireMode(bool reading) const;

    int fd_ = -1;
    Mode mode_ = Mode::Read;
    std::string path_;
    std::vector<char> buffer_; // read ahead from the file
    std::string pending_;      // written, not yet handed to the host
    size_t position_ = 0;
    size_t length_ = 0;
    bool hostEnd_ = false;
};

// Every line of a file, read as ReadLine does; throws as Open does.
std::vector<std::string> ReadWholeFileLines(DosFiles& files, std::string_view name);

} // namespace qb
