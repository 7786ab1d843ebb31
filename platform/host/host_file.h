// One host file named by its path, for the programs' whole-file work: what the path names
// (a file, a folder, something else), the file's identity, size and time, and its read-only
// mark; opening it, and never anything else in its place; reading it whole within a limit;
// replacing it so that no failure leaves less than the old file behind; deleting exactly it;
// and the rescue copy that keeps unsaved text when a program has to end.
//
// The read-only mark is the owner's write bit, as DOS's read-only attribute is the file's own:
// a file without it is neither replaced nor deleted, whoever runs the program (root too).
#pragma once

#include "host/host_io.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qb {

enum class HostFileKind {
    Missing,     // nothing of that name (its folder may be missing too)
    Regular,     // a file, possibly through a link
    Directory,   // a folder
    Other,       // a device, a pipe or a socket
    Unreachable, // the path cannot be looked at (a folder on it is closed or not a folder)
};

// What tells that another program replaced, rewrote or removed a file: its identity (device
// and inode), its size and its modification time. Equal stamps mean the same file unchanged.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

struct HostFileInfo {
    HostFileKind kind = HostFileKind::Missing;
    FileStamp stamp;       // exists only for a Regular file
    bool readOnly = false; // no write bit for the owner
    uint64_t links = 0;    // names the file has (hard links)
    HostStatus status;     // why it is Unreachable
};

// What the path names, following links (a dangling link names nothing).
HostFileInfo InspectHostFile(const std::string& path);

// Opens the regular file at `path` (links followed) with open(2)'s `flags`; with O_CREAT a
// missing one is made with `mode`. This is how the platform opens the files that paths name, to
// read them, append to them or write them anew. It never waits: anything else where the file
// is expected is refused, before it is opened when the path shows it already, else right after
// the open that met it, so that nobody waits for a pipe's other end and a device the path
// shows is not opened. EISDIR "it is a folder"; EINVAL "it is not a regular file" (a pipe, a
// device, a socket). The descriptor is closed on exec and, once open, reads and writes as a
// blocking one. `fd` is -1 when the file is not opened.
HostStatus OpenHostFile(const std::string& path, int flags, int mode, int& fd);

// The whole of a regular file into `bytes`. A file of more than `maxBytes` is not read: EFBIG,
// saying how large it may be. The size is taken as the file is read, so a file that grows
// meanwhile is refused too.
HostStatus ReadHostFile(const std::string& path, std::string& bytes, size_t maxBytes);

// Replaces the file with `bytes`, or creates it. A link is followed: the file it names is
// replaced and the link stays; but not a link in a folder that everyone may write to and
// whose sticky bit keeps each user's files their own (/tmp), when it belongs neither to the
// user nor to the folder's owner (MayFollowLink): EACCES. Refused, with the file as it was:
// a read-only file; anything that is not a regular file.
//
// The usual way writes a fresh file beside the old one, flushes it to the disk and only then
// renames it over the old one, taking over its permission bits (and owner, where the host
// allows). A file with several names (hard links), or one whose folder refuses new files or
// the rename, is written in place instead, so that every name keeps showing the one file:
// first the space for the new length is reserved, so that a full disk fails before a byte
// changes, then the old text is copied into the state folder (NAME.old.DEVICE-INODE in
// RescueFolder(), then .1, .2, ... when taken, readable by its owner only) and flushed,
// then the new bytes are written and flushed and the file is cut to the new length, and only
// then is the copy removed. A save killed in between, or cut short by a power loss, so leaves
// the old text whole beside whatever part of the new one reached the file
// (InterruptedSaveCopies finds it); one that fails while writing keeps it too, and says
// where. Where the old text cannot be copied, or the file system cannot promise that a
// reserved overwrite never runs out of space (one that copies on write, or one that cannot
// reserve), the save is refused instead.
//
// Fresh files left behind by a save that was killed (hidden names beside the file that only
// this routine makes, of processes that no longer run) are removed first.
HostStatus ReplaceHostFile(const std::string& path, std::string_view bytes);

// The same for a file that was read before, from a path whose links led to `linkedWhenRead`
// then (what LinkedFileOf said). A link that was not there then, in the file's place or
// after one that was, is not followed: ELOOP, "a link appeared", and nothing changes.
HostStatus ReplaceHostFile(const std::string& path, std::string_view bytes,
                           const std::string& linkedWhenRead);

// Where the links of a path lead, link after link (a dangling one to the name it gives); the
// path itself when it is no link.
std::string LinkedFileOf(const std::string& path);

// Who owns a link and the folder it lies in, and who would follow it.
struct LinkOwners {
    uint32_t folderMode = 0; // the folder's permission bits, the sticky bit among them
    uint32_t folderOwner = 0;
    uint32_t linkOwner = 0;
    uint32_t user = 0; // the effective user
};

// The host's rule for links in shared folders, which a save keeps even where the host does
// not: a link in a folder that is both sticky and writable by everyone is followed only by
// its owner, or when it belongs to the folder's owner. So another user cannot make a save
// write to a file of ours through a link planted in /tmp.
bool MayFollowLink(const LinkOwners& owners);

// The copies of the file's old text (links followed) that in-place saves left in the state
// folder and did not remove: each was killed, lost its power or failed while writing, and
// the copy may be all that is left of the old text. A copy that a running save holds is not
// listed. Nothing is removed: the copies are for the user to look at.
std::vector<std::string> InterruptedSaveCopies(const std::string& path);

// For tests only: a routine that the in-place save calls once the new bytes are written and
// before they are flushed and the file is cut to its new length, the moment at which a crash
// leaves the new text followed by the end of the old one. None by default.
void SetInPlaceWriteHook(void (*hook)());

// Deletes exactly the file of that path (a link itself, not what it names). ENOENT when there
// is none; refused when it is read-only or not a regular file.
HostStatus DeleteHostFile(const std::string& path);

// Where a rescue copy went.
struct RescueCopy {
    std::string path; // empty when none could be written
    HostStatus status;
};

// Writes `bytes` to a new file that takes no existing name: PATH.save beside the file (then
// PATH.save.1, PATH.save.2, ... when taken), or, where that folder refuses, the same names in
// RescueFolder(). The file itself is not touched. The copy is readable by its owner only.
RescueCopy WriteRescueCopy(const std::string& path, std::string_view bytes);

// $XDG_STATE_HOME/quillbook, ~/.local/state/quillbook when that is not set; created when
// needed (owner only).
std::string RescueFolder();

} // namespace qb
