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
// - A folder listed once and every file it lists read, for a report that reads them all: one
//   pass over the directory, and each file opened relative to it by readers that do not wait
//   on one another in the host.
#pragma once

#include "host/host_io.h"

#include <functional>
#include <string>
#include <string_view>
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

// A file of a folder as a DOS file search lists it: its DOS name (a-z as A-Z), and the host
// name of the one file it stands for.
struct FolderFile {
    std::string dosName;
    std::string hostName;
};

// One pass over a host directory for a report that lists it and reads what it lists: every
// regular file with a DOS name (IsDosFileName; a link counts as what it points to) whose DOS
// name `keep` takes, as DosFiles::Matches lists them (names that differ only in case are one
// file) and Resolve finds them (the exact spelling, else the first in byte order), in the
// host's order. A directory that is missing or cannot be read holds none, as DosFiles lists
// it. `keep` is asked before the host is (what a link leads to), so that what it refuses costs
// no host call.
std::vector<FolderFile> ListFolderFiles(const std::string& directory,
                                        const std::function<bool(std::string_view)>& keep);

// Takes one file read by ReadFolderFiles: which of the readers (0 to the count given, less one)
// read it, its place in the list, how reading it went, and its bytes, good only for the call.
using FolderFileTaker = std::function<void(unsigned reader, size_t index, const HostStatus& status,
                                           std::string_view bytes)>;

// The host name, in the folder, of the file to read at a place of the list.
using FolderFileName = std::function<const std::string&(size_t index)>;

// The whole of each of `count` files of `directory` (named by `nameOf`), each handed to `take`
// once, by up to `readers` threads at a time (never more than the host has processors), so
// that `take` must only touch what belongs to its reader and its index. Each reader reads into
// one buffer of its own, which holds the largest file it has read, and opens the files
// relative to the folder. Made for files ListFolderFiles has just found regular: each is read
// with one read at its start, and only a read that fails, finds nothing or fills the buffer
// looks what the file is. What cannot be read is read again as ReadHostPath reads it, for the
// same result, and so is what has taken a listed file's place since (a pipe, a terminal, a
// folder, /dev/null or /dev/zero), save a device that can be read at a place and gives a few
// bytes, which is read as a file.
void ReadFolderFiles(const std::string& directory, size_t count, const FolderFileName& nameOf,
                     unsigned readers, const FolderFileTaker& take);

} // namespace qb
