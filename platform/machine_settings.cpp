// The host settings file: where it is looked for and how its `key = value` lines are read.
// Nothing in it is required; a line that cannot be used is reported and skipped, so a typo
// never stops the programs from starting.
#include "machine_settings.h"

#include "com_devices.h"
#include "printer_port.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace qb {

namespace {

constexpr std::string_view kSettingsFileName = "quillbook.ini";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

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
    if (error != std::errc() || end != value.data() + value.size() || scale < 0 ||
        scale > kMaxWindowScale) {
        return std::nullopt;
    }
    return scale;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

MachineSettings ParseMachineSettings(std::string_view text, std::string_view sourceName,
                                     std::ostream& warnings) {
    MachineSettings settings;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;

        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            continue;
        }
        const auto warn = [&](const std::string& what) {
            warnings << sourceName << ":" << lineNumber << ": " << what << "\n";
        };
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            warn("expected key = value: " + std::string(line));
            continue;
        }
        const std::string key = Lower(Trim(line.substr(0, equals)));
        std::string_view value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        const auto badValue = [&](std::string_view expected) {
            warn("bad value for " + key + " (" + std::string(expected) +
                 "): " + std::string(value));
        };

        if (key == "scale") {
            if (const auto scale = ParseScale(value)) {
                settings.scale = *scale;
            } else {
                badValue("0 to " + std::to_string(kMaxWindowScale));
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
                badValue("file:PATH, device:PATH, lp or lp:DEST");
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
            warn("unknown key " + key);
        }
    }
    return settings;
}

std::optional<std::string> FindMachineSettingsFile() {
    const std::string local(kSettingsFileName);
    if (IsFile(local)) {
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
    if (IsFile(path)) {
        return path;
    }
    return std::nullopt;
}

MachineSettings LoadMachineSettings(std::ostream& warnings) {
    const auto path = FindMachineSettingsFile();
    if (!path) {
        return MachineSettings{};
    }
    std::ifstream in(*path, std::ios::binary);
    std::string text;
    if (in) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!in.is_open() || in.bad()) {
        warnings << *path << ": cannot be read (" << std::strerror(errno)
                 << "); using the built-in settings\n";
        return MachineSettings{};
    }
    return ParseMachineSettings(text, *path, warnings);
}

} // namespace qb
