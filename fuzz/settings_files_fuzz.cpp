// COLORMOD.DAT and FONTTYPE.DAT read by the calendar program's start-up, on the headless
// machine (the font a fuzzed FONTTYPE.DAT names is then looked for, too), and the same bytes
// read line by line as any text file.
#include "datebook.h"
#include "dos/text_file.h"
#include "fuzz_support.h"
#include "headless_machine.h"
#include "host/program_end.h"
#include "startup.h"
#include "support.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qb;
    fuzz::Require(fuzz::EnterScratchFolder(), "the scratch folder is the current directory");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::WriteScratchFile(kColourModeFile, bytes);
    fuzz::WriteScratchFile(kFontTypeFile, bytes);

    HeadlessMachine pc(LocalTime{1993, 1, 5, 10, 0, 0, 0});
    Datebook db(pc, QUILLBOOK_FUZZ_DATA_DIR);
    try {
        StartUp(db, "");
        fuzz::Require(!db.tk.font.empty(), "a start-up that returns has loaded a font");
    } catch (const FatalError&) {
        // A file without an item, or a font number without its font, ends the program.
    }

    DosFiles files;
    try {
        TextFile file;
        file.Open(files, kFontTypeFile, TextFile::Mode::Read);
        size_t lines = 0;
        while (!file.AtEnd()) {
            file.ReadLine();
            fuzz::Require(++lines <= size, "no more lines than bytes");
        }
        file.Close();
    } catch (const FatalError&) {
    }
    return 0;
}
