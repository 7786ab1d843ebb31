// The desktop machine where there is no display to show its window: it says so and ends the
// program (the program's entry turns the error into a message on stderr and a failing exit).
#include "desktop/sdl_desktop_machine.h"
#include "host/program_end.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <string>

// SDL's start-up connects to D-Bus, whose library keeps a buffer for the life of the process;
// the leak checker of the sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace qb {
namespace {

using testing::EnvironmentGuard;

TEST(DesktopMachine, WithoutARealDisplayItEndsTheProgramSayingWhy) {
    struct Case {
        const char* what;
        const char* driver;
        const char* message; // the start of the error
    };
    static const Case kCases[] = {
        // SDL's fallback when nothing else answers: it would draw where nobody sees it.
        {"only an off-screen driver", "offscreen", "No display to open a window on"},
        {"an X display with no server", "x11", "Cannot open the display"},
    };
    for (const Case& c : kCases) {
        EnvironmentGuard driver("SDL_VIDEODRIVER", std::string(c.driver));
        EnvironmentGuard display("DISPLAY", std::string(":64999"));
        EnvironmentGuard wayland("WAYLAND_DISPLAY", std::nullopt);
        try {
            DesktopMachine pc{MachineSettings{}};
            ADD_FAILURE() << c.what << ": a window was opened";
        } catch (const FatalError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u)
                << c.what << ": " << error.what();
        }
    }
}

} // namespace
} // namespace qb
