// The note files: names, loading, saving beside-and-rename, deleting.
#include "note_files.h"

#include "calendar_dates.h"
#include "dos_text.h"
#include "program_end.h"
#include "toolkit.h"
#include "windows.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace qb {

std::string NoteYearDigits(int16_t year) {
    if (year >= 10) {
        const std::string digits = std::to_string(year);
        return digits.substr(digits.size() - 2);
    }
    const int inCentury = ((year % 100) + 100) % 100;
    return {static_cast<char>('A' + inCentury / 10), static_cast<char>('0' + inCentury % 10)};
}

std::string NoteFileName(NoteKind kind, int16_t month, int16_t day, int16_t year,
                         const std::string& prefix) {
    std::string mon = MonthName(month).substr(0, 3);
    std::transform(mon.begin(), mon.end(), mon.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    const std::string dayText = std::to_string(day);
    switch (kind) {
    case NoteKind::Daily:
        return prefix + mon + dayText + NoteYearDigits(year) + ".NOT";
    case NoteKind::Monthly:
        return prefix + "MMM" + dayText + "YY.NOT";
    case NoteKind::Yearly:
        return prefix + mon + dayText + "YY.NOT";
    }
    return {};
}

void LoadNote(DosFiles& files, const std::string& name, NoteLines& lines) {
    lines.assign(kNoteListSize, std::string());
    FileContents file = files.ReadWholeFile(name);
    if (!file.found) {
        return;
    }
    if (!file.status.ok()) {
        throw FatalError("Cannot read " + name + ": " + file.status.Reason());
    }
    DosLines split = SplitDosLines(file.bytes, kNoteLastLine);
    for (size_t i = 0; i < split.lines.size(); ++i) {
        lines[i + 1] = std::move(split.lines[i]);
    }
}

NoteSaveResult WriteNoteFile(DosFiles& files, const std::string& name, const NoteLines& lines,
                             int16_t count) {
    const int16_t listed =
        static_cast<int16_t>(std::min<size_t>(kNoteLastLine, lines.empty() ? 0 : lines.size() - 1));
    const int16_t last = std::clamp<int16_t>(count, 0, listed);
    std::string text;
    for (int16_t i = 1; i <= last; ++i) {
        text += lines[static_cast<size_t>(i)];
        text += "\r\n";
    }
    const HostStatus status =
        files.ReplaceFile(name, [&text](const std::optional<std::string>& old) {
            // The old file's lines after the 159th, which the note never held, follow as they
            // stand.
            if (old) {
                const DosLines split = SplitDosLines(*old, kNoteLastLine);
                if (split.more) {
                    text.append(*old, split.rest, std::string::npos);
                }
            }
            return std::move(text);
        });
    return NoteSaveResult{status.ok(), status.Reason()};
}

NoteSaveResult SaveNote(Toolkit& tk, const std::string& name, const NoteLines& lines,
                        int16_t count) {
    DrawWindow(tk, {100, 80, 540, 160}, looks::kRedMessage);
    DrawText(tk, "  Saving Note.      Please Wait !!", 141, 113, 2, colours::kBrightRed, 10, 0, 0);
    return WriteNoteFile(tk.pc.files(), name, lines, count);
}

void DeleteNote(DosFiles& files, const std::string& name, EraseMode mode) {
    if (!files.FileExists(name)) {
        return;
    }
    const EraseResult erased = EraseFile(files, name, mode);
    if (erased.outcome == Erased::Failed) {
        throw FatalError("Cannot delete " + name + " (DOS error " +
                         std::to_string(erased.dosError) + ")");
    }
}

} // namespace qb
