// Memory-image files, found by DOS name or read at a host path: the header is checked and
// exactly the announced data comes back; a missing file, a wrong signature or short data end
// the program naming the file.
#include "dos/image_load.h"

#include "host/program_end.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <functional>

namespace qb {
namespace {

using testing::ScratchDirectory;
using testing::WriteBytes;

std::string Image(uint16_t length, const std::string& data, uint8_t signature = 0xFD) {
    std::string bytes;
    bytes += static_cast<char>(signature);
    bytes += std::string("\x00\xA0\x00\x00", 4); // segment A000h, offset 0
    bytes += static_cast<char>(length & 0xFF);
    bytes += static_cast<char>(length >> 8);
    return bytes + data;
}

std::string Message(const std::function<void()>& load) {
    try {
        load();
    } catch (const FatalError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(ImageLoad, GivesTheAnnouncedData) {
    ScratchDirectory dir;
    DosFiles files(dir.path());
    const std::string data = std::string("\x01\x02\x00\xFF", 4) + std::string(300, '\x55');
    WriteBytes(dir / "font1.fnt", Image(static_cast<uint16_t>(data.size()), data));
    const std::vector<uint8_t> loaded = LoadImage(files, "FONT1.FNT");
    EXPECT_EQ(std::string(loaded.begin(), loaded.end()), data);
    const std::vector<uint8_t> atPath = LoadImageFile(dir / "font1.fnt");
    EXPECT_EQ(std::string(atPath.begin(), atPath.end()), data);

    // Bytes after the announced length are not part of the image.
    WriteBytes(dir / "TRAIL.BIN", Image(2, "ab\x1A"));
    files.Invalidate();
    const std::vector<uint8_t> trail = LoadImage(files, "TRAIL.BIN");
    EXPECT_EQ(std::string(trail.begin(), trail.end()), "ab");

    WriteBytes(dir / "EMPTY.BIN", Image(0, ""));
    files.Invalidate();
    EXPECT_TRUE(LoadImage(files, "EMPTY.BIN").empty());
}

TEST(ImageLoad, BadFilesEndTheProgramNamingTheFile) {
    ScratchDirectory dir;
    DosFiles files(dir.path());
    WriteBytes(dir / "WRONG.BIN", Image(2, "ab", 0xFE));
    WriteBytes(dir / "SHORT.BIN", Image(10, "abc"));
    WriteBytes(dir / "HEADER.BIN", std::string("\xFD\x00\xA0", 3));
    struct Case {
        const char* name;
        const char* reason;
    };
    static const Case kCases[] = {
        {"MISSING.FNT", "No such file or directory"},
        {"WRONG.BIN", "Not a memory image"},
        {"SHORT.BIN", "shorter"},
        {"HEADER.BIN", "Not a memory image"},
    };
    for (const Case& c : kCases) {
        const std::string path = dir / c.name;
        for (const std::string& message :
             {Message([&] { LoadImage(files, c.name); }), Message([&] { LoadImageFile(path); })}) {
            EXPECT_NE(message.find(c.name), std::string::npos) << c.name << ": " << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
        }
    }
}

} // namespace
} // namespace qb
