// Erasing a file so that the user can have it back: it goes to the desktop's trash as
// freedesktop.org describes it, which file managers list and restore from. A file on the file
// system of the home trash ($XDG_DATA_HOME/Trash) goes there; a file on another one (a USB
// stick, a second disk) goes to the trash of that volume, in its top folder, since a move
// between file systems would be a copy. Each trashed file has its record in the trash's info
// folder (where it came from and when it went), written before the file is moved, so that a
// trashed file is never without one. Where no trash can take a file, it stays: only the
// machine settings' `erase = delete` deletes for good. Read-only files are neither trashed
// nor deleted.
#pragma once

#include "dos/dos_files.h"
#include "host/host_io.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace qb {

// What erasing does with a file: move it to the trash, or delete it.
enum class EraseMode { Trash, Delete };

// The home trash folder: $XDG_DATA_HOME/Trash when that is an absolute path, else
// $HOME/.local/share/Trash; none when neither variable helps.
std::optional<std::string> HomeTrashFolder();

// The top folder of the volume that holds the host folder `folder`: the highest folder above
// it, or itself, on the same file system (where that file system is mounted); none when
// `folder` cannot be resolved.
std::optional<std::string> VolumeTopFolder(const std::string& folder);

struct VolumeTrash {
    HostStatus status;  // why the volume has no trash for the user
    std::string folder; // the trash, when it has one
};

// The trash of the user `uid` on the volume whose top folder is `topdir`: $topdir/.Trash/$uid
// where an administrator made $topdir/.Trash for all users (a folder with the sticky bit, not a
// link), else $topdir/.Trash-$uid. The one chosen is made when missing, with mode 0700 where the
// file system keeps modes (FAT and exFAT keep none: it is used as it comes). One that is there
// must be a folder of the user's own and no link: another user's would see what is trashed.
VolumeTrash VolumeTrashFolder(const std::string& topdir, uid_t uid);

// The name a trashed file gets when `name` is taken `attempt` times over (attempt 1 is the
// name itself): JAN593.NOT, JAN593.2.NOT, JAN593.3.NOT, ...; a name without an extension
// takes the number at its end (NOTES, NOTES.2).
std::string TrashCandidateName(std::string_view name, int attempt);

// A local path as the trash record's Path key writes it: every byte but the letters, digits,
// "-", "_", ".", "~" and "/" as %XX (upper-case hex).
std::string EscapeTrashPath(std::string_view path);

// The trash record of a file: the [Trash Info] group with the file's path as its trash
// records it (escaped: absolute in the home trash, below the volume's top folder in a volume's
// trash) and the deletion date as local time, YYYY-MM-DDThh:mm:ss.
std::string TrashInfoText(std::string_view recordedPath, const std::tm& deletedAt);

struct TrashResult {
    HostStatus status; // 0 when the file is in the trash; else why not
    // The trash failed, not the file: its folders, its record or the move into it, while the
    // file's own folder would have let the file go.
    bool trashRefused = false;
    std::string trashedName; // its name in the trash's files folder, once there
};

// Moves the host file `path` into the trash folder `trash`, creating the trash and its files
// and info folders (mode 0700) when missing. `topdir` is empty for the home trash, whose
// records hold absolute paths, and the volume's top folder for a volume's trash, whose records
// hold the path below it. A trash on another file system than the file is left as it was
// (EXDEV). The record info/NAME.trashinfo is created exclusively, so that two erasures never
// take one NAME; a NAME already taken in either folder gives way to the next
// TrashCandidateName. When the move fails, the record goes again.
TrashResult MoveToTrash(const std::string& trash, const std::string& path,
                        const std::string& topdir);

// How EraseFile ended.
enum class Erased {
    Trashed,  // moved to the trash
    Deleted,  // deleted (erase = delete)
    Missing,  // no file of that name
    ReadOnly, // the file may not be written: it stays
    Failed,   // no trash could take it, or the delete failed: the file stays
};

struct EraseResult {
    Erased outcome = Erased::Failed;
    int16_t dosError = kDosOk; // the DOS error when not erased (also the file error number)
    HostStatus status;         // why not, when not erased
    std::string trashedName;   // when trashed
};

// The words of a trash that refused: "the trash refused it: " and the host's reason.
HostStatus TrashRefusal(const HostStatus& why);

// Erases the host file `path` as `mode` says; a link goes, not what it names. In the trash
// mode it goes to the home trash when it lies on the home trash's file system, else to its
// volume's trash; where that trash cannot take it, or no home trash is known, it stays. When
// the trash refuses the file, the status says so (TrashRefusal): the file stays, and it is not
// deleted instead: the settings ask for erased files to be kept. A read-only file (its owner
// may not write it, or the one a link names) is left alone.
EraseResult EraseHostFile(const std::string& path, EraseMode mode);

// Erases the file of that DOS name (a name, not a pattern) in `files`, as `mode` says. A
// read-only file (its owner may not write it) is left alone.
EraseResult EraseFile(DosFiles& files, std::string_view name, EraseMode mode);

} // namespace qb
