// Benchmarks of DOS-style file lookups in a large directory: the month grid asks whether a
// note exists for every cell on every redraw, so an exact name must stay a hash lookup.
#include "dos/dos_files.h"

#include <benchmark/benchmark.h>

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

} // namespace
