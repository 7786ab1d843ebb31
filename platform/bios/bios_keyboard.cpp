// The BIOS keyboard buffer: a 16-slot ring in which one slot always stays free, so a full ring
// (15 keys) and an empty one (head == tail) can be told apart without a count.
#include "bios/bios_keyboard.h"

#include "bios/bios_keys.h"

namespace qb {

namespace {

int NextSlot(int slot) {
    return (slot + 1) % BiosKeyboard::kSlots;
}

} // namespace

bool BiosKeyboard::Push(BiosKey key) {
    const int next = NextSlot(tail_);
    if (next == head_) {
        return false;
    }
    ring_[tail_] = key;
    tail_ = next;
    return true;
}

std::optional<BiosKey> BiosKeyboard::Pop() {
    if (head_ == tail_) {
        return std::nullopt;
    }
    const BiosKey key = ring_[head_];
    head_ = NextSlot(head_);
    return key;
}

std::optional<BiosKey> BiosKeyboard::Peek() const {
    if (head_ == tail_) {
        return std::nullopt;
    }
    return ring_[head_];
}

void BiosKeyboard::Flush() {
    head_ = 0;
    tail_ = 0;
}

void BiosKeyboard::Stuff(const std::string& keys) {
    if (keys.empty()) {
        return;
    }
    Flush();
    for (size_t i = 0; i < keys.size(); ++i) {
        BiosKey key;
        key.character = static_cast<uint8_t>(keys[i]);
        if (key.character == 0) {
            // A zero byte announces an extended key; one left dangling at the end of the text
            // has no scan code to go with it and is dropped.
            if (i + 1 >= keys.size()) {
                break;
            }
            key.scan = static_cast<uint8_t>(keys[++i]);
        }
        if (!Push(key)) {
            break; // the ring is full: the first 15 keys stay
        }
    }
}

int BiosKeyboard::Count() const {
    return (tail_ - head_ + kSlots) % kSlots;
}

std::string KeyText(BiosKey key) {
    if (key.character != 0) {
        return CharacterKey(key.character);
    }
    return ExtendedKey(key.scan);
}

} // namespace qb
