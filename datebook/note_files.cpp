// The note files: names, loading, saving beside-and-rename or in place, deleting.
#include "note_files.h"

#include "calendar_dates.h"
#include "dos/dos_text.h"
#include "host/program_end.h"
#include "toolkit.h"
#include "windows.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace qb {

// Builds the name of a day's note and carries its text between the host file and the line list in
// memory. LocateNote fixes the host path once; LoadNote then fills the lines, the tail and the
// file stamp, and NoteBytes joins lines and tail again for WriteNoteFile and SaveNote.
// ChangedOnDisk compares the stamp taken at loading with the file as it is now, so its answer
// means something only after LoadNote. Saving takes the note as const and leaves that stamp as it
// was.
std::string NoteYearDigits(int16_t year) {
    if (year >= 10) {
        const std::string digits = std::to_string(year);
        return digits.substr(digits.size() - 2);
    }
    // A C++ remainder keeps the sign of the dividend, hence the added 100 and the second
    // remainder: year -101 gives -1, then 99, then J9.
    const int inCentury = ((year % 100) + 100) % 100;
    return {static_cast<char>('A' + inCentury / 10), static_cast<char>('0' + inCentury % 10)};
}

std::string NoteFileName(NoteKind kind, int16_t month, int16_t day, int16_t year,
                         const std::string& prefix) {
    std::string mon = MonthName(month).substr(0, 3);
    // Only a to z are changed, by a plain range test, so the name does not depend on the locale.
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

namespace {

// Why a given name that fits several files stands for none of them.
std::string SeveralFilesText(const std::vector<std::string>& candidates) {
    std::string text = "it could be ";
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (i > 0) {
            text += i + 1 == candidates.size() ? " or " : ", ";
        }
        text += candidates[i];
    }
    return text + "; give its name exactly as it is written";
}

} // namespace

NoteFile LocateNote(DosFiles& files, const std::string& name, NoteNaming naming) {
    NoteFile note;
    note.name = name;
    if (naming == NoteNaming::Dos) {
        note.hostPath = files.HostPathOf(name);
        note.linkedTo = LinkedFileOf(note.hostPath);
        return note;
    }
    GivenName given = files.LookUpGivenName(name);
    if (!given.candidates.empty()) {
        throw FatalError("Cannot edit " + name + ": " + SeveralFilesText(given.candidates));
    }
    note.hostPath = std::move(given.hostPath);
    note.linkedTo = LinkedFileOf(note.hostPath);
    return note;
}

std::optional<std::string> NoteNameRefusal(DosFiles& files, const std::string& name) {
    if (HasWildcards(name)) {
        return "a name with * or ? stands for many files, not for one note";
    }
    const GivenName given = files.LookUpGivenName(name);
    if (!given.candidates.empty()) {
        return SeveralFilesText(given.candidates);
    }
    const HostFileInfo info = InspectHostFile(given.hostPath);
    switch (info.kind) {
    case HostFileKind::Missing:
        return std::nullopt;
    case HostFileKind::Directory:
        return "it is a folder";
    case HostFileKind::Other:
        return "it is a device, a pipe or a socket, not a file";
    case HostFileKind::Unreachable:
        return info.status.Reason();
    case HostFileKind::Regular:
        break;
    }
    std::string bytes;
    if (const HostStatus read = ReadHostFile(given.hostPath, bytes, kMaxNoteBytes); !read.ok()) {
        return read.error == EFBIG ? read.Reason() + ", more than a note can hold" : read.Reason();
    }
    return std::nullopt;
}

void LoadNote(NoteFile& note, NoteLines& lines) {
    lines.assign(kNoteListSize, std::string());
    note.tail.clear();
    note.loaded = FileStamp{};
    note.oldTextCopies.clear();
    const HostFileInfo info = InspectHostFile(note.hostPath);
    if (info.kind == HostFileKind::Missing || info.kind == HostFileKind::Directory ||
        info.kind == HostFileKind::Other) {
        // Nothing that holds a note: it starts empty, and a save says why it cannot be kept.
        return;
    }
    std::string bytes;
    const HostStatus read = info.kind == HostFileKind::Unreachable
                                ? info.status
                                : ReadHostFile(note.hostPath, bytes, kMaxNoteBytes);
    if (!read.ok()) {
        throw FatalError("Cannot read " + note.name + ": " + read.Reason() +
                         (read.error == EFBIG ? ", more than a note can hold" : ""));
    }
    note.loaded = info.stamp;
    note.oldTextCopies = InterruptedSaveCopies(note.hostPath);
    DosLines split = SplitDosLines(bytes, kNoteLastLine);
    for (size_t i = 0; i < split.lines.size(); ++i) {
        lines[i + 1] = std::move(split.lines[i]);
    }
    if (split.more) {
        note.tail = bytes.substr(split.rest);
    }
}

NoteFile LoadNote(DosFiles& files, const std::string& name, NoteLines& lines, NoteNaming naming) {
    NoteFile note = LocateNote(files, name, naming);
    LoadNote(note, lines);
    return note;
}

std::string NoteBytes(const NoteFile& note, const NoteLines& lines, int16_t count) {
    // An empty list is tested first because size() - 1 would wrap round. A list of 41 entries
    // gives 40.
    const int16_t listed =
        static_cast<int16_t>(std::min<size_t>(kNoteLastLine, lines.empty() ? 0 : lines.size() - 1));
    // Without a tail, count is held to the list: with 159 lines listed, 200 gives 159 and -1 gives
    // 0. With a tail, count is ignored.
    const int16_t last = note.tail.empty() ? std::clamp<int16_t>(count, 0, listed) : listed;
    std::string text;
    for (int16_t i = 1; i <= last; ++i) {
        text += lines[static_cast<size_t>(i)];
        text += "\r\n";
    }
    if (!note.tail.empty()) {
        // The tail starts at line 160, so the lines before it are all written, empty or not.
        for (int16_t i = last; i < kNoteLastLine; ++i) {
            text += "\r\n";
        }
        text += note.tail;
    }
    return text;
}

namespace {

// Why a save found no file and could not make one: the host's words, or, when the name has a
// folder and that folder is not there, that it is missing, named as the name gives it.
std::string MissingFileReason(const NoteFile& note, const HostStatus& status) {
    const size_t nameCut = note.name.find_last_of("/\\");
    const size_t pathCut = note.hostPath.rfind('/');
    if (nameCut == std::string::npos || pathCut == std::string::npos) {
        return status.Reason();
    }
    const std::string hostFolder = pathCut == 0 ? "/" : note.hostPath.substr(0, pathCut);
    if (InspectHostFile(hostFolder).kind != HostFileKind::Missing) {
        return status.Reason();
    }
    return "the folder " + note.name.substr(0, nameCut) + " is missing";
}

} // namespace

NoteSaveResult WriteNoteFile(const NoteFile& note, const NoteLines& lines, int16_t count) {
    const HostStatus status =
        ReplaceHostFile(note.hostPath, NoteBytes(note, lines, count), note.linkedTo);
    return NoteSaveResult{status.ok(), status.error == ENOENT ? MissingFileReason(note, status)
                                                              : status.Reason()};
}

NoteSaveResult SaveNote(Toolkit& tk, const NoteFile& note, const NoteLines& lines, int16_t count) {
    DrawWindow(tk, {100, 80, 540, 160}, looks::kRedMessage);
    DrawText(tk, "  Saving Note.      Please Wait !!", 141, 113, 2, colours::kBrightRed, 10, 0, 0);
    NoteSaveResult result = WriteNoteFile(note, lines, count);
    // Done whether or not the write succeeded. WriteNoteFile and DeleteNote do not make this call,
    // so whoever uses them directly has to.
    tk.pc.files().Invalidate();
    return result;
}

bool ChangedOnDisk(const NoteFile& note) {
    const HostFileInfo now = InspectHostFile(note.hostPath);
    return now.stamp != note.loaded;
}

NoteDeleteResult DeleteNote(const NoteFile& note, EraseMode mode) {
    NoteDeleteResult result;
    const EraseResult erased = EraseHostFile(note.hostPath, mode);
    // A missing file sets neither field, so a caller that looks only at refused goes on as if the
    // note had been deleted.
    if (erased.outcome == Erased::Trashed || erased.outcome == Erased::Deleted) {
        result.deleted = true;
    } else if (erased.outcome != Erased::Missing) {
        result.refused = erased.status.Reason();
    }
    return result;
}

} // namespace qb
