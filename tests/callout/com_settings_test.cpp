// Tests of the serial settings text: fields, port digit, speed numbers (decimal, hexadecimal,
// negative), RB buffer sizes and handshake words, what is refused, and the divisor and line
// control that the UART gets, written out as the hardware wants them.
#include "com_settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qb {
namespace {

// Parsing takes a text apart without judging it: parity M and the speed abc, read as 0, come
// through here, and the last test shows ValidLine refusing both. What the parser refuses is a
// missing or empty field, a missing port or colon, or RB without a number.
TEST(ComSettings, TextsTakenApart) {
    struct Case {
        const char* text;
        bool parsed;
        int port = 0;
        int32_t speed = 0;
        char parity = 0;
        int dataBits = 0;
        int stopBits = 0;
        // Stays empty unless a field starts with RB: the 128 in the first row is passed over,
        // while RB-5 yields -5, so a user of this value must expect negatives.
        std::optional<int32_t> bufferSize = std::nullopt;
        // Of two handshake words the later one is kept, so XON,CTS expects CTS. A row that leaves
        // this out expects no word, which is not the same as an empty one.
        std::optional<std::string> handshakeWord = std::nullopt;
    };
    static const Case kCases[] = {
        {.text = "COM1:2400,N,8,1,128,NON",
         .parsed = true,
         .port = 1,
         .speed = 2400,
         .parity = 'N',
         .dataBits = 8,
         .stopBits = 1,
         .handshakeWord = "NON"},
        {.text = "COM2:9600,E,7,1,RB1024,XON",
         .parsed = true,
         .port = 2,
         .speed = 9600,
         .parity = 'E',
         .dataBits = 7,
         .stopBits = 1,
         .bufferSize = 1024,
         .handshakeWord = "XON"},
        {.text = "COM3:  &H2580,o,8,2",
         .parsed = true,
         .port = 3,
         .speed = 9600,
         .parity = 'O',
         .dataBits = 8,
         .stopBits = 2},
        {.text = "COM4:19200,n,5,1,rb512,RTS",
         .parsed = true,
         .port = 4,
         .speed = 19200,
         .parity = 'N',
         .dataBits = 5,
         .stopBits = 1,
         .bufferSize = 512,
         .handshakeWord = "RTS"},
        {.text = "COM1:300,E,7,2,XON,CTS",
         .parsed = true,
         .port = 1,
         .speed = 300,
         .parity = 'E',
         .dataBits = 7,
         .stopBits = 2,
         .handshakeWord = "CTS"},
        {.text = "COM5:2400,N,8,1",
         .parsed = true,
         .port = 5,
         .speed = 2400,
         .parity = 'N',
         .dataBits = 8,
         .stopBits = 1},
        {.text = "COM1:2400,M,8,1",
         .parsed = true,
         .port = 1,
         .speed = 2400,
         .parity = 'M',
         .dataBits = 8,
         .stopBits = 1},
        {.text = "COM1:abc,N,8,1",
         .parsed = true,
         .port = 1,
         .speed = 0,
         .parity = 'N',
         .dataBits = 8,
         .stopBits = 1},
        {.text = "\tCOM2: 1200 ,Even,8bit,1stop",
         .parsed = true,
         .port = 2,
         .speed = 1200,
         .parity = 'E',
         .dataBits = 8,
         .stopBits = 1},
        {.text = "COM1:2400,N,8,1,RB-5",
         .parsed = true,
         .port = 1,
         .speed = 2400,
         .parity = 'N',
         .dataBits = 8,
         .stopBits = 1,
         .bufferSize = -5},
        {.text = "COM1:2400,N,8", .parsed = false},
        {.text = "COM1:2400,,8,1", .parsed = false},
        {.text = "COM1:,N,8,1", .parsed = false},
        {.text = ":2400,N,8,1", .parsed = false},
        {.text = "COM1:2400,N,8,1,RB", .parsed = false},
        {.text = "COM1,2400,N,8,1", .parsed = false},
        {.text = "", .parsed = false},
    };
    for (const Case& c : kCases) {
        const std::optional<ComSettings> s = ParseComSettings(c.text);
        // A mismatch ends the test here, so a text refused by mistake is not dereferenced below.
        // The skip that follows then concerns just the rows meant to be refused.
        ASSERT_EQ(s.has_value(), c.parsed) << c.text;
        if (!s) {
            continue;
        }
        EXPECT_EQ(s->port, c.port) << c.text;
        EXPECT_EQ(s->speed, c.speed) << c.text;
        EXPECT_EQ(s->parity, c.parity) << c.text;
        EXPECT_EQ(s->dataBits, c.dataBits) << c.text;
        EXPECT_EQ(s->stopBits, c.stopBits) << c.text;
        EXPECT_EQ(s->bufferSize, c.bufferSize) << c.text;
        EXPECT_EQ(s->handshakeWord, c.handshakeWord) << c.text;
    }
}

// Reading stops at the first character that does not fit, so &H1G2 is 1, and +5 is 0 because a
// plus sign is not accepted. Values wrap to 32 signed bits: 4294967295 becomes -1, like
// &HFFFFFFFF.
TEST(ComSettings, Numbers) {
    struct Case {
        const char* text;
        int32_t value;
    };
    static const Case kCases[] = {
        {"2400", 2400},     {"  42x", 42}, {"&H1F", 31}, {"&hff", 255},
        {"&H2580", 9600},   {"-12", -12},  {"x", 0},     {"", 0},
        {"&H", 0},          {"&X10", 16},  {"+5", 0},    {"4294967295", -1},
        {"&HFFFFFFFF", -1}, {"&H1G2", 1},  {"0012", 12},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ComNumber(c.text), c.value) << "\"" << c.text << "\"";
    }
}

// Case is ignored. X selects software and C or R hardware; the other words tried, a stray number
// and the empty word among them, mean no handshake.
TEST(ComSettings, HandshakeByTheWordsFirstLetter) {
    struct Case {
        const char* word;
        Handshake handshake;
    };
    static const Case kCases[] = {
        {"XON", Handshake::Software}, {"xoff", Handshake::Software}, {"CTS", Handshake::Hardware},
        {"rts", Handshake::Hardware}, {"NON", Handshake::None},      {"", Handshake::None},
        {"128", Handshake::None},     {"DTR", Handshake::None},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(HandshakeOf(c.word), c.handshake) << "\"" << c.word << "\"";
    }
}

// The divisor is 115200 over the speed with the fraction dropped: 110 gives 1047. It must be at
// least 1 and fit 16 bits, so speed 2 passes with 57600 while speeds 1 (115200) and 115201 (0) are
// refused.
TEST(ComSettings, DivisorsLineControlAndWhatTheLineTakes) {
    struct Case {
        const char* text;
        bool valid;
        uint16_t divisor = 0;
        // Bits 0-1 hold the data bits less 5, bit 2 a second stop bit, bit 3 parity on and bit 4
        // even parity. E,7,1 is 02h + 08h + 10h = 1Ah.
        uint8_t lineControl = 0;
    };
    static const Case kCases[] = {
        {"COM1:2400,N,8,1", true, 48, 0x03},
        {"COM2:9600,E,7,1", true, 12, 0x1A},
        {"COM1:115200,N,8,1", true, 1, 0x03},
        {"COM1:300,O,8,2", true, 384, 0x0F},
        {"COM1:110,E,5,2", true, 1047, 0x1C},
        {"COM1:19200,N,6,1", true, 6, 0x01},
        {"COM1:50,O,7,1", true, 2304, 0x0A},
        {"COM1:2,N,8,1", true, 57600, 0x03},
        {"COM1:2400,M,8,1", false},
        {"COM1:2400,N,4,1", false},
        {"COM1:2400,N,9,1", false},
        {"COM1:2400,N,8,0", false},
        {"COM1:2400,N,8,3", false},
        {"COM1:0,N,8,1", false},
        {"COM1:abc,N,8,1", false},
        {"COM1:-300,N,8,1", false},
        {"COM1:115201,N,8,1", false},
        {"COM1:1,N,8,1", false},
    };
    for (const Case& c : kCases) {
        const std::optional<ComSettings> s = ParseComSettings(c.text);
        // The invalid rows must parse too, so that a false below comes from ValidLine and not from
        // the parser.
        ASSERT_TRUE(s.has_value()) << c.text;
        EXPECT_EQ(ValidLine(*s), c.valid) << c.text;
        if (!c.valid) {
            continue;
        }
        EXPECT_EQ(DivisorFor(s->speed), c.divisor) << c.text;
        EXPECT_EQ(LineControlFor(s->parity, s->dataBits, s->stopBits), c.lineControl) << c.text;
    }
}

} // namespace
} // namespace qb
