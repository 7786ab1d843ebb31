// Printing and erasing with a large notes folder: a year print into the file destination with
// 10,000 note files in the folder, every day of 1993 among them (92, 184 or 365 of them in the
// range, as the print starts in October, July or January), and opening the erase screen on
// 10,000 notes (count, list, first page drawn). The year print must cost in proportion to the
// notes it prints, not to the folder's size.
#include "bios/bios_keys.h"
#include "datebook.h"
#include "erase_screen.h"
#include "headless_machine.h"
#include "host/data_folder.h"
#include "note_files.h"
#include "print_menu.h"
#include "startup.h"
#include "support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kNotes = 10000;

// A scratch folder with 10,000 daily notes of three lines each, current while the object
// lives: every day of 1993, then the days of 1994, 1995, ... until the count is reached.
class NotesFolder {
public:
    NotesFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillbook-print-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
        int written = 0;
        for (int16_t year = 1993; written < kNotes; ++year) {
            for (int16_t month = 1; month <= 12 && written < kNotes; ++month) {
                for (int16_t day = 1; day <= qb::MonthLength(month, year) && written < kNotes;
                     ++day) {
                    const std::string name =
                        qb::NoteFileName(qb::NoteKind::Daily, month, day, year);
                    std::ofstream(std::filesystem::path(path_) / name)
                        << "Meeting with the bank at ten\r\nCall the plumber\r\n"
                           "Buy bread, milk and coffee\r\n";
                    ++written;
                }
            }
        }
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~NotesFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }

private:
    std::string path_;
    std::filesystem::path previous_;
};

int NotesFrom(int month) {
    int days = 0;
    for (int16_t m = static_cast<int16_t>(month); m <= 12; ++m) {
        days += qb::MonthLength(m, 1993);
    }
    return days;
}

void BM_PrintYear10kNotes(benchmark::State& state) {
    NotesFolder notes;
    const auto month = static_cast<int16_t>(state.range(0));
    qb::HeadlessMachine pc(qb::LocalTime{1993, month, 1, 10, 0, 0, 0});
    pc.idleLimitMicros = int64_t{1} << 60;
    qb::Datebook db(pc, qb::DataFolderFor(qb::ExecutablePath()));
    qb::StartUp(db, "");
    db.selected = qb::Date{month, 1, 1993};
    const std::string file = qb::NoteFileName(qb::NoteKind::Daily, month, 1, 1993);
    for (auto _ : state) {
        // Enter for the confirmation window, as the user presses it.
        pc.At(pc.nowMicros()).Key(qb::CharacterKey(qb::control::Enter));
        qb::PrintYear(db, file);
        state.PauseTiming();
        std::filesystem::resize_file("LPT1.TXT", 0);
        state.ResumeTiming();
    }
    state.counters["notes_printed"] = NotesFrom(month);
    state.SetItemsProcessed(state.iterations() * NotesFrom(month));
}
BENCHMARK(BM_PrintYear10kNotes)->Arg(10)->Arg(7)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenEraseScreen10kNotes(benchmark::State& state) {
    NotesFolder notes;
    qb::HeadlessMachine pc(qb::LocalTime{1993, 1, 5, 10, 0, 0, 0});
    qb::Datebook db(pc, qb::DataFolderFor(qb::ExecutablePath()));
    qb::StartUp(db, "");
    qb::EraseList list;
    for (auto _ : state) {
        const bool opened = qb::OpenEraseList(db, list);
        benchmark::DoNotOptimize(opened);
        benchmark::DoNotOptimize(list.names.data());
        // The next open starts with the pointer as the main loop leaves it.
        qb::MouseHide(db.tk);
    }
    state.counters["notes"] = list.n;
}
BENCHMARK(BM_OpenEraseScreen10kNotes)->Unit(benchmark::kMillisecond);

} // namespace
