// Tests of the simulated Hayes modem: echo as a modem gives it, results for AT commands and
// for ones it does not know, echo, verbal and quiet settings, dialling with and without ";"
// and its timing, a dial stopped by a character, hang-up by ATH and by DTR, and replies held
// while RTS is off.
#include "com/sim_modem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qb {
namespace {

std::string Printable(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        if (c == '\r') {
            out += "<CR>";
        } else if (c == '\n') {
            out += "<LF>";
        } else if (static_cast<unsigned char>(c) < 32) {
            out += "<" + std::to_string(static_cast<int>(c)) + ">";
        } else {
            out += c;
        }
    }
    return out;
}

struct Modem {
    Modem() { modem.SetModemControl(true, true); }
    void Type(const std::string& text) {
        for (const char c : text) {
            modem.Send(static_cast<uint8_t>(c));
        }
    }
    std::string At(int64_t micros) {
        modem.Service(micros);
        std::string got;
        while (const auto byte = modem.Receive()) {
            got.push_back(static_cast<char>(*byte));
        }
        return got;
    }
    SimModem modem;
};

TEST(SimModem, CommandLinesAndTheirAnswers) {
    struct Case {
        const char* what;
        std::vector<std::string> lines; // typed one after another
        std::string output;             // everything the modem says
    };
    const Case kCases[] = {
        {"hang-up", {"ATH\r"}, "ATH\r\r\nOK\r\n"},
        {"bare AT", {"AT\r"}, "AT\r\r\nOK\r\n"},
        {"lower case", {"ath\r"}, "ath\r\r\nOK\r\n"},
        {"several commands",
         {"ATZ E1 V1 X4 &F M1 L2 S0=0\r"},
         "ATZ E1 V1 X4 &F M1 L2 S0=0\r\r\nOK\r\n"},
        {"unknown command", {"ATJ\r"}, "ATJ\r\r\nERROR\r\n"},
        {"& without a letter", {"AT&\r"}, "AT&\r\r\nERROR\r\n"},
        {"not a command: echoed, no answer", {"hello\r"}, "hello\r"},
        {"noise before AT", {"xxATH\r"}, "xxATH\r\r\nOK\r\n"},
        {"echo off", {"ATE0\r", "ATH\r"}, "ATE0\r\r\nOK\r\n\r\nOK\r\n"},
        {"numeric results", {"ATV0\r", "ATJ\r"}, "ATV0\r0\rATJ\r4\r"},
        {"quiet", {"ATQ1\r", "ATH\r"}, "ATQ1\rATH\r"},
        {"backspace edits the line", {"ATX\bH\r"}, "ATX\bH\r\r\nOK\r\n"},
        {"a line feed is echoed and ignored", {"ATH\r\n"}, "ATH\r\r\nOK\r\n\n"},
        {"register query", {"ATS7?\r"}, "ATS7?\r\r\n000\r\n\r\nOK\r\n"},
        {"answering needs a carrier", {"ATA\r"}, "ATA\r\r\nNO CARRIER\r\n"},
    };
    for (const Case& c : kCases) {
        Modem m;
        for (const std::string& line : c.lines) {
            m.Type(line);
        }
        EXPECT_EQ(Printable(m.At(0)), Printable(c.output)) << c.what;
    }
}

TEST(SimModem, DiallingTakesItsTimeAndEndsAsTheDialStringSays) {
    struct Step {
        int64_t at;
        std::string type;
        std::string heard;
        bool offHook;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case kCases[] = {
        {"; returns to command mode once dialled (600 ms for three digits)",
         {{0, "ATDT123;H1M1\r", "ATDT123;H1M1\r", true},
          {599999, "", "", true},
          {600000, "", "\r\nOK\r\n", true},
          {700000, "ATH\r", "ATH\r\r\nOK\r\n", false}}},
        {"without ; it waits for a carrier that never comes",
         {{0, "ATDT5551234\r", "ATDT5551234\r", true},
          {1000000, "", "", true},
          {6000000 - 1, "", "", true},
          {6000000, "", "\r\nNO CARRIER\r\n", false}}},
        {"a character while dialling stops it",
         {{0, "ATDT123;\r", "ATDT123;\r", true},
          {100000, "x", "\r\nNO CARRIER\r\n", false},
          {700000, "", "", false}}},
        {"pauses and modifiers dial nothing",
         {{0, "ATDP,W9;\r", "ATDP,W9;\r", true}, {400000, "", "\r\nOK\r\n", true}}},
    };
    for (const Case& c : kCases) {
        Modem m;
        for (const Step& s : c.steps) {
            m.modem.Service(s.at);
            m.Type(s.type);
            EXPECT_EQ(Printable(m.At(s.at)), Printable(s.heard)) << c.what << " at " << s.at;
            EXPECT_EQ(m.modem.offHook(), s.offHook) << c.what << " at " << s.at;
        }
    }
}

TEST(SimModem, KeepsTheDialStringAndEveryCommand) {
    Modem m;
    m.Type("ATH\rATDT555-0134;H1M1\r");
    EXPECT_EQ(m.modem.lastDial(), "T555-0134");
    EXPECT_EQ(m.modem.commands(), (std::vector<std::string>{"ATH", "ATDT555-0134;H1M1"}));
    EXPECT_EQ(m.modem.NextEventMicros(), 300000 + 7 * 100000);
}

TEST(SimModem, DtrOffHangsUpAndRtsOffHoldsTheReplies) {
    Modem m;
    m.Type("ATDT1;H1\r");
    m.At(1000000);
    ASSERT_TRUE(m.modem.offHook());
    m.modem.SetModemControl(false, true);
    EXPECT_FALSE(m.modem.offHook());

    Modem held;
    held.modem.SetModemControl(true, false);
    held.Type("ATH\r");
    EXPECT_EQ(held.At(0), "");
    held.modem.SetModemControl(true, true);
    EXPECT_EQ(Printable(held.At(0)), "ATH<CR><CR><LF>OK<CR><LF>");
}

} // namespace
} // namespace qb
