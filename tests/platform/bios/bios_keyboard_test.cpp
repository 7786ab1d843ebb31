// Tests of the BIOS keyboard buffer: the 15-key ring (full ring, wrap-around, order), flush,
// peek, stuffing a key text, and the key text of a key.
#include "bios/bios_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

std::string Describe(const std::vector<BiosKey>& keys) {
    std::string text;
    for (const BiosKey& key : keys) {
        text += "(" + std::to_string(key.character) + "," + std::to_string(key.scan) + ")";
    }
    return text.empty() ? "empty" : text;
}

std::string Printable(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        text +=
            (c >= 32 && c < 127) ? std::string(1, static_cast<char>(c)) : "\\" + std::to_string(c);
    }
    return text;
}

std::vector<BiosKey> Drain(BiosKeyboard& keyboard) {
    std::vector<BiosKey> keys;
    while (auto key = keyboard.Pop()) {
        keys.push_back(*key);
    }
    return keys;
}

BiosKey Char(char c) {
    return {static_cast<uint8_t>(c), 0};
}

TEST(BiosKeyboardTest, RingHoldsFifteenKeysAndRefusesTheSixteenth) {
    BiosKeyboard keyboard;
    for (int i = 0; i < BiosKeyboard::kCapacity; ++i) {
        EXPECT_TRUE(keyboard.Push({static_cast<uint8_t>('a' + i), 0})) << "key " << i;
    }
    EXPECT_EQ(keyboard.Count(), 15);
    EXPECT_FALSE(keyboard.Push(Char('z'))) << "16th key must be lost";
    EXPECT_EQ(keyboard.Count(), 15);
    // The refused key did not overwrite anything: the keys come out in order, a..o.
    std::vector<BiosKey> expected;
    for (int i = 0; i < 15; ++i) {
        expected.push_back({static_cast<uint8_t>('a' + i), 0});
    }
    EXPECT_EQ(Describe(Drain(keyboard)), Describe(expected));
    EXPECT_EQ(keyboard.Count(), 0);
}

TEST(BiosKeyboardTest, KeepsOrderAcrossTheEndOfTheRing) {
    BiosKeyboard keyboard;
    // Walk head and tail round the ring several times with a varying fill.
    int next = 0;
    int expectedNext = 0;
    for (int round = 0; round < 40; ++round) {
        const int pushes = round % 7 + 1;
        for (int i = 0; i < pushes; ++i) {
            ASSERT_TRUE(keyboard.Push({static_cast<uint8_t>(next), 1})) << "round " << round;
            ++next;
        }
        while (keyboard.Count() > 3) {
            auto key = keyboard.Pop();
            ASSERT_TRUE(key.has_value());
            EXPECT_EQ(key->character, static_cast<uint8_t>(expectedNext)) << "round " << round;
            ++expectedNext;
        }
    }
    EXPECT_EQ(keyboard.Count(), next - expectedNext);
}

TEST(BiosKeyboardTest, PeekLeavesTheKeyAndFlushEmpties) {
    BiosKeyboard keyboard;
    EXPECT_FALSE(keyboard.Peek().has_value());
    EXPECT_FALSE(keyboard.Pop().has_value());

    keyboard.Push({0, 59});
    keyboard.Push(Char('x'));
    ASSERT_TRUE(keyboard.Peek().has_value());
    EXPECT_EQ(*keyboard.Peek(), (BiosKey{0, 59}));
    EXPECT_EQ(*keyboard.Peek(), (BiosKey{0, 59})) << "a peek must not remove the key";
    EXPECT_EQ(keyboard.Count(), 2);

    keyboard.Flush();
    EXPECT_EQ(keyboard.Count(), 0);
    EXPECT_FALSE(keyboard.Peek().has_value());
    // After a flush the whole capacity is free again.
    for (int i = 0; i < 15; ++i) {
        EXPECT_TRUE(keyboard.Push(Char('k'))) << "key " << i;
    }
    EXPECT_FALSE(keyboard.Push(Char('k')));
}

struct StuffCase {
    const char* name;
    std::string typedBefore; // plain keys in the buffer before the stuffing
    int popsBefore;          // keys read before, so the ring's head is not at its start
    std::string text;
    std::vector<BiosKey> expected;
};

std::vector<BiosKey> Repeat(BiosKey key, int n) {
    return std::vector<BiosKey>(n, key);
}

TEST(BiosKeyboardTest, StuffReplacesTheContents) {
    using namespace std::string_literals;
    const std::vector<StuffCase> cases = {
        {"zero byte and 67 is F9, typed keys gone", "abc", 0, "\0\x43"s, {{0, 67}}},
        {"plain bytes have scan code 0", "", 0, "Ab\r"s, {Char('A'), Char('b'), {13, 0}}},
        {"mixed plain and extended", "q", 0, "x\0\x48y"s, {Char('x'), {0, 72}, Char('y')}},
        {"empty text changes nothing", "ab", 0, ""s, {Char('a'), Char('b')}},
        {"zero byte then zero byte is one key 0/0", "", 0, "\0\0"s, {{0, 0}}},
        {"dangling zero byte at the end is dropped", "", 0, "a\0"s, {Char('a')}},
        {"more than 15 keys keep the first 15", "", 0, std::string(20, 'w'), Repeat(Char('w'), 15)},
        {"exactly 15 keys all fit", "", 0, std::string(15, 'v'), Repeat(Char('v'), 15)},
        {"16 extended keys keep 15", "", 0,
         [] {
             std::string s;
             for (int i = 0; i < 16; ++i) {
                 s += "\0\x3b"s;
             }
             return s;
         }(),
         Repeat({0, 59}, 15)},
        {"stuffing after the head moved on", "abcdefghij", 7, "\0\x43"s, {{0, 67}}},
        {"stuffing 15 after the head moved on", "abcdefghijklm", 12, std::string(18, 'u'),
         Repeat(Char('u'), 15)},
    };
    for (const StuffCase& c : cases) {
        BiosKeyboard keyboard;
        for (char typed : c.typedBefore) {
            keyboard.Push(Char(typed));
        }
        for (int i = 0; i < c.popsBefore; ++i) {
            keyboard.Pop();
        }
        keyboard.Stuff(c.text);
        EXPECT_EQ(keyboard.Count(), static_cast<int>(c.expected.size())) << c.name;
        EXPECT_EQ(Describe(Drain(keyboard)), Describe(c.expected))
            << c.name << ", text \"" << Printable(c.text) << "\"";
    }
}

TEST(BiosKeyboardTest, KeyTextOfAKey) {
    using namespace std::string_literals;
    struct Case {
        BiosKey key;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{'A', 30}, "A"s},    {{13, 28}, "\r"s},     {{'a', 0}, "a"s},
        {{0, 67}, "\0\x43"s}, {{0, 115}, "\0\x73"s}, {{130, 0}, "\x82"s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Printable(KeyText(c.key)), Printable(c.text))
            << "key (" << int{c.key.character} << "," << int{c.key.scan} << ")";
    }
}

TEST(BiosKeyboardTest, StuffedKeysReadBackAsTheirKeyText) {
    using namespace std::string_literals;
    const std::string text = "\0\x3b"
                             "ab\0\x4d"s;
    BiosKeyboard keyboard;
    keyboard.Stuff(text);
    std::string readBack;
    for (const BiosKey& key : Drain(keyboard)) {
        readBack += KeyText(key);
    }
    EXPECT_EQ(Printable(readBack), Printable(text));
}

} // namespace
} // namespace qb
