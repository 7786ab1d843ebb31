// CALLOUT run whole on the headless machine with the simulated modem (or a scripted line) on
// COM1: the number from the command line or the number window, LASTNUM.DAT, dial macros
// through DMACRO.DAT, VMODEM.DAT and its defaults, the modem test, the warning, the port
// failure and the reason it gives on stderr, the extra digits after dialling, hanging up by Space
// and by the bar, and the dial log. Screens are compared with drawings made from the window tables'
// numbers.
#include "bios/key_texts.h"
#include "callout_fixture.h"
#include "colours.h"
#include "com/uart.h"
#include "font_text.h"
#include "platform/com/scripted_line.h"
#include "program_entry.h"
#include "support.h"
#include "time_limited_child.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

using testing::CalloutRun;
using testing::DifferingPixels;
using testing::ReferenceScreen;
using testing::ScriptedLine;

// The script's times are in microseconds of the machine's clock.
constexpr int64_t kSecond = 1000000;
// Dial's fixed pauses, with the modem test, take about 7 s; keys for the "Send:" loop come
// after that.
constexpr int64_t kAfterDialling = 8 * kSecond;

// Splits at line feeds and drops them; a carriage return would stay. A final line feed adds no
// empty line, so "a\nb\n" and "a\nb" both give two lines, and an empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // Without a further line feed, end is npos and the count becomes huge; substr cuts it down
        // to the rest of the text.
        lines.push_back(text.substr(start, end - start));
        // Leaving here is required: npos + 1 wraps to 0 and the loop would start over from the
        // beginning without end.
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

TEST(Dial, ANumberOnTheCommandLineDialsWithTheDefaultSettings) {
    CalloutRun run;
    const Uart& uart = *run.pc.io().comPort(1);
    uint8_t lineControl = 0;
    uint8_t modemControl = 0;
    // Rest calls this at each wait until it returns true and the snapshot is taken. The registers
    // are copied before the answer is given, so the values kept are those of the first wait after
    // the dial command, while the port is still open.
    run.pc.when = [&] {
        lineControl = uart.lcr().bits;
        modemControl = uart.mcr().bits;
        return run.Commands().size() == 2;
    };
    // Space ends the "Send:" loop and hangs up. Without it the run would have nothing to end the
    // call.
    run.pc.At(kAfterDialling).Key(" ");
    // The number window is never shown: no picture has its label.
    ReferenceScreen ref;
    DrawWindow(ref.pc.vga(), 80, 229, 540, 320, 12, 8, 4, 14, 0);
    DrawText(ref.tk, "Number:", 95, 245, 1, 12, 9, 0, 0);
    int framesWithTheWindow = 0;
    run.pc.onFrame = [&](const Vga& shown) {
        // The strip stops at x = 159, just left of the input field, so the window would be
        // recognised whatever the field held. A picture counts when no pixel of the strip differs.
        framesWithTheWindow += DifferingPixels(shown, ref.pc.vga(), 80, 229, 159, 260) == 0;
    };
    const auto outcome = run.Run({"123"});
    EXPECT_EQ(framesWithTheWindow, 0);
    ASSERT_TRUE(outcome.returned);
    EXPECT_EQ(outcome.status, 0);
    // The first ATH is the modem test and the last one the hang-up. Between them the number stands
    // between the default prefix ATDT and suffix ;H1M1.
    EXPECT_EQ(run.Commands(), (std::vector<std::string>{"ATH", "ATDT123;H1M1", "ATH"}));
    // 115200 / 48 = 2400. The divisor is still readable after the run, unlike the line and modem
    // control, which go back to 0 on closing and so had to be caught during the call.
    EXPECT_EQ(uart.divisor(), 48) << "COM1:2400,N,8,1";
    EXPECT_EQ(lineControl, 0x03) << "while dialling";
    // Bits 0, 1 and 3: DTR, RTS and OUT2, the last of which lets the UART's interrupt through on a
    // PC.
    EXPECT_EQ(modemControl, 0x0B) << "while dialling";
    EXPECT_EQ(uart.lcr().bits, 0x00) << "closed: the line control as it was";
    EXPECT_EQ(uart.mcr().bits, 0x00) << "closed: the modem control as it was";
    EXPECT_FALSE(run.Modem()->offHook());
    EXPECT_EQ(run.Read("LASTNUM.DAT"), "123\r\n");
    // Vector 0Ch is IRQ 4, the interrupt of COM1. An empty handler shows that the program unhooked
    // itself when it closed the port.
    EXPECT_EQ(run.pc.io().Vector(0x0C), InterruptHandler{});
}

TEST(Dial, MacrosThroughDmacroDat) {
    struct Case {
        const char* what;
        std::string number;  // on the command line (upper-cased there)
        std::string dmacro;  // "" for no file
        std::string dialled; // "" for a macro error
    };
    const std::string lines = "macro A:  [B]0\r\n"
                              "macro B:  9\r\n"
                              "macro C:    44 \r\n"
                              "macro D:  [D]\r\n";
    const Case kCases[] = {
        {"B from line 2 after ten unused characters", "[B]12", lines, "ATDT912;H1M1"},
        {"A holds a reference to B", "[A]", lines, "ATDT90;H1M1"},
        {"the character after the letter goes", "[A123", lines, "ATDT9023;H1M1"},
        {"blanks around the macro text go", "1[C]1", lines, "ATDT1441;H1M1"},
        {"a letter from the command line is upper-cased", "[b]5", lines, "ATDT95;H1M1"},
        {"555[", "555[", lines, ""},
        {"U is macro 21", "[U]1", lines, ""},
        {"a macro that refers to itself", "[D]", lines, ""},
        {"no DMACRO.DAT", "[A]", "", ""},
        {"DMACRO.DAT too short", "[E]", lines, ""},
        {"a line of 255 bytes, blanks counted", "[B]",
         "\r\nmacro B:  " + std::string(243, ' ') + "55", "ATDT55;H1M1"},
        {"a line of 256 bytes is no macro", "[B]", "\r\nmacro B:  " + std::string(244, ' ') + "55",
         ""},
        {"a line of 256 bytes before the macro's", "[B]",
         "macro A:  " + std::string(246, '5') + "\r\nmacro B:  9\r\n", ""},
    };
    for (const Case& c : kCases) {
        CalloutRun run;
        if (!c.dmacro.empty()) {
            run.Write("DMACRO.DAT", c.dmacro);
        }
        run.pc.At(kAfterDialling).Key(" ");
        const auto outcome = run.Run({c.number});
        ASSERT_TRUE(outcome.returned) << c.what;
        std::string upper = c.number;
        UpperCase(upper);
        EXPECT_EQ(run.Read("LASTNUM.DAT"), upper + "\r\n") << c.what << ": recorded first";
        if (c.dialled.empty()) {
            EXPECT_EQ(run.pc.io().comPort(1)->device(), nullptr)
                << c.what << ": the port was never touched";
            ReferenceScreen ref;
            DrawWindow(ref.pc.vga(), 70, 190, 542, 250, 12, 8, 4, 14, 0);
            DrawText(ref.tk, "Incorrect Macro Character.    Dial Aborted !!", 82, 210, 2, 12, 10, 0,
                     0);
            EXPECT_EQ(DifferingPixels(run.pc.vga(), ref.pc.vga(), 69, 189, 549, 257), 0)
                << c.what << ": the macro error window";
            continue;
        }
        ASSERT_EQ(run.Commands().size(), 3u) << c.what;
        EXPECT_EQ(run.Commands()[1], c.dialled) << c.what;
    }
}

TEST(Dial, TheScreenShowsTheNumberAsReceived) {
    CalloutRun run;
    run.Write("DMACRO.DAT", "\r\nmacro B:  9\r\n");
    // Caught in the pause after the dial command.
    run.pc.when = [&] { return run.Commands().size() == 2; };
    run.pc.At(kAfterDialling).Key(" ");
    ASSERT_TRUE(run.Run({"[B]12"}).returned);
    ASSERT_TRUE(run.pc.snapshot.has_value());
    ReferenceScreen ref;
    Vga& vga = ref.pc.vga();
    // The three windows are nested, so they are drawn from the outside in; another order would
    // cover the inner ones. The same holds for the filled box and the texts that follow it.
    DrawWindow(vga, 70, 190, 540, 320, 12, 8, 4, 14, 0);
    DrawWindow(vga, 80, 260, 530, 310, 7, 8, 0, 1, -1);
    DrawWindow(vga, 90, 270, 520, 300, 15, 8, 7, 7, -1);
    DrawText(ref.tk, "Press <SPACE-BAR> to Close Comm Port.", 145, 281, 1, 15, 9, 0, 0);
    vga.FillBox(140, 205, 500, 250, 4);
    DrawText(ref.tk, "Dialing:", 170, 210, 2, 12, 10, 0, 0);
    RomTextTall(vga, "[B]12", 250, 210, 10, 0, 0);
    EXPECT_EQ(DifferingPixels(*run.pc.snapshot, vga, 69, 189, 547, 327), 0);
    EXPECT_EQ(run.Commands()[1], "ATDT912;H1M1");
}

// The five items are port, speed, prefix, suffix and the command for both test and hang-up; commas
// and line ends separate them. An empty item counts as given, so "ATDP,," dials ATDP123 with no
// suffix, whereas items missing at the end take the defaults.
TEST(Dial, ModemSettingsFromVmodemDat) {
    struct Case {
        const char* what;
        std::string vmodem;
        int port;
        uint16_t divisor;
        std::vector<std::string> commands;
    };
    const Case kCases[] = {
        {"all five", "1,9600,ATDP,,ATH0\r\n", 1, 12, {"ATH0", "ATDP123", "ATH0"}},
        {"quoted items keep their blanks",
         "\"1\", \"1200\", \"ATD T\", \";\", \"ATH\"\r\n",
         1,
         96,
         {"ATH", "ATD T123;", "ATH"}},
        {"fewer than five: the rest are defaults",
         "1,19200\r\n\r\n",
         1,
         6,
         {"ATH", "ATDT123;H1M1", "ATH"}},
        {"one per line", "2\r\n4800\r\nATDT\r\n;\r\nATH\r\n", 2, 24, {"ATH", "ATDT123;", "ATH"}},
    };
    for (const Case& c : kCases) {
        CalloutRun run;
        // The fixture plugs a modem into COM1 alone, so the row for port 2 has to bring its own.
        if (c.port == 2) {
            run.pc.io().AttachComPort(2, std::make_unique<SimModem>());
        }
        run.Write("VMODEM.DAT", c.vmodem);
        run.pc.At(kAfterDialling).Key(" ");
        ASSERT_TRUE(run.Run({"123"}).returned) << c.what;
        // Looks at the row's own port; Modem() and Commands() of the fixture know COM1 only.
        const Uart& uart = *run.pc.io().comPort(c.port);
        // The expected divisors follow from 115200: 9600 gives 12, 1200 gives 96, 19200 gives 6
        // and 4800 gives 24.
        EXPECT_EQ(uart.divisor(), c.divisor) << c.what;
        const auto* modem = dynamic_cast<const SimModem*>(uart.device());
        ASSERT_NE(modem, nullptr) << c.what;
        EXPECT_EQ(modem->commands(), c.commands) << c.what;
    }
}

// The port failure's caption in its message area, as the screen must show it.
Vga PortFailureScreen() {
    ReferenceScreen ref;
    Vga& vga = ref.pc.vga();
    vga.FillBox(140, 210, 500, 250, 4);
    DrawText(ref.tk, "Sorry, unable to open Comm port", 150, 210, 2, 14, 10, 0, 0);
    return vga;
}

// The words that end a run whose COM1 has no device.
const std::string kNoDeviceOnCom1 =
    "callout: COM1 cannot be opened: no device is set for it; add a line such as "
    "\"com1 = /dev/ttyUSB0\" (or \"com1 = sim\", the simulated modem) to quillbook.ini\n";

// A port that cannot be opened: the caption for a while, then the program ends at its entry with
// status 1 and one line on stderr that names the port and the reason. Nothing reaches a modem.
TEST(Dial, APortThatCannotBeOpenedEndsTheProgramSayingWhy) {
    struct Case {
        const char* what;
        std::string com1;
        std::string vmodem;
        std::string message; // on stderr
    };
    const std::string kBadSettings = "(from VMODEM.DAT) are not valid: the port must be 1 to 4 and "
                                     "the speed 2 to 115200 bit/s\n";
    const Case kCases[] = {
        {"no device on COM1", "", "", kNoDeviceOnCom1},
        {"COM1 set to none", "none", "", kNoDeviceOnCom1},
        {"no device on COM3: nothing answers at 3E8h", "sim", "3\r\n",
         "callout: COM3 cannot be opened: no device is set for it; add a line such as "
         "\"com3 = /dev/ttyUSB0\" (or \"com3 = sim\", the simulated modem) to quillbook.ini\n"},
        {"a device path that does not exist", "/dev/quillbook-no-such-line", "",
         "callout: COM1 cannot be opened: /dev/quillbook-no-such-line: no such device\n"},
        {"a device that is no terminal line", "/dev/null", "",
         "callout: COM1 cannot be opened: /dev/null: not a terminal line\n"},
        {"port 5", "sim", "5\r\n",
         "callout: the port settings COM5:2400,N,8,1,128,NON " + kBadSettings},
        {"speed 0", "sim", "1,0\r\n",
         "callout: the port settings COM1:0,N,8,1,128,NON " + kBadSettings},
        {"speed not a number", "sim", "1,fast\r\n",
         "callout: the port settings COM1:fast,N,8,1,128,NON " + kBadSettings},
        {"speed above 115200", "sim", "1,230400\r\n",
         "callout: the port settings COM1:230400,N,8,1,128,NON " + kBadSettings},
    };
    const Vga expected = PortFailureScreen();
    for (const Case& c : kCases) {
        CalloutRun run(c.com1);
        if (!c.vmodem.empty()) {
            run.Write("VMODEM.DAT", c.vmodem);
        }
        std::ostringstream messages;
        const int status = RunProgramEntry(
            "callout", [&] { return RunCallout(run.co, {"123"}); }, messages);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(messages.str(), c.message) << c.what;
        EXPECT_EQ(run.warnings.str(), "") << c.what << ": nothing else is said";
        EXPECT_EQ(run.Commands(), std::vector<std::string>{}) << c.what << ": nothing sent";
        EXPECT_EQ(DifferingPixels(run.pc.vga(), expected, 140, 210, 500, 250), 0) << c.what;
    }
}

// A line whose device file the user may not open (mode 000). Root opens it all the same, so
// the case cannot be made there.
TEST(Dial, ALineTheUserMayNotOpenNamesTheDialoutGroup) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "running as root, for whom a file's permissions do not refuse an open";
    }
    testing::ScratchDirectory lines;
    const std::string line = lines / "ttyS9";
    testing::WriteBytes(line, "");
    ASSERT_EQ(chmod(line.c_str(), 0), 0);
    CalloutRun run(line);
    std::ostringstream messages;
    const int status = RunProgramEntry(
        "callout", [&] { return RunCallout(run.co, {"123"}); }, messages);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(messages.str(),
              "callout: COM1 cannot be opened: " + line +
                  ": permission denied; serial lines usually belong to the group dialout: add "
                  "yourself with \"sudo usermod -aG dialout $USER\" and log in again\n");
    EXPECT_EQ(DifferingPixels(run.pc.vga(), PortFailureScreen(), 140, 210, 500, 250), 0);
}

// The test command is sent at most twice. An OK anywhere in a line is enough, but it must be in
// capitals; after two failures a warning is shown and the number is dialled all the same.
TEST(Dial, TheModemTest) {
    struct Case {
        const char* what;
        std::vector<std::string> answers; // what the modem says after each command it gets
        // The raw bytes sent, each command closed by a carriage return. A second leading ATH marks
        // a second try, and the last ATH is the hang-up.
        std::string sent;
        bool warned;
    };
    const Case kCases[] = {
        {"echo, then OK on the second line",
         {"ATH\r\r\nOK\r\n"},
         "ATH\rATDT123;H1M1\rATH\r",
         false},
        {"OK in the middle of a line", {"xxOKxx\r"}, "ATH\rATDT123;H1M1\rATH\r", false},
        {"OK only to the second try",
         {"\r\nERROR\r\n", "\r\nOK\r\n"},
         "ATH\rATH\rATDT123;H1M1\rATH\r",
         false},
        {"no answer: the warning, and dialling goes on", {}, "ATH\rATH\rATDT123;H1M1\rATH\r", true},
        {"lower-case ok is not recognised",
         {"ok\r\n", "ok\r\n"},
         "ATH\rATH\rATDT123;H1M1\rATH\r",
         true},
    };
    for (const Case& c : kCases) {
        CalloutRun run;
        auto owned = std::make_unique<ScriptedLine>();
        // The port takes ownership of the line in the move below, so this plain pointer is kept
        // for reading the record. It is valid while the port holds the line.
        ScriptedLine* line = owned.get();
        line->replies.assign(c.answers.begin(), c.answers.end());
        run.pc.io().AttachComPort(1, std::move(owned));
        // The last wait before the dial command: the warning's pause when the modem was not
        // recognised, the wait for its answer otherwise.
        std::optional<Vga> lastBeforeDialling;
        run.pc.onRest = [&](const Vga& screen) {
            // Overwritten at each wait until the first "ATD" goes out, so the copy left at the end
            // is the last screen before dialling.
            if (line->sent.find("ATD") == std::string::npos) {
                lastBeforeDialling = screen;
            }
        };
        // Ten seconds later than in the other tests, which leaves time for the second try and the
        // pause of the warning.
        run.pc.At(kAfterDialling + 10 * kSecond).Key(" ");
        ASSERT_TRUE(run.Run({"123"}).returned) << c.what;
        EXPECT_EQ(line->sent, c.sent) << c.what;
        bool warningSeen = false;
        if (lastBeforeDialling) {
            ReferenceScreen ref;
            Vga& vga = ref.pc.vga();
            vga.FillBox(140, 200, 500, 260, 4);
            DrawText(ref.tk, "WARNING !  Modem Not Recognized ", 140, 210, 2, 14, 10, 0, 0);
            // Without any wait before dialling there is no picture, and the warning counts as not
            // seen.
            warningSeen = DifferingPixels(*lastBeforeDialling, vga, 140, 200, 500, 260) == 0;
        }
        EXPECT_EQ(warningSeen, c.warned) << c.what;
    }
}

// Each accepted key becomes a full dial command with prefix and suffix. Of the ten keys typed, a,
// Enter and F1 send nothing, which leaves seven commands between the first number and the hang-up.
// The double quote is dialled here, though the number window refuses it.
TEST(Dial, KeysAfterDiallingAreDialledOneByOne) {
    CalloutRun run;
    run.pc.At(kAfterDialling);
    const std::vector<std::string> keysTyped = {"5", "*",  "#", "a",        "\r",
                                                ")", "\"", "0", keys::F(1), "-"};
    for (const std::string& key : keysTyped) {
        // The second between keys gives the program time to send one command before the next key
        // arrives.
        run.pc.Key(key).Wait(kSecond);
    }
    run.pc.Key(" ");
    ASSERT_TRUE(run.Run({"123"}).returned);
    EXPECT_EQ(run.Commands(), (std::vector<std::string>{
                                  "ATH", "ATDT123;H1M1", "ATDT5;H1M1", "ATDT*;H1M1", "ATDT#;H1M1",
                                  "ATDT);H1M1", "ATDT\";H1M1", "ATDT0;H1M1", "ATDT-;H1M1", "ATH"}));
}

TEST(Dial, TheSendLineShowsTheKeysAndStartsAgainPast28) {
    CalloutRun run;
    run.pc.At(kAfterDialling);
    // The modem test and the first number make two commands, and the 31 keys add one each. The
    // picture is thus taken at the first wait after the last key was sent, before Space changes
    // anything.
    run.pc.when = [&] { return run.Commands().size() == 2 + 31; };
    for (int k = 0; k < 31; ++k) {
        // The digits run 0 to 9 again and again: key 30 has k = 29 and is a 9, key 31 has k = 30
        // and is a 0.
        run.pc.Key(std::string(1, static_cast<char>('0' + k % 10))).Wait(kSecond);
    }
    run.pc.Key(" ");
    ASSERT_TRUE(run.Run({"1"}).returned);
    ASSERT_TRUE(run.pc.snapshot.has_value());
    // 29 keys filled the line and emptied it; keys 30 and 31 ("9" and "0") start it again.
    ReferenceScreen ref;
    Vga& vga = ref.pc.vga();
    vga.FillBox(130, 205, 530, 250, 4);
    DrawText(ref.tk, "Send:", 170, 210, 2, 12, 10, 0, 0);
    RomTextTall(vga, "90", 230, 210, 10, 0, 0);
    EXPECT_EQ(DifferingPixels(*run.pc.snapshot, vga, 130, 205, 530, 250), 0);
}

TEST(Dial, TheBarHangsUpWhenClickedAndShowsPressed) {
    CalloutRun run;
    // No Space is scripted, so the click alone must end the call. The point lies inside the bar,
    // which spans (90, 270) to (520, 300).
    run.pc.At(kAfterDialling).Click(300, 285, 300000);
    ASSERT_TRUE(run.Run({"123"}).returned);
    EXPECT_EQ(run.Commands(), (std::vector<std::string>{"ATH", "ATDT123;H1M1", "ATH"}));
    ReferenceScreen ref;
    Vga& vga = ref.pc.vga();
    // Pressed means that the first two colours trade places, 8 and 15 instead of 15 and 8, and
    // that the caption's last argument is 1 instead of 0. The bar is still drawn so when the
    // program has ended.
    DrawWindow(vga, 90, 270, 520, 300, 8, 15, 7, 7, -1);
    DrawText(ref.tk, "Press <SPACE-BAR> to Close Comm Port.", 145, 281, 1, 15, 9, 0, 1);
    EXPECT_EQ(DifferingPixels(run.pc.vga(), vga, 90, 270, 520, 300), 0);
}

TEST(Dial, AClickOutsideTheBarDoesNotHangUp) {
    CalloutRun run;
    // Both points lie on the bar's own edge, x = 90 and y = 270, and must not count as hits. The 7
    // dialled afterwards proves that the loop was still running, since a hang-up would have come
    // before it.
    run.pc.At(kAfterDialling).Click(90, 285).Wait(kSecond).Click(300, 270).Wait(kSecond);
    run.pc.Key("7").Wait(kSecond).Key(" ");
    ASSERT_TRUE(run.Run({"123"}).returned);
    EXPECT_EQ(run.Commands(),
              (std::vector<std::string>{"ATH", "ATDT123;H1M1", "ATDT7;H1M1", "ATH"}));
}

TEST(Dial, TheLogHasTheCallButNeverTheDigitsDialled) {
    testing::ScratchDirectory logDir;
    const std::string log = logDir / "dial.log";
    CalloutRun run("sim", log);
    run.Write("DMACRO.DAT", "card:     0800123456789\r\n");
    run.pc.At(kAfterDialling).Key("4").Wait(kSecond).Key(" ");
    ASSERT_TRUE(run.Run({"[a]555"}).returned);
    const std::vector<std::string> lines = Lines(testing::ReadBytes(log));
    std::vector<std::string> events;
    for (const std::string& line : lines) {
        ASSERT_GT(line.size(), 20u) << line;
        EXPECT_EQ(line.substr(0, 11), "1993-01-05 ") << line;
        events.push_back(line.substr(20));
    }
    // The OKs to the dial command and to the digit come in while the dialer does not listen;
    // they are logged as they are thrown away before the hang-up.
    EXPECT_EQ(events, (std::vector<std::string>{"number [A]555", "port COM1:2400,N,8,1,128,NON",
                                                "modem: OK", "dialling", "modem: OK", "modem: OK",
                                                "hang-up", "modem: OK"}));
    const std::string all = testing::ReadBytes(log);
    EXPECT_EQ(all.find("0800123456789"), std::string::npos);
    EXPECT_EQ(all.find("ATDT"), std::string::npos);
}

TEST(Dial, ALogThatCannotBeWrittenIsReportedOnceAndTheCallGoesOn) {
    CalloutRun run("sim", "/nonexistent-quillbook-dir/dial.log");
    run.pc.At(kAfterDialling).Key(" ");
    ASSERT_TRUE(run.Run({"1"}).returned);
    // The full stderr text is compared, so a second report of the same failure would show up as a
    // difference.
    EXPECT_EQ(run.warnings.str(),
              "callout: dial log /nonexistent-quillbook-dir/dial.log: No such file or directory\n");
    // Test, dial command and hang-up: the call is complete without a log.
    EXPECT_EQ(run.Commands().size(), 3u);
}

// A pipe in place of one of the dialer's files (a reader at its other end or not) is never
// waited for. LASTNUM.DAT, the one it writes first, ends the program naming the file before
// the port is opened; a pipe is no VMODEM.DAT or DMACRO.DAT, as for a file search, so the
// call goes on without them; a dial log that is a pipe is refused once and the call goes on to
// its hang-up. Each run is a child process with a time limit, since the fault is an open that
// waits for ever.
TEST(Dial, APipeInPlaceOfADialerFileNeverStopsIt) {
    struct Case {
        const char* what;
        const char* pipe; // in the current directory
        bool reader;      // one holds the pipe open for reading
        bool logged;      // the dial log is the pipe
        std::string number;
        int status;
        std::string err; // the warnings and the program's message, then the commands the modem got
    };
    const std::vector<Case> kCases = {
        {"LASTNUM.DAT", "LASTNUM.DAT", false, false, "555", 1,
         "callout: Cannot create LASTNUM.DAT: it is not a regular file\ncommands 0\n"},
        {"LASTNUM.DAT with a reader", "LASTNUM.DAT", true, false, "555", 1,
         "callout: Cannot create LASTNUM.DAT: it is not a regular file\ncommands 0\n"},
        {"VMODEM.DAT", "VMODEM.DAT", false, false, "555", 0, "commands 3\n"},
        {"DMACRO.DAT", "DMACRO.DAT", false, false, "[A]555", 0, "commands 0\n"},
        {"the dial log", "dial.log", false, true, "555", 0,
         "callout: dial log dial.log: it is not a regular file\ncommands 3\n"},
        {"the dial log with a reader", "dial.log", true, true, "555", 0,
         "callout: dial log dial.log: it is not a regular file\ncommands 3\n"},
    };
    for (const Case& c : kCases) {
        CalloutRun run("sim", c.logged ? "dial.log" : "");
        ASSERT_EQ(mkfifo(c.pipe, 0644), 0) << c.what;
        const int reader = c.reader ? open(c.pipe, O_RDONLY | O_NONBLOCK) : -1;
        run.pc.At(kAfterDialling).Key(" ");
        const testing::ChildEnd end = testing::RunInChildWithin(20, [&] {
            const int status =
                RunProgramEntry("callout", [&] { return run.Run({c.number}).status.value_or(-1); });
            std::cerr << run.warnings.str() << "commands " << run.Commands().size() << "\n";
            return status;
        });
        EXPECT_FALSE(end.timedOut) << c.what << ": the dialer waited";
        EXPECT_EQ(end.status, c.status) << c.what;
        EXPECT_EQ(end.err, c.err) << c.what;
        if (reader >= 0) {
            char got[64] = {};
            EXPECT_LE(read(reader, got, sizeof got), 0) << c.what << ": the pipe got " << got;
            close(reader);
        }
        struct stat st {};
        EXPECT_TRUE(stat(c.pipe, &st) == 0 && S_ISFIFO(st.st_mode)) << c.what;
    }
}

TEST(NumberEntry, TheWindowAndWhatItDials) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void(HeadlessMachine&)> script;
        std::string lastNumber; // "" for none written
        std::string dialled;
        bool stillOpen = false; // the window is still waiting when the script ends
    };
    // Builds a script that types a text and then the closing key. The lambda holds copies of both
    // strings, because the references are gone by the time it runs.
    const auto typed = [](const std::string& text, const std::string& end) {
        return [=](HeadlessMachine& pc) {
            pc.At(200000).Type(text).Key(end);
            // Space must come after dialling, so 55 ms are allowed for each character typed: for
            // "555" it is due at 200000 + 165000 + 8000000 = 8365000.
            pc.At(200000 + 55000 * static_cast<int64_t>(text.size()) + kAfterDialling).Key(" ");
        };
    };
    // A number from the window is stored at the field's full width of 80 characters, here 3 digits
    // and 77 blanks. The blanks are not dialled.
    const std::string padded555 = "555" + std::string(77, ' ');
    const Case kCases[] = {
        {"? opens the window",
         {"?"},
         typed("555", keys::Enter),
         padded555 + "\r\n",
         "ATDT555;H1M1"},
        {"no argument opens it too",
         {},
         typed("555", keys::Enter),
         padded555 + "\r\n",
         "ATDT555;H1M1"},
        {"a blank argument counts as none",
         {"  "},
         typed("555", keys::Enter),
         padded555 + "\r\n",
         "ATDT555;H1M1"},
        {"Esc dials nothing and writes nothing", {}, typed("555", keys::Esc), "", ""},
        {"a typed number keeps its case, so [a] is refused",
         {},
         typed("[a]", keys::Enter),
         "[a]" + std::string(77, ' ') + "\r\n",
         ""},
        {"Enter on an empty field dials the prefix and suffix alone",
         {},
         typed("", keys::Enter),
         std::string(80, ' ') + "\r\n",
         "ATDT;H1M1"},
        {"Tab goes back to the field", {}, typed("55", keys::Tab), "", "", true},
        {"the double quote is not taken",
         {},
         typed("5\"5", keys::Enter),
         "55" + std::string(78, ' ') + "\r\n",
         "ATDT55;H1M1"},
        {"the Enter button",
         {},
         [](HeadlessMachine& pc) {
             // The point is inside the Enter button, which covers x 400 to 469 and y 270 to 300.
             pc.At(200000).Type("9").Click(430, 285);
             pc.At(200000 + kAfterDialling).Key(" ");
         },
         "9" + std::string(79, ' ') + "\r\n",
         "ATDT9;H1M1"},
        {"the Esc button",
         {},
         [](HeadlessMachine& pc) { pc.At(200000).Type("9").Click(490, 285); },
         "",
         ""},
        // The field starts again at its left end, where "3" overwrites the "1".
        {"a click outside both buttons keeps the text",
         {},
         [](HeadlessMachine& pc) {
             pc.At(200000).Type("12").Click(300, 300).Wait(100000).Type("3").Key(keys::Enter);
             pc.At(200000 + kAfterDialling).Key(" ");
         },
         "32" + std::string(78, ' ') + "\r\n",
         "ATDT32;H1M1"},
    };
    for (const Case& c : kCases) {
        CalloutRun run;
        c.script(run.pc);
        const auto outcome = run.Run(c.args);
        // The script ran out while the window was still waiting, so the run ended by ScriptEnded
        // and there is no call to check.
        if (c.stillOpen) {
            EXPECT_TRUE(outcome.scriptEnded) << c.what << ": still in the window";
            EXPECT_EQ(run.Read("LASTNUM.DAT"), "") << c.what;
            continue;
        }
        ASSERT_TRUE(outcome.returned) << c.what;
        EXPECT_EQ(run.Read("LASTNUM.DAT"), c.lastNumber) << c.what;
        // Covers two different ends: Esc, which also leaves no LASTNUM.DAT, and the refused "[a]",
        // whose number was stored before the macro error. Neither gets as far as the port.
        if (c.dialled.empty()) {
            EXPECT_EQ(run.pc.io().comPort(1)->device(), nullptr) << c.what << ": modem untouched";
        } else {
            ASSERT_EQ(run.Commands().size(), 3u) << c.what;
            EXPECT_EQ(run.Commands()[1], c.dialled) << c.what;
        }
    }
}

TEST(NumberEntry, EscLeavesItsButtonPressed) {
    CalloutRun run;
    run.pc.At(200000).Type("9").Click(490, 285);
    ASSERT_TRUE(run.Run({}).returned);
    ReferenceScreen ref;
    // As with the bar, the pressed button has its first two colours exchanged, 8 and 12 instead of
    // 12 and 8, and a caption whose last argument is 1.
    DrawWindow(ref.pc.vga(), 470, 270, 520, 300, 8, 12, 4, 12, -1);
    DrawText(ref.tk, "Esc", 481, 282, 1, 12, 10, 0, 1);
    EXPECT_EQ(DifferingPixels(run.pc.vga(), ref.pc.vga(), 470, 270, 520, 300), 0);
}

TEST(NumberEntry, TheWindowAsDrawn) {
    CalloutRun run;
    run.pc.At(200000).Type("55");
    // No closing key is scripted, so the run stops inside the window and the machine's screen
    // still shows it.
    ASSERT_TRUE(run.Run({}).scriptEnded);
    ReferenceScreen ref;
    Vga& vga = ref.pc.vga();
    DrawWindow(vga, 80, 229, 540, 320, 12, 8, 4, 14, 0);
    DrawWindow(vga, 390, 260, 530, 310, 7, 8, 0, 4, -1);
    DrawWindow(vga, 400, 270, 469, 300, 15, 8, 7, 15, -1);
    DrawText(ref.tk, "Enter", 410, 282, 1, 15, 10, 0, 0);
    DrawWindow(vga, 470, 270, 520, 300, 12, 8, 4, 12, -1);
    DrawText(ref.tk, "Esc", 481, 282, 1, 12, 10, 0, 0);
    DrawText(ref.tk, "Number:", 95, 245, 1, 12, 9, 0, 0);
    DrawText(ref.tk, "Type in a number to dial", 140, 278, 2, 12, 9, 0, 0);
    // The field is cleared before the digits are drawn, as the box would otherwise wipe them out.
    // It starts at x = 160, which is text column 21 counted from 1.
    vga.FillBox(160, 240, 528, 255, 0);
    FontText(vga, "55", 160, 240, 8, 0, 14, ref.tk.font);
    // The field's bottom line holds the cursor mark; everything else as drawn.
    EXPECT_EQ(DifferingPixels(run.pc.vga(), vga, 79, 228, 547, 327), 8);
    // Two digits fill columns 21 and 22, so the mark is under the next one: 8 * 22 = 176 is the
    // left end of column 23, and y = 255 is the field's last line.
    EXPECT_EQ(run.pc.vga().Pixel(8 * 22, 255), colours::kWhite) << "the mark under column 23";
}

} // namespace
} // namespace qb
