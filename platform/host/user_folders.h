// The folders of the user's desktop session that the programs work in when started from the
// desktop rather than from a terminal: the notes folder, found from the environment as the
// XDG base directories lay it out, the step that makes it the current directory, and a
// folder's one resolved path.
#pragma once

#include "host/host_io.h"

#include <optional>
#include <string>
#include <vector>

namespace qb {

// The user's notes folder: $QUILLBOOK_NOTES when set and not empty, else
// $XDG_DATA_HOME/quillbook/notes when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/quillbook/notes. None when the environment names no home at all.
std::optional<std::string> NotesFolder();

// Makes `folder` the current directory, creating it first, with any folders above it that are
// missing, when it does not exist (new folders are private to the user: mode 0700 before the
// umask). The status is the host's error for the step that failed.
HostStatus EnterFolder(const std::string& folder);

// Makes `folder` the current directory when it exists, creating nothing: ENOENT when it, or a
// folder above it, is missing.
HostStatus EnterExistingFolder(const std::string& folder);

// The folder's absolute path with every link and "." or ".." resolved, the one name a folder
// has however it was reached; none when it cannot be found (it is gone, or a folder above it
// cannot be searched).
std::optional<std::string> ResolvedFolder(const std::string& folder);

// The folder that the dialer's set-up script worked in before it used the notes folder:
// $HOME/quillbook-notes. None when HOME is not set.
std::optional<std::string> EarlierDialerFolder();

// Of `names`, those that `folder` holds and the current directory does not, in their order.
std::vector<std::string> NamesOnlyIn(const std::string& folder,
                                     const std::vector<std::string>& names);

} // namespace qb
