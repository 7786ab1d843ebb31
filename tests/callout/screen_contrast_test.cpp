// The dialer's screens as the window shows them under each palette: the number window, the
// dial in progress, the macro error and the number window left with Esc, their text measured
// against the face it stands on (screen_contrast.h).
#include "callout_fixture.h"
#include "case_name.h"
#include "colours.h"
#include "screen_contrast.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace qb {
namespace {

using namespace colours;
using testing::IndexPair;
using testing::MarkRole;

constexpr int64_t kSecond = 1000000;

constexpr IndexPair Text(int16_t ink, int16_t face) {
    return {ink, face, MarkRole::Text};
}

// A screen of the dialer, reached from its start with the simulated modem on COM1; measured
// as the program waits there (or as it ended), or, with `whileDialling`, as it waits after
// sending the dial command.
struct ScreenCase {
    const char* what;
    std::vector<std::string> args;
    std::function<void(HeadlessMachine&)> script;
    std::vector<IndexPair> shows; // text pairs the screen is known to hold
    bool whileDialling = false;
};

std::ostream& operator<<(std::ostream& os, const ScreenCase& c) {
    return os << c.what;
}

const ScreenCase kScreens[] = {
    {"the number window",
     {},
     [](HeadlessMachine& pc) { pc.At(200000).Type("55"); },
     {Text(kBrightRed, kRed), Text(kWhite, kLightGrey), Text(kYellow, kBlack)}},
    {"the number window left with Esc",
     {},
     [](HeadlessMachine& pc) { pc.At(200000).Type("9").Click(490, 285); },
     {Text(kBrightRed, kRed), Text(kWhite, kLightGrey), Text(kBlack, kRed)}},
    {"the dial in progress",
     {"[B]12"},
     [](HeadlessMachine& pc) { pc.At(8 * kSecond).Key(" "); },
     {Text(kBrightRed, kRed), Text(kWhite, kLightGrey), Text(kBlack, kRed)},
     true},
    {"the macro error", {"[E]"}, [](HeadlessMachine&) {}, {Text(kBrightRed, kRed)}},
};

testing::ShownScreen RunScreen(const ScreenCase& c, MachineSettings::Palette palette,
                               bool blankFont) {
    testing::ScratchDirectory dir(true);
    dir.Write("DMACRO.DAT", "\r\nmacro B:  9\r\n");
    if (blankFont) {
        EXPECT_TRUE(
            testing::WriteBlankFont(QUILLBOOK_TEST_DATA_DIR, "FONT1.FNT", dir / "FONT1.FNT"));
    }
    MachineSettings settings = testing::CalloutSettings("sim");
    settings.palette = palette;
    testing::WatchedMachine pc(testing::kCalloutStart, settings);
    pc.idleLimitMicros = 1000000;
    std::ostringstream warnings;
    Callout co(pc, QUILLBOOK_TEST_DATA_DIR, warnings);
    if (c.whileDialling) {
        pc.when = [&] {
            const Uart* uart = pc.io().comPort(1);
            const auto* modem =
                uart == nullptr ? nullptr : dynamic_cast<const SimModem*>(uart->device());
            return modem != nullptr && modem->commands().size() == 2;
        };
    }
    c.script(pc);
    try {
        RunCallout(co, c.args);
    } catch (const ProgramExit&) {
    } catch (const ScriptEnded&) {
    }
    EXPECT_EQ(c.whileDialling, pc.snapshot.has_value()) << c.what;
    return {pc.snapshot ? *pc.snapshot : pc.vga(), pc.palette()};
}

class CalloutScreenContrast : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CalloutScreenContrast, TextStandsOutFromItsFace) {
    const ScreenCase& c = GetParam();
    testing::CheckScreenContrast(
        c.what, [&](auto palette, bool blankFont) { return RunScreen(c, palette, blankFont); },
        c.shows);
}

INSTANTIATE_TEST_SUITE_P(Screens, CalloutScreenContrast, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& param) {
                             return testing::CaseName(param.param.what);
                         });

} // namespace
} // namespace qb
