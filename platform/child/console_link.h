// What a program hands the child program it runs on its own console: the display memory,
// shared between the two, and a link for input one way and pictures the other. The parent
// forwards every key, the shift state and the mouse to the child and shows the child's
// pictures; the child draws over the display memory exactly as the parent left it, and what it
// leaves stays with the parent when it ends.
//
// The link is a SOCK_SEQPACKET socket pair, one message per packet. The child finds its end and
// the shared display as inherited descriptors named by the environment variable
// QUILLBOOK_CONSOLE ("socket,display,mouse"), which it removes so that its own children do not
// take it.
#pragma once

#include "video/vga.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qb {

inline constexpr const char* kConsoleVariable = "QUILLBOOK_CONSOLE";
// Where the child finds its ends.
inline constexpr int kConsoleSocketFd = 3;
inline constexpr int kConsoleDisplayFd = 4;

struct ConsoleMessage {
    enum class Kind : uint8_t {
        Key = 1,   // parent to child: character, scan
        Shift = 2, // parent to child: the shift-state byte
        Mouse = 3, // parent to child: x, y, buttons
        Frame = 4, // child to parent: the shared display holds a new picture; pointer shown?
        Bell = 5,  // child to parent
    };
    Kind kind = Kind::Key;
    uint8_t character = 0;
    uint8_t scan = 0;
    uint8_t shift = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint16_t buttons = 0;
    bool pointerShown = false;
    bool operator==(const ConsoleMessage&) const = default;
};

// One end of the link; owns its descriptor.
class ConsoleLink {
public:
    explicit ConsoleLink(int fd) : fd_(fd) {}
    ~ConsoleLink();
    ConsoleLink(const ConsoleLink&) = delete;
    ConsoleLink& operator=(const ConsoleLink&) = delete;

    // False when the other end is gone.
    bool Send(const ConsoleMessage& message);
    // The next message, without waiting; nullopt when none is there (closed() tells whether
    // none will ever come).
    std::optional<ConsoleMessage> Receive();
    // Waits up to timeoutMs for a message (or the other end going away).
    void Wait(int timeoutMs);
    bool closed() const { return closed_; }
    int fd() const { return fd_; }

private:
    int fd_;
    bool closed_ = false;
};

// The four planes of display memory in memory both programs map.
class SharedDisplay {
public:
    static constexpr size_t kBytes = 4 * static_cast<size_t>(Vga::kPlaneBytes);

    // A new shared display; nullopt, with the reason, when the host has none to give.
    static std::optional<SharedDisplay> Create(std::string& reason);
    // The display an inherited descriptor holds; takes the descriptor.
    static std::optional<SharedDisplay> Attach(int fd, std::string& reason);

    SharedDisplay(SharedDisplay&& other) noexcept;
    SharedDisplay& operator=(SharedDisplay&& other) = delete;
    SharedDisplay(const SharedDisplay&) = delete;
    ~SharedDisplay();

    void Store(const Vga& vga);
    void LoadInto(Vga& vga) const;
    int fd() const { return fd_; }

private:
    SharedDisplay(int fd, uint8_t* data) : fd_(fd), data_(data) {}
    int fd_;
    uint8_t* data_;
};

// The parent's console as the environment names it.
struct ParentConsole {
    int socketFd = kConsoleSocketFd;
    int displayFd = kConsoleDisplayFd;
    bool mouse = true;
};

// Reads (and removes) QUILLBOOK_CONSOLE; nullopt for a program not started on a parent's console.
std::optional<ParentConsole> TakeParentConsole();

// The variable's value for a child: the descriptors it inherits and whether there is a mouse.
std::string ConsoleVariableValue(bool mouse);

} // namespace qb
