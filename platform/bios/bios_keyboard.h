// The BIOS keyboard buffer and shift-state byte. The buffer is the PC's 16-slot ring (head and
// tail word pointers), which holds at most 15 keys: one slot always stays empty so that a full
// ring can be told from an empty one. A key is a (character, scan code) pair.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qb {

struct BiosKey {
    uint8_t character = 0;
    uint8_t scan = 0;
    bool operator==(const BiosKey&) const = default;
};

// Bits of the shift-state byte at 0040:0017.
namespace shift {
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10;
constexpr uint8_t kNumLock = 0x20;
constexpr uint8_t kCapsLock = 0x40;
constexpr uint8_t kInsert = 0x80;
} // namespace shift

class BiosKeyboard {
public:
    static constexpr int kSlots = 16;
    static constexpr int kCapacity = kSlots - 1;

    // Adds a key at the tail as the keyboard interrupt does; false (key lost) when full.
    bool Push(BiosKey key);
    // INT 16h function 0 without the wait: the key at the head, removed.
    std::optional<BiosKey> Pop();
    // INT 16h function 1: the key at the head, left in the buffer.
    std::optional<BiosKey> Peek() const;
    // Head and tail back to the start: the buffer is empty.
    void Flush();
    // Replaces the contents by the keys of a key text: each byte a key with scan code 0, except
    // that a zero byte and the byte after it make one extended key. Keeps the first 15 keys.
    // An empty text changes nothing.
    void Stuff(const std::string& keys);
    int Count() const;

    uint8_t shiftState = 0;

private:
    std::array<BiosKey, kSlots> ring_{};
    int head_ = 0;
    int tail_ = 0;
};

// The key text of a BIOS key as the key read reports it: "" never, one byte for a character,
// or a zero byte and the scan code when the character is 0.
std::string KeyText(BiosKey key);

} // namespace qb
