// Work on many files of one folder at once, for the programs' reports that read a notes
// folder and end (the agenda, the search, the iCalendar file):
//
// - Looking up a few DOS names once in a directory that may hold thousands of files: one pass
//   over the host directory that keeps only the entries asked about. DosFiles first builds its
//   listing of every entry (indexed, so that later questions are cheap); for a program that
//   asks a few questions and ends, building it costs more than the questions.
//   Names match as DosFiles matches a plain name: a-z as A-Z, regular files only (a link
//   counts as what it points to); of names that differ only in case the exact spelling wins,
//   and otherwise the first in DosFiles's order (byte order).
// - Reading thousands of small files, several at a time: each read is a few host calls that
//   mostly wait on the host, so that the whole run takes a fraction of reading them in turn.
#pragma once

#include "host/host_io.h"

#include <string>
#include <vector>

namespace qb {

struct ProbedNames {
    // Why the directory could not be read; a missing directory holds no files and is no
    // error.
    HostStatus status;
    // For each name asked about, in order: the host path of its file, or "" when there is
    // none. A name with a wildcard or a folder in it, or longer than DosFiles takes, has none.
    std::vector<std::string> paths;
};

ProbedNames ProbeNames(const std::string& directory, const std::vector<std::string>& names);

// The whole of a host file into `bytes`, as DosFiles::ReadWholeFile reads the file it found; a
// regular file only (OpenHostFile), so that a pipe in its place never stops the reader.
HostStatus ReadHostPath(const std::string& path, std::string& bytes);

struct HostFileRead {
    HostStatus status;
    std::string bytes;
};

// The whole of every file, in the order of `paths`, read by up to kMaxReadThreads threads
// (never more than the host has processors), each taking the next files not yet taken. Made
// for files a folder listing has just found regular: each is opened without being looked at
// first, and only what is then no regular file, or cannot be read, is read again as
// ReadHostPath reads it, for the same result. More readers cost more time in the host's locks
// than they save.
inline constexpr unsigned kMaxReadThreads = 4;
std::vector<HostFileRead> ReadHostFiles(const std::vector<std::string>& paths);

} // namespace qb
