// Benchmarks of DOS-style file lookups in a large directory: the month grid asks whether a
// note exists for every cell on every redraw, so an exact name must stay a hash lookup. And a
// folder of 100,000 names (notes and other files, short names and long ones): the listing read
// once, beside the bare reading of the same directory with no listing kept, the floor it
// stands on; a lookup, hit or miss; a name beyond 8.3 in another case; counting the notes.
#include "dos/dos_files.h"

#include <benchmark/benchmark.h>

#include <dirent.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFileCount = 10'000;

// A directory of kFileCount note files (lower-case on disk, asked for in upper case), removed
// when it goes. Its time stamp is moved back so that the cached listing is trusted from the
// first call, as it is for a directory that nobody is changing.
class NoteDirectory {
public:
    NoteDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qbbench.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        path_ = pattern;
        for (int i = 0; i < kFileCount; ++i) {
            std::ofstream(path_ + "/" + OnDisk(i)) << "x";
        }
        timespec aged{};
        clock_gettime(CLOCK_REALTIME, &aged);
        aged.tv_sec -= 3600;
        const timespec times[2] = {aged, aged};
        utimensat(AT_FDCWD, path_.c_str(), times, 0);
    }
    ~NoteDirectory() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    const std::string& path() const { return path_; }

    static std::string OnDisk(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%05d.not", i);
        return name;
    }
    // Even queries hit an existing file, odd ones miss.
    static std::string Query(int i) {
        char name[16];
        std::snprintf(name, sizeof name, (i % 2 == 0) ? "N%05d.NOT" : "M%05d.NOT", i);
        return name;
    }

private:
    std::string path_;
};

void BM_FileExistsManyFiles(benchmark::State& state) {
    NoteDirectory dir;
    if (dir.path().empty()) {
        state.SkipWithError("cannot create the directory");
        return;
    }
    qb::DosFiles files(dir.path());
    std::vector<std::string> queries;
    for (int i = 0; i < 1000; ++i) {
        queries.push_back(NoteDirectory::Query(i * 7));
    }
    files.FileExists(queries[0]); // the first call reads the listing
    size_t next = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        hits += files.FileExists(queries[next]) ? 1 : 0;
        next = (next + 1) % queries.size();
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hit_ratio"] =
        benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FileExistsManyFiles)->Unit(benchmark::kNanosecond);

// A wildcard pattern scans the cached listing: the note erase screen's count of *.NOT files.
void BM_CountNotesManyFiles(benchmark::State& state) {
    NoteDirectory dir;
    if (dir.path().empty()) {
        state.SkipWithError("cannot create the directory");
        return;
    }
    qb::DosFiles files(dir.path());
    for (auto _ : state) {
        qb::FileSearch search;
        int count = 0;
        for (int16_t r = files.FindFirst("*.NOT", search); r == qb::kDosOk;
             r = files.FindNext(search)) {
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_CountNotesManyFiles)->Unit(benchmark::kMicrosecond);

// A directory of 100,000 names, removed when the program ends: 37,200 daily notes (every
// month, day 1-31, years 00-99; a third of them in lower case), 403 monthly and yearly notes,
// 31,198 other files with DOS names (IMG12345.JPG) and 31,199 with long ones.
class BigFolder {
public:
    static constexpr int kNames = 100'000;

    static const BigFolder& Get() {
        static const BigFolder folder;
        return folder;
    }
    const std::string& path() const { return path_; }
    // Note names asked for in upper case, as the month grid asks: half of them there.
    const std::vector<std::string>& queries() const { return queries_; }

    BigFolder(const BigFolder&) = delete;
    BigFolder& operator=(const BigFolder&) = delete;

private:
    BigFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qbbig.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        path_ = pattern;
        static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                              "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        int made = 0;
        const auto make = [&](const std::string& name) {
            const int fd = open((path_ + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0) {
                close(fd);
                ++made;
            }
        };
        char name[64];
        for (int year = 0; year < 100; ++year) {
            for (int month = 0; month < 12; ++month) {
                for (int day = 1; day <= 31; ++day) {
                    std::snprintf(name, sizeof name, "%s%d%02d.NOT", kMonths[month], day, year);
                    std::string spelled = name;
                    if (made % 3 == 0) {
                        spelled = qb::DosUpper(spelled);
                        for (char& c : spelled) {
                            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                        }
                    }
                    make(spelled);
                    if (year % 2 == 0 && queries_.size() < 2000) {
                        queries_.push_back(name);
                    }
                }
            }
        }
        for (int day = 1; day <= 31; ++day) {
            std::snprintf(name, sizeof name, "MMM%dYY.NOT", day);
            make(name);
            for (const char* month : kMonths) {
                std::snprintf(name, sizeof name, "%s%dYY.NOT", month, day);
                make(name);
            }
        }
        for (int i = 0; made < kNames; ++i) {
            if (i % 2 == 0) {
                std::snprintf(name, sizeof name, "IMG%05d.JPG", i);
            } else {
                std::snprintf(name, sizeof name, "Photo 2021-03-04 10.11.12 (%d).jpeg", i);
            }
            make(name);
        }
        // Misses: notes of years the folder has none of, in between the hits.
        for (size_t i = 0; i < queries_.size(); i += 2) {
            queries_[i].replace(queries_[i].size() - 6, 2, "XX");
        }
    }
    ~BigFolder() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }

    std::string path_;
    std::vector<std::string> queries_;
};

// The listing of the big folder, read afresh each time: what the first note light at start
// costs.
void BM_ListBigFolder(benchmark::State& state) {
    const BigFolder& folder = BigFolder::Get();
    qb::DosFiles files(folder.path());
    for (auto _ : state) {
        files.Invalidate();
        benchmark::DoNotOptimize(files.FileExists("JAN593.NOT"));
    }
    state.counters["names"] = BigFolder::kNames;
}
BENCHMARK(BM_ListBigFolder)->Unit(benchmark::kMillisecond);

// The floor beneath it: the same directory read with nothing kept (a link or an unknown type
// is looked at, as the listing looks at it).
void BM_ReadBigFolderOnly(benchmark::State& state) {
    const BigFolder& folder = BigFolder::Get();
    for (auto _ : state) {
        DIR* dir = opendir(folder.path().c_str());
        size_t entries = 0;
        while (const dirent* d = readdir(dir)) {
            if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
                struct stat st {};
                fstatat(dirfd(dir), d->d_name, &st, 0);
            }
            ++entries;
        }
        closedir(dir);
        benchmark::DoNotOptimize(entries);
    }
    state.counters["names"] = BigFolder::kNames;
}
BENCHMARK(BM_ReadBigFolderOnly)->Unit(benchmark::kMillisecond);

void BM_FileExistsBigFolder(benchmark::State& state) {
    const BigFolder& folder = BigFolder::Get();
    qb::DosFiles files(folder.path());
    const std::vector<std::string>& queries = folder.queries();
    files.FileExists(queries[0]);
    size_t next = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        hits += files.FileExists(queries[next]) ? 1 : 0;
        next = next + 1 == queries.size() ? 0 : next + 1;
    }
    state.counters["hit_ratio"] =
        benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FileExistsBigFolder)->Unit(benchmark::kNanosecond);

// A long name asked for in another case than on disk: read from the folder once, then kept.
void BM_ResolveLongNameBigFolder(benchmark::State& state) {
    const BigFolder& folder = BigFolder::Get();
    qb::DosFiles files(folder.path());
    const std::string name = "PHOTO 2021-03-04 10.11.12 (12345).JPEG";
    if (!files.Resolve(name)) {
        state.SkipWithError("the long name is not found");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(files.Resolve(name));
    }
}
BENCHMARK(BM_ResolveLongNameBigFolder)->Unit(benchmark::kNanosecond);

// The first search of the big folder as the erase screen makes it: the listing read and its
// names put in order once, beside BM_ListBigFolder, the reading alone.
void BM_ListAndCountNotesBigFolder(benchmark::State& state) {
    const BigFolder& folder = BigFolder::Get();
    qb::DosFiles files(folder.path());
    for (auto _ : state) {
        files.Invalidate();
        benchmark::DoNotOptimize(files.Matches("*.NOT").size());
    }
}
BENCHMARK(BM_ListAndCountNotesBigFolder)->Unit(benchmark::kMillisecond);

// The erase screen's count of *.NOT in the big folder once it is in order: 37,603 notes
// found, once each.
void BM_CountNotesBigFolder(benchmark::State& state) {
    const BigFolder& folder = BigFolder::Get();
    qb::DosFiles files(folder.path());
    int count = 0;
    for (auto _ : state) {
        qb::FileSearch search;
        count = 0;
        for (int16_t r = files.FindFirst("*.NOT", search); r == qb::kDosOk;
             r = files.FindNext(search)) {
            ++count;
        }
        benchmark::DoNotOptimize(count);
    }
    state.counters["notes"] = count;
}
BENCHMARK(BM_CountNotesBigFolder)->Unit(benchmark::kMillisecond);

} // namespace
