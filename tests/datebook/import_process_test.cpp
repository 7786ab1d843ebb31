// `datebook --import` run as a process: the command hands it to the import program beside it,
// which alone loads libical; times converted to the TZ the process runs under; bad input
// refused with nothing written; --desktop's notes folder; and the round trip, the --ics of a
// folder imported into an empty one giving back every note byte for byte, and a second import
// changing nothing.
#include "program_run.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace qb {
namespace {

using testing::ProgramRun;
using testing::ProgramSetup;
using testing::ScratchDirectory;

ProgramRun RunDatebook(const ScratchDirectory& folder, const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}) {
    ProgramSetup setup;
    setup.env = env;
    return testing::RunProgram(QUILLBOOK_DATEBOOK_PROGRAM, folder, args, setup);
}

// Every file of the folder with its bytes, "NAME=bytes|", the process runner's own aside.
std::string Contents(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names) {
        text += name + "=" + testing::ReadBytes(folder + "/" + name) + "|";
    }
    return text;
}

std::string Calendar(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}

TEST(DatebookImportProgram, OnlyTheImportProgramLoadsLibical) {
    ScratchDirectory folder;
    // The dynamic loader's list of what a program loads, as ldd shows it.
    const std::vector<std::string> trace = {"LD_TRACE_LOADED_OBJECTS=1"};
    const ProgramRun command = RunDatebook(folder, {"--agenda"}, trace);
    EXPECT_NE(command.out.find("libc.so"), std::string::npos) << command.out;
    EXPECT_EQ(command.out.find("libical"), std::string::npos) << command.out;
    EXPECT_EQ(command.out.find("libSDL2"), std::string::npos) << command.out;
    const std::string import =
        (std::filesystem::path(QUILLBOOK_DATEBOOK_PROGRAM).parent_path() / "datebook-import")
            .string();
    const ProgramRun importer = testing::RunProgram(import, folder, {}, {.env = trace});
    EXPECT_NE(importer.out.find("libical"), std::string::npos) << importer.out;
    EXPECT_EQ(importer.out.find("libSDL2"), std::string::npos) << importer.out;
}

TEST(DatebookImportProgram, TimesInTheLocalZone) {
    ScratchDirectory input;
    input.Write("cal.ics", Calendar("BEGIN:VEVENT\r\nUID:u\r\nDTSTART:20300115T083000Z\r\n"
                                    "SUMMARY:Dentist\r\nEND:VEVENT\r\n"
                                    "BEGIN:VEVENT\r\nUID:z\r\n"
                                    "DTSTART;TZID=America/New_York:20300115T090000\r\n"
                                    "SUMMARY:Call New York\r\nEND:VEVENT\r\n"
                                    "BEGIN:VEVENT\r\nUID:l\r\nDTSTART:20300115T233000Z\r\n"
                                    "SUMMARY:Late\r\nEND:VEVENT\r\n"));
    struct Case {
        const char* zone;
        std::string contents;
    };
    const Case kCases[] = {
        {"Europe/Berlin",
         "JAN1530.NOT=09:30 Dentist\r\n15:00 Call New York\r\n|JAN1630.NOT=00:30 Late\r\n|"},
        {"UTC", "JAN1530.NOT=08:30 Dentist\r\n14:00 Call New York\r\n23:30 Late\r\n|"},
        {"Asia/Kolkata",
         "JAN1530.NOT=14:00 Dentist\r\n19:30 Call New York\r\n|JAN1630.NOT=05:00 Late\r\n|"},
    };
    for (const Case& c : kCases) {
        ScratchDirectory folder;
        const ProgramRun run =
            RunDatebook(folder, {"--import", input / "cal.ics"}, {std::string("TZ=") + c.zone});
        EXPECT_EQ(run.status, 0) << c.zone << "\n" << run.err;
        EXPECT_EQ(run.err, "") << c.zone;
        EXPECT_NE(run.out.find("Events added: 3\n"), std::string::npos) << c.zone << run.out;
        EXPECT_EQ(Contents(folder.path()), c.contents) << c.zone;
    }
}

TEST(DatebookImportProgram, BadInputIsRefusedAndNothingWritten) {
    ScratchDirectory input;
    input.Write("notes.txt", "Dentist at 10\r\nbring the forms\r\n");
    input.Write("event.ics", "BEGIN:VEVENT\r\nDTSTART:20300115T083000Z\r\nEND:VEVENT\r\n");
    input.Write("zero.ics", std::string("BEGIN:VCALENDAR\r\n\0END:VCALENDAR\r\n", 33));
    // 100 MB, made without writing them: a calendar's start, then a hole.
    input.Write("huge.ics", Calendar(""));
    std::filesystem::resize_file(input / "huge.ics", 100u * 1024 * 1024);
    std::filesystem::create_directory(input / "folder.ics");
    ASSERT_EQ(mkfifo((input / "pipe.ics").c_str(), 0600), 0);
    struct Case {
        std::string file;
        std::string says;
    };
    const std::vector<Case> kCases = {
        {input / "notes.txt", "it is not an iCalendar file"},
        {input / "event.ics", "it is not an iCalendar file"},
        {input / "zero.ics", "it is not an iCalendar file (it holds a zero byte)"},
        {input / "huge.ics", "it is larger than 16 MB, more than an import takes"},
        {input / "missing.ics", "No such file or directory"},
        {input / "folder.ics", "it is a folder"},
        // Refused, never waited for.
        {input / "pipe.ics", "it is a device, a pipe or a socket, not a file"},
    };
    for (const Case& c : kCases) {
        for (const bool dryRun : {false, true}) {
            ScratchDirectory folder;
            folder.Write("JAN1530.NOT", "Old\r\n");
            std::vector<std::string> args = {"--import", c.file};
            if (dryRun) {
                args.push_back("--dry-run");
            }
            const ProgramRun run = RunDatebook(folder, args);
            EXPECT_EQ(run.status, 2) << c.file;
            EXPECT_EQ(run.err.find("datebook: cannot import " + c.file + ": "), 0u) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "") << c.file;
            EXPECT_EQ(Contents(folder.path()), "JAN1530.NOT=Old\r\n|") << c.file;
        }
    }
}

TEST(DatebookImportProgram, DesktopNotesFolder) {
    ScratchDirectory folder;
    folder.Write("cal.ics", Calendar("BEGIN:VEVENT\r\nUID:u\r\nDTSTART;VALUE=DATE:20300115\r\n"
                                     "SUMMARY:Dentist\r\nEND:VEVENT\r\n"));
    const std::string notes = folder / "notes";
    const std::vector<std::string> env = {"QUILLBOOK_NOTES=" + notes};
    // A dry run only reads: a missing notes folder is not made, and its notes would be new.
    ProgramRun run = RunDatebook(folder, {"--desktop", "--import", "--dry-run", "cal.ics"}, env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("JAN1530.NOT (new note)\n    1  Dentist\n"), 0u) << run.out;
    EXPECT_FALSE(std::filesystem::exists(notes));
    // The file's name is taken where the command was given, the notes folder made for it.
    run = RunDatebook(folder, {"--desktop", "--import", "cal.ics"}, env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Contents(notes), "JAN1530.NOT=Dentist\r\n|");
    EXPECT_FALSE(std::filesystem::exists(folder / "JAN1530.NOT"));
}

TEST(DatebookImportProgram, ANoteLeftAsItIsEndsWithStatus2) {
    ScratchDirectory folder;
    folder.Write("cal.ics", Calendar("BEGIN:VEVENT\r\nUID:u\r\nDTSTART;VALUE=DATE:20300115\r\n"
                                     "SUMMARY:Dentist\r\nEND:VEVENT\r\n"
                                     "BEGIN:VEVENT\r\nUID:v\r\nDTSTART;VALUE=DATE:20300116\r\n"
                                     "SUMMARY:Lunch\r\nEND:VEVENT\r\n"));
    folder.Write("JAN1530.NOT", "Read only\r\n");
    ASSERT_EQ(chmod((folder / "JAN1530.NOT").c_str(), 0444), 0);
    const ProgramRun run = RunDatebook(folder, {"--import", "cal.ics"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "datebook: JAN1530.NOT is left as it is: the file is read-only\n");
    EXPECT_EQ(folder.Read("JAN1530.NOT"), "Read only\r\n");
    EXPECT_EQ(folder.Read("JAN1630.NOT"), "Lunch\r\n");
}

// The two digits of a year of the hundred years the calendar shows now.
std::string YearDigits(int yearsFromNow) {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d", (local.tm_year + 1900 + yearsFromNow) % 100);
    return text;
}

TEST(DatebookImportProgram, RoundTripGivesBackEveryNote) {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    if (local.tm_mon == 11 && local.tm_mday == 31 && local.tm_hour == 23 && local.tm_min >= 58) {
        GTEST_SKIP() << "too close to a new year";
    }
    const std::string yy = YearDigits(0);
    ScratchDirectory notes;
    // Notes as saving writes them: each line ended by CR LF, none blank at the end.
    struct Note {
        std::string name;
        std::string bytes;
    };
    const std::vector<Note> kNotes = {
        {"MAR7" + yy + ".NOT", "Dentist at 10\r\nbring the forms\r\n"},
        {"DEC2" + yy + ".NOT", "  Indented first line\r\nsecond\r\n"},
        {"JUN30" + YearDigits(-20) + ".NOT", "\r\nAfter a blank line\r\n\r\nand one between\r\n"},
        {"OCT1" + YearDigits(40) + ".NOT", "Caf\x82 \xAB \xB0\xBA\xDB\r\n\x01 smile \x0E\r\n"},
        {"JAN5" + yy + ".NOT", ""},
        {"JAN6" + yy + ".NOT", "Note JAN 6, " + yy + "\r\n"},
        {"FEB1" + yy + ".NOT", "a,b;c\\d \\n: x\r\n"},
        {"APR4" + yy + ".NOT", std::string(255, 'w') + "\r\n"},
        {"MMM31YY.NOT", "Pay the rent\r\n"},
        {"MMM5YY.NOT", "Gym\r\nbring a towel\r\n"},
        {"FEB29YY.NOT", "Leap day\r\n"},
        {"DEC25YY.NOT", "Christmas\r\n\r\nwith a blank line inside\r\n"},
    };
    for (const Note& note : kNotes) {
        notes.Write(note.name, note.bytes);
    }
    const ProgramRun exported = RunDatebook(notes, {"--ics"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    ScratchDirectory input;
    input.Write("notes.ics", exported.out);

    ScratchDirectory empty;
    const ProgramRun first = RunDatebook(empty, {"--import", input / "notes.ics"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(Contents(empty.path()), Contents(notes.path()));
    EXPECT_NE(first.out.find("Notes written: 12 (12 new)\n"), std::string::npos) << first.out;

    const ProgramRun second = RunDatebook(empty, {"--import", input / "notes.ics"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(Contents(empty.path()), Contents(notes.path()));
    EXPECT_NE(second.out.find("Notes written: 0 (0 new)\nEvents added: 0\n"
                              "Events already in their notes: 11\n"),
              std::string::npos)
        << second.out;
}

} // namespace
} // namespace qb
