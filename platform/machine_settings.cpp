// The host settings file: where it is looked for and how its `key = value` lines are read.
// Nothing in it is required; a line that cannot be used is reported and skipped, so a typo
// never stops the programs from starting.
#include "machine_settings.h"

#include "com/com_devices.h"
#include "host/host_file.h"
#include "host/host_io.h"
#include "printer/printer_port.h"

#include <charconv>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qb {

namespace {

// Turns an optional text file into a MachineSettings value. LoadMachineSettings gets a path from
// FindMachineSettingsFile, reads a bounded prefix of that file and hands the text to
// ParseMachineSettings, which touches no file itself. The parser starts from the built-in defaults
// and overwrites a checked field only once its value has passed, so a rejected line leaves the
// default or an earlier good value standing. Nothing is kept between calls, and messages go to the
// stream the caller passes in.
constexpr std::string_view kSettingsFileName = "quillbook.ini";

// The result is a view into the caller's text and lives no longer than it. A carriage return is
// dropped at the end only, which lets files with CRLF line ends parse like any other.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Changes ASCII letters only, whatever the locale: 'A' (65) becomes 'a' (97), and bytes of UTF-8
// sequences pass through untouched.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return out;
}

std::optional<bool> ParseBool(std::string_view value) {
    const std::string v = Lower(value);
    if (v == "1" || v == "true" || v == "yes" || v == "on") {
        return true;
    }
    if (v == "0" || v == "false" || v == "no" || v == "off") {
        return false;
    }
    return std::nullopt;
}

std::optional<int> ParseScale(std::string_view value) {
    int scale = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
    // The number must fill the whole value: "2x" stops before the end, an empty value is an error,
    // and a number too large for int reports out of range. Zero is accepted.
    if (error != std::errc() || end != value.data() + value.size() || scale < 0 ||
        scale > kMaxWindowScale) {
        return std::nullopt;
    }
    return scale;
}

// The line without its comment: from a `#` or `;` at its start or after a blank or tab, unless
// it lies inside double quotes.
std::string_view WithoutComment(std::string_view line) {
    // Quotes only toggle this flag, so an unclosed quote shields the rest of the line. In `lpt1 =
    // file:a#b ; note` the # follows a letter and stays, while the ; follows a blank and cuts.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == '#' || c == ';') &&
                   (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Text from the file as a warning shows it: printable ASCII as it is, every other byte as
// \xNN, and at most kEchoBytes of it.
std::string Echo(std::string_view text) {
    constexpr size_t kEchoBytes = 60;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The limit counts input bytes, not output: 60 bytes are shown whole, a 61st becomes
        // "...". With every byte escaped the result reaches 243 characters.
        if (i == kEchoBytes) {
            out += "...";
            break;
        }
        // Unsigned, because a negative char would shift to a negative index into kHex below.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

bool IsThere(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The start of the file, as far as settings can reach and one byte beyond, so that a huge file
// does not fill the memory and is seen to be larger.
HostStatus ReadSettingsStart(const std::string& path, std::string& text) {
    text.clear();
    int fd = -1;
    if (const HostStatus opened = OpenHostFile(path, O_RDONLY, 0, fd); !opened.ok()) {
        return opened;
    }
    text.assign(kMaxSettingsBytes + 1, '\0');
    size_t have = 0;
    HostStatus status;
    while (have < text.size()) {
        size_t got = 0;
        status = ReadSome(fd, text.data() + have, text.size() - have, got);
        if (!status.ok() || got == 0) {
            break;
        }
        have += got;
    }
    close(fd);
    text.resize(have);
    return status;
}

} // namespace

MachineSettings ParseMachineSettings(std::string_view text, std::string_view sourceName,
                                     std::ostream& warnings) {
    MachineSettings settings;
    int lineNumber = 0;
    int warningCount = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;

        const std::string_view line = Trim(WithoutComment(Trim(raw)));
        if (line.empty()) {
            continue;
        }
        const auto warn = [&](const std::string& what) {
            if (++warningCount <= kMaxSettingsWarnings) {
                warnings << sourceName << ":" << lineNumber << ": " << what << "\n";
            }
        };
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            warn("expected key = value: " + Echo(line));
            continue;
        }
        const std::string key = Lower(Trim(line.substr(0, equals)));
        std::string_view value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        const auto badValue = [&](std::string_view expected) {
            warn("bad value for " + Echo(key) + " (" + std::string(expected) + "): " + Echo(value));
        };

        if (key == "scale") {
            if (const auto scale = ParseScale(value)) {
                settings.scale = *scale;
            } else {
                badValue("0 to " + std::to_string(kMaxWindowScale));
            }
        } else if (key == "renderer") {
            const std::string v = Lower(value);
            if (v == "software") {
                settings.renderer = MachineSettings::Renderer::Software;
            } else if (v == "gpu") {
                settings.renderer = MachineSettings::Renderer::Gpu;
            } else {
                badValue("software or gpu");
            }
        } else if (key == "palette") {
            const std::string v = Lower(value);
            if (v == "standard") {
                settings.palette = MachineSettings::Palette::Standard;
            } else if (v == "high-contrast") {
                settings.palette = MachineSettings::Palette::HighContrast;
            } else {
                badValue("standard or high-contrast");
            }
        } else if (key == "fullscreen" || key == "mouse" || key == "sound") {
            const auto flag = ParseBool(value);
            if (!flag) {
                badValue("yes or no");
                continue;
            }
            bool& target = key == "fullscreen" ? settings.fullScreen
                           : key == "mouse"    ? settings.mousePresent
                                               : settings.sound;
            target = *flag;
        } else if (key == "lpt1") {
            if (ParsePrinterDestination(value)) {
                settings.lpt1 = std::string(value);
            } else {
                badValue("auto, file:PATH, device:PATH, lp or lp:DEST");
            }
        } else if (key == "erase") {
            if (Lower(value) == "trash") {
                settings.erase = EraseMode::Trash;
            } else if (Lower(value) == "delete") {
                settings.erase = EraseMode::Delete;
            } else {
                badValue("trash or delete");
            }
        } else if (key.size() == 4 && key.starts_with("com") && key[3] >= '1' && key[3] <= '4') {
            if (ParseComDevice(value)) {
                settings.com[static_cast<size_t>(key[3] - '1')] = std::string(value);
            } else {
                badValue("a device path such as /dev/ttyUSB0, sim or none");
            }
        } else if (key == "dial_log") {
            settings.dialLog = std::string(value);
        } else {
            warn("unknown key " + Echo(key));
        }
    }
    if (warningCount > kMaxSettingsWarnings) {
        warnings << sourceName << ": " << warningCount - kMaxSettingsWarnings
                 << " more warnings not shown\n";
    }
    return settings;
}

const std::array<uint32_t, 16>& PaletteColours(MachineSettings::Palette palette) {
    return palette == MachineSettings::Palette::HighContrast ? kHighContrastPalette
                                                             : kDefaultPalette;
}

std::optional<std::string> FindMachineSettingsFile() {
    const std::string local(kSettingsFileName);
    if (IsThere(local)) {
        return local;
    }
    std::string configHome;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        configHome = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        configHome = std::string(home) + "/.config";
    } else {
        return std::nullopt;
    }
    std::string path = configHome + "/quillbook/" + std::string(kSettingsFileName);
    if (IsThere(path)) {
        return path;
    }
    return std::nullopt;
}

MachineSettings LoadMachineSettings(std::ostream& warnings) {
    const auto path = FindMachineSettingsFile();
    if (!path) {
        return MachineSettings{};
    }
    std::string text;
    if (const HostStatus read = ReadSettingsStart(*path, text); !read.ok()) {
        warnings << *path << ": cannot be read (" << read.Reason()
                 << "); using the built-in settings\n";
        return MachineSettings{};
    }
    if (text.size() > kMaxSettingsBytes) {
        warnings << *path << ": only the first " << kMaxSettingsBytes / 1024 << " KB are read\n";
        text.resize(text.rfind('\n', kMaxSettingsBytes) == std::string::npos
                        ? 0
                        : text.rfind('\n', kMaxSettingsBytes) + 1);
    }
    return ParseMachineSettings(text, *path, warnings);
}

} // namespace qb
