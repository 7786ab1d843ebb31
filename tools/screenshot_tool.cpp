// Draws the README's picture of the calendar: DATEBOOK on the headless machine, started on
// 5 January 1993 at 9:30 in a scratch folder of its own that holds a few notes, its screen
// written as a PNG file once the program waits for a key, in the colours of the palette named
// (standard unless told, or high-contrast, as `palette` in quillbook.ini names them). The same
// build gives the same picture. Usage: screenshot_tool DATA_FOLDER OUTPUT.png [PALETTE]
#include "datebook.h"
#include "headless_machine.h"
#include "startup.h"
#include "video/frame_png.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The notes the picture shows lit: daily notes on the 5th and the 26th, a monthly one on the
// 15th and a yearly one on the 20th (code page 437 text, lines ended by CR LF).
struct SampleNote {
    const char* name;
    const char* text;
};
constexpr SampleNote kNotes[] = {
    {"JAN593.NOT", "Dentist at 10\r\nbring the forms\r\n"},
    {"JAN2693.NOT", "Quarterly report due\r\n"},
    {"MMM15YY.NOT", "Pay the rent\r\n"},
    {"JAN20YY.NOT", "Mum's birthday\r\n"},
};

} // namespace

int main(int argc, char** argv) {
    qb::MachineSettings settings = qb::HeadlessSettings();
    if (argc == 4) {
        std::ostringstream warnings;
        const std::string line = std::string("palette = ") + argv[3];
        settings.palette = qb::ParseMachineSettings(line, "PALETTE", warnings).palette;
        if (!warnings.str().empty()) {
            std::cerr << "screenshot_tool: " << warnings.str();
            return 2;
        }
    }
    if (argc != 3 && argc != 4) {
        std::cerr << "Usage: screenshot_tool DATA_FOLDER OUTPUT.png [standard|high-contrast]\n";
        return 2;
    }
    const std::string dataFolder = argv[1];
    const fs::path output = fs::absolute(argv[2]);
    std::error_code error;
    std::string pattern = (fs::temp_directory_path() / "quillbook-screenshot-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::cerr << "screenshot_tool: cannot make a scratch folder\n";
        return 1;
    }
    const fs::path scratch = pattern;
    for (const SampleNote& note : kNotes) {
        std::ofstream(scratch / note.name, std::ios::binary) << note.text;
    }
    fs::current_path(scratch, error);
    int status = 1;
    if (!error) {
        qb::HeadlessMachine pc(qb::LocalTime{1993, 1, 5, 9, 30, 0, 0}, settings);
        // No script: the program draws the calendar and its first wait for a key ends the run.
        pc.idleLimitMicros = 500000;
        qb::Datebook db(pc, dataFolder);
        try {
            qb::RunDatebook(db, {});
            std::cerr << "screenshot_tool: the calendar ended without waiting for a key\n";
        } catch (const qb::ScriptEnded&) {
            status = qb::SavePng(pc.vga(), output.string(), pc.palette()) ? 0 : 1;
            if (status != 0) {
                std::cerr << "screenshot_tool: cannot write " << output.string() << "\n";
            }
        }
    } else {
        std::cerr << "screenshot_tool: cannot enter " << scratch.string() << "\n";
    }
    fs::current_path(fs::temp_directory_path(), error);
    fs::remove_all(scratch, error);
    return status;
}
