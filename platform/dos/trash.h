// Erasing a file so that the user can have it back: it goes to the desktop's trash, the home
// trash as freedesktop.org describes it ($XDG_DATA_HOME/Trash), which file managers
// list and restore from. Each trashed file has its record in the trash's info folder (where
// it came from and when it went), written before the file is moved, so that a trashed file
// is never without one. Where the trash lies on another file system than the file (a move
// would be a copy), or the machine settings say `erase = delete`, the file is deleted.
// Read-only files are neither trashed nor deleted.
#pragma once

#include "dos/dos_files.h"
#include "host/host_io.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace qb {

// What erasing does with a file: move it to the trash, or delete it.
enum class EraseMode { Trash, Delete };

// The home trash folder: $XDG_DATA_HOME/Trash when that is an absolute path, else
// $HOME/.local/share/Trash; none when neither variable helps.
std::optional<std::string> HomeTrashFolder();

// The name a trashed file gets when `name` is taken `attempt` times over (attempt 1 is the
// name itself): JAN593.NOT, JAN593.2.NOT, JAN593.3.NOT, ...; a name without an extension
// takes the number at its end (NOTES, NOTES.2).
std::string TrashCandidateName(std::string_view name, int attempt);

// A local path as the trash record's Path key writes it: every byte but the letters, digits,
// "-", "_", ".", "~" and "/" as %XX (upper-case hex).
std::string EscapeTrashPath(std::string_view path);

// The trash record of a file: the [Trash Info] group with the file's absolute path
// (escaped) and the deletion date as local time, YYYY-MM-DDThh:mm:ss.
std::string TrashInfoText(std::string_view absolutePath, const std::tm& deletedAt);

struct TrashResult {
    HostStatus status;            // 0 when the file is in the trash; else why not
    bool otherFileSystem = false; // the trash is on another file system: nothing was done
    // The trash failed, not the file: its folders, its record or the move into it, while the
    // file's own folder would have let the file go.
    bool trashRefused = false;
    std::string trashedName; // its name in the trash's files folder, once there
};

// Moves the host file `path` into the trash folder `trash`, creating the trash and its files
// and info folders (mode 0700) when missing. The record info/NAME.trashinfo is created
// exclusively, so that two erasures never take one NAME; a NAME already taken in either
// folder gives way to the next TrashCandidateName. When the move fails, the record goes again.
TrashResult MoveToTrash(const std::string& trash, const std::string& path);

// How EraseFile ended.
enum class Erased {
    Trashed,  // moved to the trash
    Deleted,  // deleted (erase = delete, no trash to be had, or one on another file system)
    Missing,  // no file of that name
    ReadOnly, // the file may not be written: it stays
    Failed,   // the trash or the delete failed: the file stays
};

struct EraseResult {
    Erased outcome = Erased::Failed;
    int16_t dosError = kDosOk; // the DOS error when not erased (also the file error number)
    HostStatus status;         // why not, when not erased
    std::string trashedName;   // when trashed
};

// The words of a trash that refused: "the trash refused it: " and the host's reason.
HostStatus TrashRefusal(const HostStatus& why);

// Erases the host file `path` as `mode` says; a link goes, not what it names. A read-only
// file (its owner may not write it, or the one a link names) is left alone. When the trash
// refuses the file, the status says so (TrashRefusal): the file stays, and it is not deleted
// instead: the settings ask for erased files to be kept.
EraseResult EraseHostFile(const std::string& path, EraseMode mode);

// Erases the file of that DOS name (a name, not a pattern) in `files`, as `mode` says. A
// read-only file (its owner may not write it) is left alone.
EraseResult EraseFile(DosFiles& files, std::string_view name, EraseMode mode);

} // namespace qb
