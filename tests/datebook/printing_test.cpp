// The pieces every print path shares, one table per routine: the printer-ready test and the
// direct writer against printers that answer with any status byte, the name and date texts,
// the counted lines with their page gap, the note block with and without Esc, the two status
// windows; and the range prints' texts and days.
#include "datebook_fixture.h"
#include "headless_machine.h"
#include "print_menu.h"
#include "printing.h"
#include "support.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qb {
namespace {

using testing::ScratchDirectory;

// Runs the print routines on fresh headless machines and compares what reaches the printer byte
// for byte. Output is observed in two ways: a ScriptedPrinter installed through UseSink answers
// each byte with a chosen status and records the traffic in a PrinterLog, while the PrintBench
// tests of lines and note blocks let a PrintJob write LPT1.TXT and read that file once the job has
// ended. The status windows are compared pixel by pixel with a second machine. The range tests at
// the end need no machine, since they check returned texts and file names.
constexpr LocalTime kJan5th1993{1993, 1, 5, 10, 0, 0, 0};

// Has to stay above kGap, which is built from it: objects at namespace scope in one source file
// are initialized in the order they are defined. It carries its own CR LF, so expected outputs can
// be put together by plain concatenation.
const std::string kRule = std::string(75, '-') + "\r\n";
const std::string kTrailer = "quillbook OPAL v5.0.0   Calendar/Notepad Print Utility\r\n";
// The page gap: a separator, eight empty lines, a separator.
const std::string kGap = kRule + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" + kRule;

// What a scripted printer saw: every byte offered, and those it took.
struct PrinterLog {
    // Differs from taken whenever a byte is refused: a retried character appears here once per
    // attempt, but in taken only if an attempt succeeded.
    std::string offered;
    std::string taken;
};

// A printer that answers the k-th byte with the k-th status of its script (the last one
// repeats) and takes the byte when that status is good.
class ScriptedPrinter final : public PrinterSink {
public:
    // The script needs at least one status, because the lookup uses size() - 1. The log is held by
    // reference, so it must exist for as long as bytes are offered.
    ScriptedPrinter(std::vector<uint8_t> statuses, PrinterLog& log)
        : statuses_(std::move(statuses)), log_(log) {}
    // Peeks at the status of the next byte without moving the script on; only Put advances it.
    // With {0xD0, 0x50} the first byte gets 0xD0, and the second and all later ones get 0x50.
    uint8_t Status() override { return statuses_[std::min(next_, statuses_.size() - 1)]; }
    uint8_t Put(uint8_t byte) override {
        const uint8_t status = Status();
        // The status is fetched before this step, so the byte is judged by its own entry and not
        // by the one after it. Refused bytes use up an entry too, which is how a script can fail a
        // first attempt and accept the second.
        ++next_;
        log_.offered += static_cast<char>(byte);
        if (PrinterStatusGood(status)) {
            log_.taken += static_cast<char>(byte);
        }
        return status;
    }
    bool EndJob(const std::string&) override { return true; }

private:
    std::vector<uint8_t> statuses_;
    size_t next_ = 0;
    PrinterLog& log_;
};

TEST(Printing, PrinterReadySendsABlankAndABackspace) {
    struct Case {
        const char* what;
        std::vector<uint8_t> statuses;
        int16_t ready;
        // Shows where the test stopped: a refused blank ends it at once, leaving " ", while a
        // refused backspace leaves " \b".
        const char* offered;
    };
    const Case kCases[] = {
        {"selected, not busy", {0x90}, -1, " \b"},
        {"busy does not count", {0x10}, -1, " \b"},
        {"acknowledge does not count", {0xD0, 0x50}, -1, " \b"},
        {"out of paper with busy clear", {0xB0}, 0, " "},
        {"not selected", {0x80}, 0, " "},
        {"I/O error", {0x98}, 0, " "},
        {"time-out", {0x91}, 0, " "},
        {"the backspace fails", {0x90, 0xB0}, 0, " \b"},
    };
    for (const Case& c : kCases) {
        HeadlessMachine pc(kJan5th1993);
        PrinterLog log;
        pc.printer().UseSink(std::make_unique<ScriptedPrinter>(c.statuses, log));
        EXPECT_EQ(PrinterReady(pc, kLpt1), c.ready) << c.what;
        EXPECT_EQ(log.offered, c.offered) << c.what;
    }
    // LPT1 is the only printer.
    HeadlessMachine pc(kJan5th1993);
    PrinterLog log;
    pc.printer().UseSink(std::make_unique<ScriptedPrinter>(std::vector<uint8_t>{0x90}, log));
    // The sink would accept everything, so the 0 comes from the printer number alone, and the
    // empty log shows that the refusal happens before any byte is sent.
    EXPECT_EQ(PrinterReady(pc, 2), 0);
    EXPECT_EQ(log.offered, "");
}

// A destination that answers the ready test with its state, as a spooler does, and notes
// every byte offered to it.
class AskedPrinter final : public PrinterSink {
public:
    AskedPrinter(uint8_t state, std::string& offered) : state_(state), offered_(offered) {}
    uint8_t Status() override { return state_; }
    std::optional<uint8_t> ReadyState() override { return state_; }
    uint8_t Put(uint8_t byte) override {
        offered_ += static_cast<char>(byte);
        return state_;
    }
    bool EndJob(const std::string&) override { return true; }

private:
    uint8_t state_;
    std::string& offered_;
};

TEST(Printing, PrinterReadyAsksASpoolerAndSendsItNothing) {
    struct Case {
        const char* what;
        uint8_t state;
        int16_t ready;
    };
    const Case kCases[] = {
        {"ready", 0x90, -1},
        {"busy does not count", 0x10, -1},
        {"stopped: not selected", 0x80, 0},
        {"not accepting jobs: an I/O error", 0x98, 0},
        {"no answer in time", 0x11, 0},
    };
    for (const Case& c : kCases) {
        HeadlessMachine pc(kJan5th1993);
        std::string offered;
        pc.printer().UseSink(std::make_unique<AskedPrinter>(c.state, offered));
        EXPECT_EQ(PrinterReady(pc, kLpt1), c.ready) << c.what;
        EXPECT_EQ(offered, "") << c.what;
    }
}

TEST(Printing, PrinterWriteTriesEachCharacterTwice) {
    struct Case {
        const char* what;
        std::vector<uint8_t> statuses;
        std::string text;
        // -1 when the whole text went out, otherwise the number of characters written before the
        // one that failed twice. For "abcd" with c refused twice that is 2, and d is never
        // offered.
        int16_t status;
        const char* offered;
        const char* taken;
    };
    const Case kCases[] = {
        {"an empty text", {0x08}, "", -1, "", ""},
        {"all go out", {0x90}, "abc", -1, "abc", "abc"},
        {"a second attempt that works", {0x90, 0x08, 0x90, 0x90}, "abc", -1, "abbc", "abc"},
        {"the third fails twice", {0x90, 0x90, 0x08, 0x08, 0x90}, "abcd", 2, "abcc", "ab"},
        {"the first fails twice", {0xB0}, "xy", 0, "xx", ""},
    };
    for (const Case& c : kCases) {
        HeadlessMachine pc(kJan5th1993);
        PrinterLog log;
        pc.printer().UseSink(std::make_unique<ScriptedPrinter>(c.statuses, log));
        // A value no case expects, so a call that leaves the status untouched is noticed. This
        // matters for the empty text, which must still set -1 although no byte is sent.
        int16_t status = 99;
        PrinterWrite(pc, kLpt1, c.text, status);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(log.offered, c.offered) << c.what;
        EXPECT_EQ(log.taken, c.taken) << c.what;
    }
}

// The name is whatever follows the last backslash, so a path that ends in one gives an empty name,
// and a path without one comes back whole.
TEST(Printing, NoteBaseName) {
    struct Case {
        const char* path;
        const char* name;
    };
    static const Case kCases[] = {
        {"JAN593.NOT", "JAN593.NOT"},
        {"C:\\NOTES\\JAN593.NOT", "JAN593.NOT"},
        {"\\DEC2593.NOT", "DEC2593.NOT"},
        {"NOTES\\", ""},
        {"notes/JAN593.NOT", "notes/JAN593.NOT"}, // only a backslash separates
        {"", ""},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(NoteBaseName(c.path), c.name) << c.path;
    }
}

// The parts are taken by position and not checked: MMM and YY pass through as they are. Only the
// length tells a one-digit day from a two-digit one.
TEST(Printing, NoteDateText) {
    struct Case {
        const char* name;
        const char* date;
    };
    static const Case kCases[] = {
        {"JAN593.NOT", "JAN 5, 93"},   // 10 characters: a one-digit day
        {"JAN1593.NOT", "JAN 15, 93"}, // 11: two digits
        {"DEC2593.NOT", "DEC 25, 93"}, {"FEB29YY.NOT", "FEB 29, YY"},
        {"MMM5YY.NOT", "MMM 5, YY"},   {"JAN5A5.NOT", "JAN 5, A5"}, // the year 5
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(NoteDateText(c.name), c.date) << c.name;
    }
}

// A program's working folder with its machine, printing into LPT1.TXT there.
struct PrintBench {
    PrintBench() : pc(kJan5th1993), db(pc, QUILLBOOK_TEST_DATA_DIR) {}
    // Declared first so that the folder exists before the machine and the datebook are built, and
    // is destroyed after them. Members are constructed in declaration order, whatever the
    // initializer list says.
    ScratchDirectory dir{true};
    HeadlessMachine pc;
    Datebook db;
};

TEST(Printing, CountedLinesHaveAPageGapAfterEvery61) {
    struct Case {
        const char* what;
        // Number of the page line about to be printed, 1 to 61. Starting at 60, the first line
        // leaves 61, the second fills the page, prints the gap and resets to 1, and the third
        // leaves 2.
        int16_t counter; // at the start
        int lines;
        std::vector<int> gapsAfter; // the lines the gap follows
        int16_t counterAfter;
    };
    const Case kCases[] = {
        {"a full page", 1, 61, {61}, 1},
        {"one short of it", 1, 60, {}, 61},
        {"every 61 lines", 1, 150, {61, 122}, 29},
        {"a counter near the end of the page", 60, 3, {2}, 2},
        {"a counter at the last line", 61, 1, {1}, 1},
    };
    for (const Case& c : kCases) {
        PrintBench b;
        std::string expected;
        {
            // Lives in its own block, so the job is both ended and destroyed before LPT1.TXT is
            // read below.
            PrintJob job(b.pc, "lines");
            int16_t counter = c.counter;
            size_t gap = 0;
            for (int i = 1; i <= c.lines; ++i) {
                PrintCountedLine(job, "L" + std::to_string(i), counter);
                expected += "L" + std::to_string(i) + "\r\n";
                // The size check comes first because a case may expect no gap at all, or have used
                // up its list before the last line.
                if (gap < c.gapsAfter.size() && c.gapsAfter[gap] == i) {
                    expected += kGap;
                    ++gap;
                }
            }
            EXPECT_EQ(counter, c.counterAfter) << c.what;
            EXPECT_TRUE(job.End()) << c.what;
        }
        EXPECT_EQ(b.dir.Read("LPT1.TXT"), expected) << c.what;
    }
}

TEST(Printing, NoteBlock) {
    struct Case {
        const char* what;
        const char* name;
        std::string text; // the note file
        int16_t counter;  // at the start
        bool pollEsc;
        std::string typed; // keys waiting in the buffer
        bool cancelled;
        std::string printed;
        // The heading counts as five lines (three empty, the title, the rule) and the closing rule
        // and trailer as two. A note of two lines therefore goes from 1 to 1 + 5 + 2 + 2 = 10.
        // From 56 the heading leaves 61, so the gap follows the note's first line and the count
        // restarts: two more lines and the two closing ones end at 5.
        int16_t counterAfter;
    };
    // Fits only the notes of January 5; the case for the 15th spells out its own heading.
    const std::string head = "\r\n\r\n\r\nNote Posted For: JAN 5, 93\r\n" + kRule;
    const Case kCases[] = {
        {"a note of zero lines", "JAN593.NOT", "", 1, false, "", false, head + kRule + kTrailer, 8},
        {"two lines, the last without a line end", "JAN1593.NOT", "Dentist\r\nCall Bob", 1, false,
         "", false,
         "\r\n\r\n\r\nNote Posted For: JAN 15, 93\r\n" + kRule + "Dentist\r\nCall Bob\r\n" + kRule +
             kTrailer,
         10},
        {"lines as stored: blanks kept, LF and CR line ends", "JAN593.NOT", "a  \nb\r\x1A", 1,
         false, "", false, head + "a  \r\nb\r\n" + kRule + kTrailer, 10},
        {"the page gap inside the note", "JAN593.NOT", "1\r\n2\r\n3\r\n", 56, false, "", false,
         head + "1\r\n" + kGap + "2\r\n3\r\n" + kRule + kTrailer, 5},
        {"Esc before the first line", "JAN593.NOT", "1\r\n2\r\n", 1, true, "\x1B", true, head, 6},
        {"another key is dropped, Esc stops the next line", "JAN593.NOT", "1\r\n2\r\n3\r\n", 1,
         true, "x\x1B", true, head + "1\r\n", 7},
        {"without polling keys stay unread", "JAN593.NOT", "1\r\n", 1, false, "\x1B", false,
         head + "1\r\n" + kRule + kTrailer, 9},
    };
    for (const Case& c : kCases) {
        PrintBench b;
        b.dir.Write(c.name, c.text);
        StuffKeys(b.pc, c.typed);
        int16_t counter = c.counter;
        {
            PrintJob job(b.pc, "block");
            EXPECT_EQ(PrintNoteBlock(b.pc, job, c.name, counter, c.pollEsc), c.cancelled) << c.what;
            // Cancelling is not a printer failure, so the job still ends successfully.
            EXPECT_TRUE(job.End()) << c.what;
        }
        EXPECT_EQ(b.dir.Read("LPT1.TXT"), c.printed) << c.what;
        EXPECT_EQ(counter, c.counterAfter) << c.what;
        if (!c.pollEsc && !c.typed.empty()) {
            EXPECT_EQ(b.pc.ReadKey(), c.typed) << c.what;
        }
    }
}

TEST(Printing, AFailingPrinterFailsTheJobAndDropsTheRest) {
    PrintBench b;
    PrinterLog log;
    // Takes the ready test and one line, then reports out of paper.
    std::vector<uint8_t> statuses(2 + 4, 0x90);
    // The six good statuses before it cover the blank and backspace of the ready test and the four
    // bytes of "ab" with its CR LF. This one repeats, so everything from the c on is refused.
    statuses.push_back(0xB0);
    b.pc.printer().UseSink(std::make_unique<ScriptedPrinter>(statuses, log));
    PrintJob job(b.pc, "paper out");
    EXPECT_TRUE(job.Ready());
    EXPECT_TRUE(job.Line("ab"));
    // All four bytes of this line are still offered, each once: a job line does not retry as
    // PrinterWrite does, and it reports the failure only for the line as a whole.
    EXPECT_FALSE(job.Line("cd"));
    EXPECT_TRUE(job.failed());
    EXPECT_FALSE(job.Line("ef"));
    EXPECT_FALSE(job.End());
    EXPECT_EQ(log.offered, " \bab\r\ncd\r\n"); // nothing after the failed line was offered
}

// The status window at each of its places, against the window and text drawn with their
// coordinates and colours written out.
TEST(Printing, StatusWindows) {
    struct Case {
        StatusPlace place;
        int x1, x2, textX;
    };
    static const Case kCases[] = {
        {StatusPlace::MainScreen, 65, 400, 79},
        {StatusPlace::NoteScreen, 185, 520, 199},
    };
    for (const Case& c : kCases) {
        PrintBench shown;
        LoadFont(shown.db.tk, 1);
        ShowPrintStatus(shown.db.tk, c.place, kPrintingNoteText);

        PrintBench reference;
        LoadFont(reference.db.tk, 1);
        DrawWindow(reference.pc.vga(), static_cast<int16_t>(c.x1), 170, static_cast<int16_t>(c.x2),
                   230, 12, 8, 4, 14, 0);
        DrawText(reference.db.tk, "Printing Note.           Please Wait !!",
                 static_cast<int16_t>(c.textX), 192, 2, 12, 8, 0, 0);
        int differing = 0;
        // Takes in ten rows above the window and some below it, over the full screen width, so
        // stray drawing outside the frame counts as a difference too.
        for (int y = 160; y < 245; ++y) {
            for (int x = 0; x < 640; ++x) {
                differing += shown.pc.vga().Pixel(x, y) != reference.pc.vga().Pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << c.x1;
        // Fixed colours are checked as well, because two screens on which nothing was drawn would
        // also match each other.
        EXPECT_EQ(shown.pc.vga().Pixel(c.x1 + 6, 200), 14) << c.x1; // the frame line
        EXPECT_EQ(shown.pc.vga().Pixel(c.x1 + 5, 200), 4) << c.x1;  // the face
    }
}

TEST(PrintRanges, ConfirmationTexts) {
    struct Case {
        const char* what;
        PrintRange range;
        const char* name;
        // The first day, given apart from the name. A week ends at day + 6 with no carry into the
        // next month, so 28 gives JAN 34; month and year of that text come from the name.
        int16_t day;
        const char* from;
        const char* to;
    };
    static const Case kCases[] = {
        {"week from the 5th", PrintRange::Week, "JAN593.NOT", 5,
         "Print From: JAN 5, 93  To:", "JAN 11, 93"},
        {"week from the 28th runs past the month", PrintRange::Week, "JAN2893.NOT", 28,
         "Print From: JAN 28, 93  To:", "JAN 34, 93"},
        {"week in the year 5", PrintRange::Week, "FEB5A5.NOT", 5,
         "Print From: FEB 5, A5  To:", "FEB 11, A5"},
        {"month", PrintRange::Month, "JAN1593.NOT", 15,
         "Print From: JAN 15, 93  To:", "End Of Month"},
        {"year", PrintRange::Year, "MAR1593.NOT", 15, "Print From: MAR 15, 93  To:", "End Of Year"},
    };
    for (const Case& c : kCases) {
        const RangeTexts texts = RangeConfirmationTexts(c.range, c.name, c.day);
        EXPECT_EQ(texts.from, c.from) << c.what;
        EXPECT_EQ(texts.to, c.to) << c.what;
    }
}

// Only the exact three capital letters count; anything else, longer texts included, gives 0.
TEST(PrintRanges, MonthAbbreviations) {
    struct Case {
        const char* text;
        int16_t month;
    };
    static const Case kCases[] = {
        {"JAN", 1}, {"FEB", 2}, {"MAR", 3}, {"APR", 4},  {"MAY", 5},  {"JUN", 6},
        {"JUL", 7}, {"AUG", 8}, {"SEP", 9}, {"OCT", 10}, {"NOV", 11}, {"DEC", 12},
        {"jan", 0}, {"Jan", 0}, {"MMM", 0}, {"JANU", 0}, {"", 0},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(MonthOfAbbreviation(c.text), c.month) << '"' << c.text << '"';
    }
}

std::vector<std::string> Files(const std::vector<RangeDay>& days) {
    std::vector<std::string> files;
    for (const RangeDay& d : days) {
        files.push_back(d.file);
    }
    return files;
}

TEST(PrintRanges, WeekAndMonthStayInTheSelectedMonth) {
    // Seven names in a row, running on to day 34 without a calendar check. The folder in the last
    // argument is put directly before each name, so it has to bring its own backslash.
    EXPECT_EQ(Files(RangeDays(PrintRange::Week, "JAN2893.NOT", 28, "")),
              (std::vector<std::string>{"JAN2893.NOT", "JAN2993.NOT", "JAN3093.NOT", "JAN3193.NOT",
                                        "JAN3293.NOT", "JAN3393.NOT", "JAN3493.NOT"}));
    EXPECT_EQ(
        Files(RangeDays(PrintRange::Week, "FEB593.NOT", 5, "NOTES\\")),
        (std::vector<std::string>{"NOTES\\FEB593.NOT", "NOTES\\FEB693.NOT", "NOTES\\FEB793.NOT",
                                  "NOTES\\FEB893.NOT", "NOTES\\FEB993.NOT", "NOTES\\FEB1093.NOT",
                                  "NOTES\\FEB1193.NOT"}));
    // A month from the 15th: the 15th to the 31st, whatever the month's length.
    const std::vector<RangeDay> month = RangeDays(PrintRange::Month, "FEB1593.NOT", 15, "");
    // Both ends count: 31 - 15 + 1 = 17. A fatal check, because front() and back() below must not
    // be called on an empty list.
    ASSERT_EQ(month.size(), 17u);
    EXPECT_EQ(month.front().file, "FEB1593.NOT");
    EXPECT_EQ(month.back().file, "FEB3193.NOT");
    for (const RangeDay& d : month) {
        EXPECT_FALSE(d.monthStart) << d.file;
    }
}

TEST(PrintRanges, YearStartsAtDayOneOfTheSelectedMonth) {
    const std::vector<RangeDay> days = RangeDays(PrintRange::Year, "MAR1593.NOT", 15, "");
    // With 31 entries to every month, entry i is day i % 31 + 1 of the month i / 31 after March:
    // entry 61 is day 31, one month on, hence APR3193.
    ASSERT_EQ(days.size(), 10u * 31u); // March to December, 31 days each
    EXPECT_EQ(days[0].file, "MAR193.NOT");
    EXPECT_EQ(days[13].file, "MAR1493.NOT"); // before the selected day, printed too
    EXPECT_EQ(days[30].file, "MAR3193.NOT");
    EXPECT_EQ(days[31].file, "APR193.NOT");
    EXPECT_EQ(days[61].file, "APR3193.NOT");
    EXPECT_EQ(days.back().file, "DEC3193.NOT");
    std::vector<std::string> monthStarts;
    for (const RangeDay& d : days) {
        if (d.monthStart) {
            monthStarts.push_back(d.file);
        }
    }
    // The flag marks day one of each month and nothing else; a month range never sets it, even on
    // its first entry.
    EXPECT_EQ(monthStarts,
              (std::vector<std::string>{"MAR193.NOT", "APR193.NOT", "MAY193.NOT", "JUN193.NOT",
                                        "JUL193.NOT", "AUG193.NOT", "SEP193.NOT", "OCT193.NOT",
                                        "NOV193.NOT", "DEC193.NOT"}));
    // Starting in December leaves a single month, and the selected day 31 does not shorten it.
    EXPECT_EQ(RangeDays(PrintRange::Year, "DEC3199.NOT", 31, "").size(), 31u);
    // A name that is no daily note's: no month, no days.
    EXPECT_TRUE(RangeDays(PrintRange::Year, "MMM5YY.NOT", 5, "").empty());
}

} // namespace
} // namespace qb
