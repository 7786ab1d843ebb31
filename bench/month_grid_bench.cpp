// The calendar's month grid: DrawMonthGrid for a 31-day month (January 1993) with the current
// directory holding a few or many note files. The grid looks up three note files per day, so
// its cost must not grow with the size of the notes directory.
#include "datebook.h"
#include "headless_machine.h"
#include "host/data_folder.h"
#include "main_screen.h"
#include "startup.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A scratch directory with `count` note files, current while the object lives. About one
// file in ten is a note of January 1993 or of a 5th, so that some indicators light.
class NotesDirectory {
public:
    explicit NotesDirectory(int count) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillbook-grid-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
        static const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                        "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        for (int i = 0; i < count; ++i) {
            const int day = i % 31 + 1;
            std::string name;
            if (i % 10 == 0) {
                name = "JAN" + std::to_string(day) + "93.NOT";
            } else if (i % 10 == 1) {
                name = "MMM" + std::to_string(day) + "YY.NOT";
            } else {
                // Daily notes of other days and years, all distinct.
                name = std::string(kMonths[(i / 31) % 12]) + std::to_string(day) +
                       std::to_string(10 + i / 372 % 90) + "_" + std::to_string(i) + ".NOT";
            }
            std::ofstream(std::filesystem::path(path_) / name) << "note\r\n";
        }
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~NotesDirectory() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }

private:
    std::string path_;
    std::filesystem::path previous_;
};

void BM_DrawMonthGrid(benchmark::State& state) {
    NotesDirectory notes(static_cast<int>(state.range(0)));
    qb::HeadlessMachine pc(qb::LocalTime{1993, 1, 5, 10, 0, 0, 0});
    qb::Datebook db(pc, qb::DataFolderFor(qb::ExecutablePath()));
    qb::StartUp(db, "");
    for (auto _ : state) {
        qb::DrawMonthGrid(db, 1, 5, 1993);
        benchmark::DoNotOptimize(db.cells.day.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawMonthGrid)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
