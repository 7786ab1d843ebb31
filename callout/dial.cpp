// The dial sequence: LASTNUM.DAT, macros, the port, the modem test, the dial command, the
// extra digits and the hang-up.
#include "dial.h"

#include "bios/bios_clock.h"
#include "colours.h"
#include "com/uart.h"
#include "com_settings.h"
#include "dial_files.h"
#include "dial_macros.h"
#include "font_text.h"
#include "host/program_end.h"
#include "looks.h"
#include "screen_wait.h"
#include "support.h"
#include "windows.h"

#include <exception>
#include <optional>

namespace qb {

namespace {

// The screen's elements.
constexpr Rect kDialWindow{70, 190, 540, 320};
constexpr Caption kInitializing{"Initializing Modem !!", 180, 210, 2, colours::kBrightRed, 10};
constexpr Rect kBarPanel{80, 260, 530, 310};
constexpr WindowLook kBarPanelLook = looks::BlackPanel(colours::kBlue);
constexpr Rect kBar{90, 270, 520, 300};
constexpr Caption kBarCaption{
    "Press <SPACE-BAR> to Close Comm Port.", 145, 281, 1, colours::kWhite, 9};
constexpr Rect kPortFailureArea{140, 210, 500, 250};
constexpr Caption kPortFailure{
    "Sorry, unable to open Comm port", 150, 210, 2, colours::kYellow, 10};
constexpr Rect kWarningArea{140, 200, 500, 260};
constexpr Caption kWarning{"WARNING !  Modem Not Recognized ", 140, 210, 2, colours::kYellow, 10};
constexpr Rect kDiallingArea{140, 205, 500, 250};
constexpr Caption kDialling{"Dialing:", 170, 210, 2, colours::kBrightRed, 10};
constexpr Pen kNumberPen{250, 210};
constexpr Rect kSendArea{130, 205, 530, 250};
constexpr Caption kSend{"Send:", 170, 210, 2, colours::kBrightRed, 10};
constexpr Pen kSendLinePen{230, 210};
// A line lost during the call: its words go where "Dialing:" and "Send:" were.
constexpr Rect kLineLostArea = kSendArea;
constexpr Caption kLineLost{"Sorry, lost the Comm port line", 150, 210, 2, colours::kYellow, 10};
constexpr Rect kMacroErrorWindow{70, 190, 542, 250};
constexpr Caption kMacroError{
    "Incorrect Macro Character.    Dial Aborted !!", 82, 210, 2, colours::kBrightRed, 10};
// The areas that messages clear before they are drawn.
constexpr int16_t kMessageAreaColour = colours::kRed;
// The number and the send line are drawn in the 8x8 set, doubled in height, in black.
constexpr int16_t kTallTextStep = 10;
constexpr int16_t kTallTextColour = colours::kBlack;

// Timing, in ticks.
constexpr int16_t kMacroErrorTicks = 60;
constexpr int16_t kPortFailureTicks = 40;
constexpr int16_t kLineLostTicks = 40;
constexpr int16_t kWarningTicks = 40;
constexpr int32_t kModemTestTicks = 72;
constexpr int kModemTestAttempts = 2;
constexpr int16_t kModemLineTimeout = 5; // in units of 16 ticks
constexpr int16_t kAfterDialTicks = 90;
constexpr int16_t kAfterDigitTicks = 15;
constexpr int16_t kAfterHangUpTicks = 20;

// A send line longer than this starts again.
constexpr size_t kSendLineLength = 28;

// Extra keys that are dialled: the digits and the punctuation before them.
constexpr unsigned char kFirstDialKey = 0x21;
constexpr unsigned char kLastDialKey = 0x39;

constexpr const char* kCr = "\r";

void Fill(Toolkit& tk, const Rect& r, int16_t colour) {
    tk.pc.vga().FillBox(r.x1, r.y1, r.x2, r.y2, static_cast<uint8_t>(colour));
}

void TallText(Toolkit& tk, const std::string& text, Pen at) {
    RomTextTall(tk.pc.vga(), text, at.x, at.y, kTallTextStep, 0, kTallTextColour);
}

int32_t TicksSince(Machine& pc, int32_t start) {
    const int64_t now = TickCount(pc);
    return static_cast<int32_t>((now - start + kTicksPerDay) % kTicksPerDay);
}

// Reads whatever the modem has sent and throws it away (the log sees its result lines).
void DiscardWaiting(Callout& co) {
    const int32_t waiting = ComWaiting(co.serial);
    if (waiting > 0) {
        co.log.ModemBytes(ComRead(co.serial, waiting));
    }
}

std::string WithoutTrailingBlanks(const std::string& text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// A line that went away on the host side (its far end hung up, its device was pulled out)
// ends the call, for nothing said to the modem reaches it any more: said in the dial window
// for a while, then the program ends saying which port and why. This is the host's word on
// the line; the modem's replies and the module's result codes are not looked at.
void EndIfLineLost(Callout& co, bool pointerShown = false) {
    const std::string loss = ComLineLoss(co.serial);
    if (loss.empty()) {
        return;
    }
    if (pointerShown) {
        MouseHide(co.tk);
    }
    Fill(co.tk, kLineLostArea, kMessageAreaColour);
    DrawText(co.tk, kLineLost, 0);
    co.log.Event("line lost");
    PauseTicks(co.pc(), kLineLostTicks);
    throw FatalError("COM" + std::to_string(co.serial.current().port) +
                     " lost its line during the call: " + loss);
}

// Tries the hang-up command up to twice; true once a line with "OK" came back.
bool ModemAnswers(Callout& co, const std::string& hangUp) {
    for (int attempt = 0; attempt < kModemTestAttempts; ++attempt) {
        ComSend(co.serial, hangUp);
        const int32_t start = TickCount(co.pc());
        while (TicksSince(co.pc(), start) < kModemTestTicks) {
            EndIfLineLost(co);
            if (ComWaiting(co.serial) > 0) {
                std::string line;
                ComReadLine(co.serial, line, kModemLineTimeout);
                co.log.ModemLine(line);
                if (line.find("OK") != std::string::npos) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Hangs up a line that has been dialled when the dial is left early: the program is asked to
// stop (the window closed, a signal) or its console goes away. The modem must not stay off
// hook with nobody to hang it up.
class HangUpIfLeftEarly {
public:
    HangUpIfLeftEarly(Callout& co, const std::string& hangUp)
        : co_(co), hangUp_(hangUp), exceptions_(std::uncaught_exceptions()) {}
    HangUpIfLeftEarly(const HangUpIfLeftEarly&) = delete;
    HangUpIfLeftEarly& operator=(const HangUpIfLeftEarly&) = delete;
    ~HangUpIfLeftEarly() {
        if (!armed_ || std::uncaught_exceptions() <= exceptions_) {
            return;
        }
        try {
            ComSend(co_.serial, hangUp_);
            co_.log.Event("hang-up, the program ending");
        } catch (...) {
            // The line or the machine failed as well: the port's owner still puts it back.
        }
    }

    // The dial hangs up by itself from here on.
    void Disarm() { armed_ = false; }

private:
    Callout& co_;
    const std::string& hangUp_;
    int exceptions_;
    bool armed_ = true;
};

// The macro error's window, for a while; nothing is dialled.
void ShowMacroError(Callout& co) {
    DrawWindow(co.tk, kMacroErrorWindow, looks::kRedMessage);
    DrawText(co.tk, kMacroError, 0);
    co.log.Event("macro error, not dialled");
    PauseTicks(co.pc(), kMacroErrorTicks);
}

// The dial window: "Initializing Modem !!" above the bar that hangs up.
void DrawDialWindow(Toolkit& tk) {
    DrawWindow(tk, kDialWindow, looks::kRedMessage);
    DrawText(tk, kInitializing, 0);
    DrawWindow(tk, kBarPanel, kBarPanelLook);
    DrawWindow(tk, kBar, looks::kGreyButton);
    DrawText(tk, kBarCaption, 0);
}

// Why the modem's port did not open, for the line the program ends with: the settings text
// that VMODEM.DAT made, the port's device as quillbook.ini plugs it in (none, or one that the
// host would not open, with the host's reason), or else the module's result code.
std::string PortFailureReason(Callout& co, const std::string& settings) {
    const std::optional<ComSettings> parsed = ParseComSettings(settings);
    if (!parsed || parsed->port < 1 || parsed->port > 4 || !ValidLine(*parsed)) {
        return "the port settings " + settings + " (from " + kModemFile +
               ") are not valid: the port must be 1 to 4 and the speed 2 to 115200 bit/s";
    }
    const std::string n = std::to_string(parsed->port);
    const std::string port = "COM" + n + " cannot be opened: ";
    const Uart* uart = co.pc().io().comPort(parsed->port);
    if (uart == nullptr) {
        return port + "no device is set for it; add a line such as \"com" + n +
               " = /dev/ttyUSB0\" (or \"com" + n + " = sim\", the simulated modem) to " +
               "quillbook.ini";
    }
    if (!uart->deviceFailure().empty()) {
        return port + uart->deviceFailure();
    }
    if (ComResult(co.serial) == kComNoMemory) {
        return port + "no memory for its receive buffer";
    }
    return port + "result code " + std::to_string(ComResult(co.serial));
}

// Opens serial slot 1 on the modem's port. A port that cannot be opened is told for a while;
// then the program ends, saying why.
void OpenModemPort(Callout& co, const ModemSettings& modem) {
    SerialModule& serial = co.serial;
    const std::string settings = "COM" + modem.port + ":" + modem.speed + ",N,8,1,128,NON";
    ComSelect(serial, 1);
    ComClose(serial);
    ComOpen(serial, settings);
    co.log.Event("port " + settings);
    if (ComResult(serial) == kComOk) {
        return;
    }
    LoadFont(co.tk, co.fontNumber);
    Fill(co.tk, kPortFailureArea, kMessageAreaColour);
    DrawText(co.tk, kPortFailure, 0);
    co.log.Event("port not opened (code " + std::to_string(ComResult(serial)) + ")");
    PauseTicks(co.pc(), kPortFailureTicks);
    throw FatalError(PortFailureReason(co, settings));
}

// Drops what the modem sent before, then asks it for OK with the hang-up command. A modem
// that does not answer is warned about for a while and dialled all the same.
void TestModem(Callout& co, const std::string& hangUp) {
    DiscardWaiting(co);
    if (ModemAnswers(co, hangUp)) {
        return;
    }
    LoadFont(co.tk, co.fontNumber);
    Fill(co.tk, kWarningArea, kMessageAreaColour);
    DrawText(co.tk, kWarning, 0);
    co.log.Event("modem not recognized");
    PauseTicks(co.pc(), kWarningTicks);
    Fill(co.tk, kWarningArea, kMessageAreaColour);
}

// "Dialing:" with the number as it was received, then the dial command with the number as
// the macros made it.
void SendDialCommand(Callout& co, const ModemSettings& modem, const std::string& received,
                     const std::string& working) {
    LoadFont(co.tk, co.fontNumber);
    Fill(co.tk, kDiallingArea, kMessageAreaColour);
    DrawText(co.tk, kDialling, 0);
    TallText(co.tk, received, kNumberPen);
    ComSend(co.serial, modem.dialPrefix + working + modem.dialSuffix + kCr);
    co.log.Event("dialling");
    EndIfLineLost(co);
}

// After the dial's pause, "Send:" and every further key of the dial set, each dialled as it
// is typed, until Space or a click on the bar. Its own loop rather than WaitForKeyOrArea:
// each pass acts on its key, and a click on the bar ends it before the key is looked at.
void DialFurtherKeys(Callout& co, const ModemSettings& modem) {
    Machine& pc = co.pc();
    Toolkit& tk = co.tk;
    MouseShow(tk);
    std::string sendLine;
    PauseTicks(pc, kAfterDialTicks);
    MouseHide(tk);
    Fill(tk, kSendArea, kMessageAreaColour);
    DrawText(tk, kSend, 0);
    MouseShow(tk);

    for (;;) {
        EndIfLineLost(co, true);
        const std::string key = pc.ReadKey();
        const MouseReading mouse = ReadMouse(tk);
        if (mouse.LeftAlone() && kBar.Contains(mouse.x, mouse.y)) {
            return;
        }
        const auto code = key.size() == 1 ? static_cast<unsigned char>(key[0]) : 0;
        if (code >= kFirstDialKey && code <= kLastDialKey) {
            sendLine += key;
            MouseHide(tk);
            Fill(tk, kSendArea, kMessageAreaColour);
            DrawText(tk, kSend, 0);
            TallText(tk, sendLine, kSendLinePen);
            MouseShow(tk);
            if (sendLine.size() > kSendLineLength) {
                sendLine.clear();
            }
            ComSend(co.serial, modem.dialPrefix + key + modem.dialSuffix + kCr);
            PauseTicks(pc, kAfterDigitTicks);
        }
        if (key == " ") {
            return;
        }
    }
}

// The bar pressed, held so until the mouse's buttons are up.
void ShowBarPressed(Toolkit& tk) {
    MouseHide(tk);
    DrawWindow(tk, kBar, Pressed(looks::kGreyButton));
    DrawText(tk, kBarCaption, 1);
    WaitForButtonRelease(tk);
}

// The hang-up command, the modem's answer dropped, and the port closed. A line lost before the
// command went out is told as in the call: the modem may not have heard it.
void HangUp(Callout& co, const std::string& hangUp) {
    EndIfLineLost(co);
    ComSend(co.serial, hangUp);
    EndIfLineLost(co);
    co.log.Event("hang-up");
    PauseTicks(co.pc(), kAfterHangUpTicks);
    DiscardWaiting(co);
    ComClose(co.serial);
}

} // namespace

std::optional<std::string> ExpandDialMacros(Callout& co, const std::string& number) {
    return ExpandMacros(number,
                        [&](int k) { return ReadMacro(co.pc().files(), co.dataPrefix, k); });
}

void Dial(Callout& co, std::string& number) {
    Machine& pc = co.pc();
    WriteLastNumber(pc.files(), number);
    const std::string received = number;
    co.log.Event("number " + WithoutTrailingBlanks(received));

    const std::optional<std::string> working = ExpandDialMacros(co, TrimBlanks(received));
    if (!working) {
        ShowMacroError(co);
        number = received;
        return;
    }

    DrawDialWindow(co.tk);
    const ModemSettings modem = ReadModemSettings(pc.files(), co.dataPrefix);
    const std::string hangUp = modem.hangUp + kCr;
    OpenModemPort(co, modem);
    TestModem(co, hangUp);
    SendDialCommand(co, modem, received, *working);

    HangUpIfLeftEarly hangUpIfLeftEarly(co, hangUp);
    DialFurtherKeys(co, modem);
    ShowBarPressed(co.tk);
    DiscardWaiting(co);
    hangUpIfLeftEarly.Disarm();
    HangUp(co, hangUp);
    number = received;
}

} // namespace qb
