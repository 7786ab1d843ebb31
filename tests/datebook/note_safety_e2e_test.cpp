// The note screen keeps the user's text and touches only the file the user named, run whole
// on the headless machine: names that can be no note are refused before anything is drawn;
// long paths, links, hard links and read-only files; a file another program changed while it
// was open; a long file's tail and the empty lines before it; the rescue copy when the
// program must end (a signal, a fatal error); two close requests; a font that went bad; F3 on
// another volume than the home trash (a tmpfs of the test's own), with and without a trash.
#include "bios/key_texts.h"
#include "datebook_fixture.h"
#include "editor_test_screen.h"
#include "headless_machine.h"
#include "host/host_file.h"
#include "host/program_end.h"
#include "note_dialogs.h"
#include "note_screen.h"
#include "second_volume.h"
#include "startup.h"
#include "toolkit.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace qb {
namespace {

using editor_test::CellsText;
using testing::EnvironmentGuard;
using testing::ScratchDirectory;
using testing_support::Outcome;
using testing_support::RunToEnd;

constexpr LocalTime kJan5th1993{1993, 1, 5, 10, 0, 0, 0};
// A note screen message stays 60 ticks, about 3.3 seconds.
constexpr int64_t kMessageMicros = 3400000;

// One run of the note screen, with a trash of its own.
struct Session {
    Session() : pc(kJan5th1993), db(pc, QUILLBOOK_TEST_DATA_DIR) { pc.idleLimitMicros = 2000000; }

    Session& Keys(const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            pc.Key(key).Wait(200000);
        }
        return *this;
    }
    Session& Type(const std::string& text) {
        pc.Type(text).Wait(100000);
        return *this;
    }
    // Something another program does meanwhile.
    Session& Meanwhile(std::function<void()> action) {
        pc.Do(std::move(action)).Wait(100000);
        return *this;
    }
    // Looks whether the note screen's message window shows `text` now, with `reason` on its
    // second line (none: the line is empty).
    Session& LookForMessage(const std::string& text, bool& shown, const std::string& reason = "") {
        pc.Do([this, text, reason, &shown] {
              shown = MessageShown(pc.vga(), text, reason);
          }).Wait(100000);
        return *this;
    }
    Outcome Run(const std::vector<std::string>& args) { return RunToEnd(db, args); }

    // The window as drawn with its message line, the reason line's band (scan lines 139-152
    // inside the frame) apart, which reads back as the reason in white.
    static bool MessageShown(const Vga& screen, const std::string& text,
                             const std::string& reason) {
        HeadlessMachine refPc(kJan5th1993);
        Toolkit ref(refPc, QUILLBOOK_TEST_DATA_DIR);
        LoadFont(ref, 1);
        DrawWindow(refPc.vga(), 100, 80, 540, 160, 12, 8, 4, 14, 0);
        DrawText(ref, text, 141, 113, 2, 12, 10, 0, 0);
        for (int y = 80; y <= 160; ++y) {
            for (int x = 100; x <= 540; ++x) {
                const bool band = x >= 107 && x <= 532 && y >= 139 && y <= 152;
                if (!band && screen.Pixel(x, y) != refPc.vga().Pixel(x, y)) {
                    return false;
                }
            }
        }
        return testing_support::RomTextAt(screen, 141, 142, 48, 15) == reason;
    }

    // A file where the session's trash should be: the trash refuses every file.
    void BlockTrash() const {
        testing::WriteBytes(trashData / "Trash", "a file where the trash should be");
    }

    std::string Trash() const { return trashData.path() + "/Trash"; }

    // Erased notes go to a trash of the session's own.
    ScratchDirectory trashData;
    testing::EnvironmentGuard dataHome{"XDG_DATA_HOME", trashData.path()};
    HeadlessMachine pc;
    Datebook db;
};

bool ScreenIsBlank(const Vga& vga) {
    for (int y = 0; y < Vga::kHeight; ++y) {
        for (int x = 0; x < Vga::kWidth; ++x) {
            if (vga.Pixel(x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

std::string Lines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) {
        text += "line " + std::to_string(i) + "\r\n";
    }
    return text;
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (const std::string& t : texts) {
        joined += t + "\n";
    }
    return joined;
}

class NoteSafetyTest : public ::testing::Test {
protected:
    ScratchDirectory dir{true};
    // Where saves in place keep the old text meanwhile.
    ScratchDirectory state;
    EnvironmentGuard stateHome{"XDG_STATE_HOME", state.path()};
};

// A name that can be no note is refused before the screen opens: nothing is drawn, the
// messages say why, the run ends with status 2, and no file changes.
TEST_F(NoteSafetyTest, NamesThatCanBeNoNoteAreRefusedBeforeAnythingIsDrawn) {
    struct Case {
        const char* what;
        std::string arg;
        std::string reason;
    };
    const Case kCases[] = {
        {"an unmatched glob", "*.not",
         "a name with * or ? stands for many files, not for one note"},
        {"a glob through a folder", "sub/../*",
         "a name with * or ? stands for many files, not for one note"},
        {"a question mark", "JAN?93.NOT",
         "a name with * or ? stands for many files, not for one note"},
        {"a folder", "sub", "it is a folder"},
        {"a pipe", "pipe.txt", "it is a device, a pipe or a socket, not a file"},
        {"a device", "/dev/null", "it is a device, a pipe or a socket, not a file"},
        {"a path through a file", "JAN593.NOT/x", "Not a directory"},
        {"a file larger than a note can hold", "huge.txt",
         "it is larger than 16 MB, more than a note can hold"},
    };
    std::filesystem::create_directory(dir / "sub");
    dir.Write("sub/inner.not", "inner");
    dir.Write("JAN593.NOT", "a note");
    dir.Write("MMM5YY.NOT", "another");
    dir.Write("photo.jpg", "a photo");
    ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0644), 0);
    dir.Write("huge.txt", "");
    std::filesystem::resize_file(dir / "huge.txt", 16 * 1024 * 1024 + 1);
    const std::string listing = dir.Listing();
    for (const Case& c : kCases) {
        Session s;
        s.pc.At(100000);
        s.Keys({keys::F(3), "Y", keys::F(1)}); // what deleted the files before
        const Outcome outcome = s.Run({c.arg});
        EXPECT_TRUE(outcome.returned) << c.what;
        EXPECT_EQ(outcome.exitStatus, kRefusedStatus) << c.what;
        EXPECT_EQ(s.pc.warnings(),
                  std::vector<std::string>{"datebook: cannot edit " + c.arg + ": " + c.reason})
            << c.what;
        EXPECT_TRUE(ScreenIsBlank(s.pc.vga())) << c.what;
        EXPECT_EQ(dir.Listing(), listing) << c.what;
        EXPECT_EQ(dir.Read("JAN593.NOT"), "a note") << c.what;
    }
}

// The single-note table: what the file holds after the run, for files the user may and may
// not have written, reached through long paths and links.
TEST_F(NoteSafetyTest, SingleNoteModeSavesTheNamedFileAndOnlyIt) {
    struct Case {
        const char* what;
        std::function<void(const ScratchDirectory&)> setUp;
        std::string arg;
        std::function<void(Session&)> script;
        std::vector<std::pair<std::string, std::string>> after; // file, bytes
        std::string listing;                                    // of the scratch folder
        std::vector<std::string> warnings;
    };
    const std::string deep = "a-folder-with-a-long-name/another-folder-with-a-long-name";
    // Lines 150-159 are empty, so LastLine is 149; the save still writes them before the tail.
    const std::string longFile = Lines(1, 149) + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n" +
                                 Lines(160, 199) + "line 200 without its line end";
    const std::string longPath = deep + "/my-notes.txt"; // 71 bytes
    const Case kCases[] = {
        {.what = "a long path opens, loads and saves like a short one",
         .setUp =
             [&](const ScratchDirectory& d) {
                 std::filesystem::create_directories(d / deep);
                 d.Write(longPath, "old\r\n");
             },
         .arg = longPath,
         .script = [](Session& s) { s.Type("new ").Keys({keys::F(1)}); },
         .after = {{longPath, "new old\r\n"}},
         .listing = "a-folder-with-a-long-name",
         .warnings = {}},
        {.what = "a symlink: the file it names is replaced, the link stays",
         .setUp =
             [](const ScratchDirectory& d) {
                 d.Write("target.txt", "old\r\n");
                 std::filesystem::create_symlink("target.txt", d / "link.txt");
             },
         .arg = "link.txt",
         .script = [](Session& s) { s.Type("new ").Keys({keys::F(1)}); },
         .after = {{"target.txt", "new old\r\n"}, {"link.txt", "new old\r\n"}},
         .listing = "link.txt target.txt",
         .warnings = {}},
        {.what = "a hard link: both names keep showing the one file",
         .setUp =
             [](const ScratchDirectory& d) {
                 d.Write("one.txt", "old\r\n");
                 std::filesystem::create_hard_link(d / "one.txt", d / "two.txt");
             },
         .arg = "two.txt",
         .script = [](Session& s) { s.Type("new ").Keys({keys::F(1)}); },
         .after = {{"one.txt", "new old\r\n"}, {"two.txt", "new old\r\n"}},
         .listing = "one.txt two.txt",
         .warnings = {}},
        {.what = "a read-only file is not replaced; Esc still asks, and Esc leaves it",
         .setUp =
             [](const ScratchDirectory& d) {
                 d.Write("locked.txt", "old\r\n");
                 chmod((d / "locked.txt").c_str(), 0444);
             },
         .arg = "locked.txt",
         .script =
             [](Session& s) {
                 s.Type("new ").Keys({keys::F(1)});
                 s.pc.Wait(kMessageMicros);
                 s.Keys({keys::Esc, keys::Esc});
             },
         .after = {{"locked.txt", "old\r\n"}},
         .listing = "locked.txt",
         .warnings = {"datebook: cannot save locked.txt: the file is read-only"}},
        {.what = "a read-only file is not deleted either",
         .setUp =
             [](const ScratchDirectory& d) {
                 d.Write("locked.txt", "old\r\n");
                 chmod((d / "locked.txt").c_str(), 0444);
             },
         .arg = "locked.txt",
         .script =
             [](Session& s) {
                 s.Keys({keys::F(3), "Y"});
                 s.pc.Wait(kMessageMicros);
                 s.Keys({keys::Esc});
             },
         .after = {{"locked.txt", "old\r\n"}},
         .listing = "locked.txt",
         .warnings = {"datebook: cannot delete locked.txt: the file is read-only"}},
        {.what = "a trash that refuses keeps the file and is named as the reason",
         .setUp = [](const ScratchDirectory& d) { d.Write("NOTE.TXT", "old\r\n"); },
         .arg = "note.txt",
         .script =
             [](Session& s) {
                 s.BlockTrash();
                 s.Keys({keys::F(3), "Y"});
                 s.pc.Wait(kMessageMicros);
                 s.Keys({keys::Esc});
             },
         .after = {{"NOTE.TXT", "old\r\n"}},
         .listing = "NOTE.TXT",
         .warnings = {"datebook: cannot delete note.txt: the trash refused it: Not a directory"}},
        {.what = "a file in a missing folder is not made, and the folder is named as the reason",
         .setUp = [](const ScratchDirectory&) {},
         .arg = "nosuch/new.txt",
         .script =
             [](Session& s) {
                 s.Type("new ").Keys({keys::F(1)});
                 s.pc.Wait(kMessageMicros);
                 s.Keys({keys::Esc, keys::Esc});
             },
         .after = {},
         .listing = "",
         .warnings = {"datebook: cannot save nosuch/new.txt: the folder nosuch is missing"}},
        {.what = "F3 deletes the one file named, not its twin in another case",
         .setUp =
             [](const ScratchDirectory& d) {
                 d.Write("DUP.NOT", "upper");
                 d.Write("dup.not", "lower");
             },
         .arg = "dup.not",
         .script =
             [](Session& s) {
                 s.Keys({keys::F(3), "Y"});
             },
         .after = {{"DUP.NOT", "upper"}},
         .listing = "DUP.NOT",
         .warnings = {}},
        {.what = "a 200-line file keeps its empty lines 150-159 and its tail",
         .setUp = [&](const ScratchDirectory& d) { d.Write("long.txt", longFile); },
         .arg = "long.txt",
         .script = [](Session& s) { s.Type("new ").Keys({keys::F(1)}); },
         .after = {{"long.txt", "new " + longFile}},
         .listing = "long.txt",
         .warnings = {}},
        {.what = "F2 then F1 empties the whole file, tail included",
         .setUp =
             [](const ScratchDirectory& d) {
                 d.Write("long.txt", Lines(1, 149) + "\r\n\r\n" + Lines(152, 200));
             },
         .arg = "long.txt",
         .script =
             [](Session& s) {
                 s.Keys({keys::F(2), keys::F(1)});
             },
         .after = {{"long.txt", ""}},
         .listing = "long.txt",
         .warnings = {}},
    };
    for (const Case& c : kCases) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::filesystem::remove_all(entry.path());
        }
        c.setUp(dir);
        Session s;
        s.pc.At(100000);
        c.script(s);
        const Outcome outcome = s.Run({c.arg});
        EXPECT_TRUE(outcome.returned) << c.what;
        EXPECT_EQ(outcome.exitStatus, 0) << c.what;
        EXPECT_TRUE(s.pc.scriptDone()) << c.what << ": keys were left over";
        for (const auto& [file, bytes] : c.after) {
            EXPECT_EQ(dir.Read(file), bytes) << c.what << ": " << file;
        }
        EXPECT_EQ(dir.Listing(), c.listing) << c.what;
        EXPECT_EQ(s.pc.warnings(), c.warnings) << c.what;
    }
}

// Everything under a folder, sorted: files by their path, folders with a slash after it.
std::vector<std::string> TreeOf(const ScratchDirectory& d) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(d.path())) {
        const std::string path = std::filesystem::relative(entry.path(), d.path()).string();
        paths.push_back(entry.is_directory() ? path + "/" : path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Which file the command line's name stands for, among files that differ only in case, in a
// leading blank or in a backslash: the name exactly as given first; else the one file its DOS
// reading finds (leading blanks dropped, case ignored, a backslash between folders); several
// such files are refused and named; a name that finds nothing is created as given. The name
// field shows the name as given. Each run types "new " and saves.
TEST_F(NoteSafetyTest, SingleNoteModeEditsTheNamedFileOnly) {
    struct Case {
        const char* what;
        std::vector<std::string> folders = {};
        std::vector<std::pair<std::string, std::string>> files = {}; // file, bytes
        std::string arg;
        std::vector<std::string> tree = {}; // after the run
        std::vector<std::pair<std::string, std::string>> after = {};
        int status = 0;
        std::string refusal = ""; // the warning after "datebook: cannot edit ARG: "
        std::string field = "";   // the name field's text, when the screen opened
    };
    const Case kCases[] = {
        {.what = "the spelling given, among twins in case",
         .files = {{"ToDo.txt", "mixed\r\n"}, {"todo.txt", "lower\r\n"}},
         .arg = "todo.txt",
         .tree = {"ToDo.txt", "todo.txt"},
         .after = {{"todo.txt", "new lower\r\n"}, {"ToDo.txt", "mixed\r\n"}},
         .field = "todo.txt"},
        {.what = "twins in case, neither spelled as given",
         .files = {{"ToDo.txt", "mixed\r\n"}, {"todo.txt", "lower\r\n"}},
         .arg = "TODO.TXT",
         .tree = {"ToDo.txt", "todo.txt"},
         .after = {{"ToDo.txt", "mixed\r\n"}, {"todo.txt", "lower\r\n"}},
         .status = kRefusedStatus,
         .refusal = "it could be ToDo.txt or todo.txt; give its name exactly as it is written"},
        {.what = "one file in another case",
         .files = {{"Todo.txt", "old\r\n"}},
         .arg = "TODO.TXT",
         .tree = {"Todo.txt"},
         .after = {{"Todo.txt", "new old\r\n"}},
         .field = "TODO.TXT"},
        {.what = "a new file goes into the folder spelled as given, under the name given",
         .folders = {"Notes", "notes"},
         .arg = "notes/new.txt",
         .tree = {"Notes/", "notes/", "notes/new.txt"},
         .after = {{"notes/new.txt", "new \r\n"}},
         .field = "notes/ne"},
        {.what = "a name that finds nothing is created as given",
         .files = {{"other.txt", "other\r\n"}},
         .arg = "New.Txt",
         .tree = {"New.Txt", "other.txt"},
         .after = {{"New.Txt", "new \r\n"}},
         .field = "New.Txt"},
        {.what = "folder twins in case, the file in one of them",
         .folders = {"Notes", "notes"},
         .files = {{"notes/todo.txt", "old\r\n"}},
         .arg = "NOTES/TODO.TXT",
         .tree = {"Notes/", "notes/", "notes/todo.txt"},
         .after = {{"notes/todo.txt", "new old\r\n"}},
         .field = "NOTES/TO"},
        {.what = "folder twins in case, the file in both",
         .files = {{"Notes/todo.txt", "upper\r\n"}, {"notes/todo.txt", "lower\r\n"}},
         .arg = "NOTES/TODO.TXT",
         .tree = {"Notes/", "Notes/todo.txt", "notes/", "notes/todo.txt"},
         .after = {{"Notes/todo.txt", "upper\r\n"}, {"notes/todo.txt", "lower\r\n"}},
         .status = kRefusedStatus,
         .refusal = "it could be Notes/todo.txt or notes/todo.txt; give its name exactly as "
                    "it is written"},
        {.what = "a leading blank that a file's name has",
         .files = {{" lead.txt", "blank\r\n"}, {"lead.txt", "plain\r\n"}},
         .arg = " lead.txt",
         .tree = {" lead.txt", "lead.txt"},
         .after = {{" lead.txt", "new blank\r\n"}, {"lead.txt", "plain\r\n"}},
         .field = " lead.tx"},
        {.what = "a leading blank that no file's name has is dropped",
         .files = {{"lead.txt", "plain\r\n"}},
         .arg = " lead.txt",
         .tree = {"lead.txt"},
         .after = {{"lead.txt", "new plain\r\n"}},
         .field = " lead.tx"},
        {.what = "a backslash that a file's name has",
         .folders = {"notes"},
         .files = {{"notes\\todo.txt", "literal\r\n"}},
         .arg = "notes\\todo.txt",
         .tree = {"notes/", "notes\\todo.txt"},
         .after = {{"notes\\todo.txt", "new literal\r\n"}},
         .field = "notes\\to"},
        {.what = "a backslash between folders when no file's name has it",
         .files = {{"notes/todo.txt", "old\r\n"}},
         .arg = "NOTES\\TODO.TXT",
         .tree = {"notes/", "notes/todo.txt"},
         .after = {{"notes/todo.txt", "new old\r\n"}},
         .field = "NOTES\\TO"},
        {.what = "a folder in another case is refused, and nothing is created beside it",
         .folders = {"Sub"},
         .arg = "sub",
         .tree = {"Sub/"},
         .status = kRefusedStatus,
         .refusal = "it is a folder"},
    };
    for (const Case& c : kCases) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::filesystem::remove_all(entry.path());
        }
        for (const std::string& folder : c.folders) {
            std::filesystem::create_directories(dir / folder);
        }
        for (const auto& [file, bytes] : c.files) {
            std::filesystem::create_directories(std::filesystem::path(dir / file).parent_path());
            dir.Write(file, bytes);
        }
        Session s;
        s.pc.At(100000);
        s.Type("new ").Keys({keys::F(1)});
        const Outcome outcome = s.Run({c.arg});
        SCOPED_TRACE(std::string(c.what) + ": datebook '" + c.arg + "'");
        EXPECT_TRUE(outcome.returned);
        EXPECT_EQ(outcome.exitStatus, c.status);
        EXPECT_EQ(TreeOf(dir), c.tree);
        for (const auto& [file, bytes] : c.after) {
            EXPECT_EQ(dir.Read(file), bytes) << file;
        }
        if (c.status == kRefusedStatus) {
            EXPECT_EQ(s.pc.warnings(), std::vector<std::string>{"datebook: cannot edit " + c.arg +
                                                                ": " + c.refusal});
            EXPECT_TRUE(ScreenIsBlank(s.pc.vga()));
        } else {
            EXPECT_EQ(s.pc.warnings(), std::vector<std::string>{});
            EXPECT_TRUE(s.pc.scriptDone()) << "keys were left over";
            EXPECT_EQ(NoteFieldText(s.db, c.arg), c.field);
        }
    }
}

// The save keys in the order a user tries them: one tells that the file changed, the next
// replaces it; Yes in the dialog counts as a save request too.
TEST_F(NoteSafetyTest, AFileChangedOnDiskIsNotOverwrittenSilently) {
    struct Case {
        const char* what;
        std::function<void(const ScratchDirectory&)> change;
        std::vector<std::string> keys; // after typing "mine "
        std::string after;
    };
    const Case kCases[] = {
        {"rewritten, F1 twice",
         [](const ScratchDirectory& d) { d.Write("NOTE.TXT", "theirs\r\n"); },
         {keys::F(1), keys::F(1)},
         "mine old\r\n"},
        {"replaced, then Esc and Yes twice",
         [](const ScratchDirectory& d) {
             d.Write("NEW", "theirs\r\n");
             std::filesystem::rename(d / "NEW", d / "NOTE.TXT");
         },
         {keys::Esc, "Y", keys::Esc, "Y"},
         "mine old\r\n"},
        {"deleted, F1 twice",
         [](const ScratchDirectory& d) { std::filesystem::remove(d / "NOTE.TXT"); },
         {keys::F(1), keys::F(1)},
         "mine old\r\n"},
        {"rewritten, F1 once, then Esc without saving",
         [](const ScratchDirectory& d) { d.Write("NOTE.TXT", "theirs\r\n"); },
         {keys::F(1), keys::Esc, keys::Esc},
         "theirs\r\n"},
    };
    for (const Case& c : kCases) {
        dir.Write("NOTE.TXT", "old\r\n");
        Session s;
        s.pc.At(100000);
        s.Type("mine ");
        s.Meanwhile([&] { c.change(dir); });
        bool shown = false;
        s.Keys({c.keys[0]});
        if (c.keys[0] == keys::Esc) {
            s.Keys({c.keys[1]});
        }
        s.LookForMessage(ChangedOnDiskText("NOTE.TXT"), shown);
        s.pc.Wait(kMessageMicros);
        s.Keys(std::vector<std::string>(c.keys.begin() + (c.keys[0] == keys::Esc ? 2 : 1),
                                        c.keys.end()));
        const Outcome outcome = s.Run({"NOTE.TXT"});
        EXPECT_TRUE(outcome.returned) << c.what;
        EXPECT_TRUE(shown) << c.what << ": the message names the note";
        EXPECT_TRUE(s.pc.scriptDone()) << c.what;
        EXPECT_EQ(dir.Read("NOTE.TXT"), c.after) << c.what;
    }
    EXPECT_EQ(ChangedOnDiskText("NOTE.TXT"), "NOTE.TXT Changed On Disk !!");
}

// Another user of a shared folder puts a link where the note was, or where a new note is to
// be: the save does not follow it, whatever it names, and says why on stderr. A link to an
// existing file first shows as a change on disk; the second save request is refused too.
TEST_F(NoteSafetyTest, ALinkThatAppearedAfterLoadingIsNotFollowed) {
    struct Case {
        const char* what;
        bool noteExisted;
        std::string linkTo;
        std::vector<std::string> keys; // after typing "mine "
        bool changeShown;
    };
    const Case kCases[] = {
        {"the note replaced by a link to our file",
         true,
         "ours.txt",
         {keys::F(1), keys::F(1), keys::Esc, keys::Esc},
         true},
        {"a dangling link where the new note is to be",
         false,
         "made.txt",
         {keys::F(1), keys::Esc, keys::Esc},
         false},
    };
    for (const Case& c : kCases) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            std::filesystem::remove_all(entry.path());
        }
        dir.Write("ours.txt", "our file\r\n");
        if (c.noteExisted) {
            dir.Write("NOTE.TXT", "old\r\n");
        }
        Session s;
        s.pc.At(100000);
        s.Type("mine ");
        s.Meanwhile([&] {
            std::filesystem::remove(dir / "NOTE.TXT");
            std::filesystem::create_symlink(c.linkTo, dir / "NOTE.TXT");
        });
        // The first save request's window.
        bool changeShown = false;
        bool first = true;
        for (const std::string& key : c.keys) {
            s.Keys({key});
            if (key == keys::F(1)) {
                if (first) {
                    s.LookForMessage(ChangedOnDiskText("NOTE.TXT"), changeShown);
                    first = false;
                }
                s.pc.Wait(kMessageMicros);
            }
        }
        const Outcome outcome = s.Run({"NOTE.TXT"});
        EXPECT_TRUE(outcome.returned) << c.what;
        EXPECT_TRUE(s.pc.scriptDone()) << c.what;
        EXPECT_EQ(changeShown, c.changeShown) << c.what;
        EXPECT_EQ(dir.Read("ours.txt"), "our file\r\n") << c.what;
        EXPECT_TRUE(std::filesystem::is_symlink(dir / "NOTE.TXT")) << c.what;
        EXPECT_EQ(dir.Listing(), "NOTE.TXT ours.txt") << c.what;
        EXPECT_EQ(s.pc.warnings(),
                  std::vector<std::string>{"datebook: cannot save NOTE.TXT: a link appeared"})
            << c.what;
    }
}

// A save in place (the note has a second name) killed before its text was whole leaves the
// new text followed by the old one's end. The next start on the note, by either name, says
// where the old text was kept, on stderr and in a red window for the messages' time, and
// leaves it there.
TEST_F(NoteSafetyTest, ASaveKilledInPlaceIsToldOfAtTheNextStart) {
    const std::string old = Lines(1, 100);
    dir.Write("NOTE.TXT", old);
    std::filesystem::create_hard_link(dir / "NOTE.TXT", dir / "TWIN.TXT");
    EXPECT_EXIT(
        {
            SetInPlaceWriteHook([] { std::raise(SIGKILL); });
            Session s;
            s.pc.At(100000);
            s.Keys({keys::F(2)}).Type("short").Keys({keys::F(1)});
            s.Run({"NOTE.TXT"});
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const std::string left = "short\r\n" + old.substr(7);
    ASSERT_EQ(dir.Read("NOTE.TXT"), left) << "as the kill left it";
    const std::string kept = state / "quillbook";
    ASSERT_TRUE(std::filesystem::is_directory(kept)) << "the old text was not kept";
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(kept)) {
        copies.push_back(entry.path().string());
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(testing::ReadBytes(copies[0]), old);

    for (const char* name : {"NOTE.TXT", "TWIN.TXT"}) {
        Session s;
        s.pc.At(1000000);
        std::string heading;
        s.pc.Do(
            [&] { heading = CellsText(s.pc.vga(), 10, 9, 50, colours::kWhite, colours::kRed); });
        // The window stays 60 ticks; the editor is there after it.
        s.pc.At(1000000 + kMessageMicros);
        s.Type("x").Keys({keys::Esc, keys::Esc});
        const Outcome outcome = s.Run({name});
        const std::string shown = DosUpper(name);
        EXPECT_TRUE(outcome.returned) << name;
        EXPECT_TRUE(s.pc.scriptDone()) << name;
        EXPECT_EQ(heading, shown + ": an interrupted save left the old text in") << name;
        EXPECT_EQ(s.pc.warnings(),
                  std::vector<std::string>{"datebook: " + shown +
                                           ": an interrupted save left the old text in " +
                                           copies[0]})
            << name;
        EXPECT_EQ(dir.Read("NOTE.TXT"), left) << name;
        EXPECT_EQ(testing::ReadBytes(copies[0]), old) << name << ": the copy stays";
    }
}

// Many copies: each is named on stderr, and the window keeps to the lines the screen has room
// for.
TEST_F(NoteSafetyTest, ManyInterruptedSavesFitTheScreen) {
    Session s;
    s.pc.idleLimitMicros = HeadlessMachine::kNoIdleLimit;
    std::vector<std::string> copies;
    for (int n = 0; n < 12; ++n) {
        copies.push_back("/home/someone/.local/state/quillbook/NOTE.TXT.old.2049-77." +
                         std::to_string(n));
    }
    TellOfInterruptedSaves(s.db, "NOTE.TXT", copies);
    EXPECT_EQ(s.pc.warnings().size(), copies.size());
    EXPECT_EQ(s.pc.warnings().back(),
              "datebook: " + InterruptedSaveText("NOTE.TXT", copies.back()));
    // 18 lines from row 10; the last says that there are more.
    EXPECT_EQ(CellsText(s.pc.vga(), 27, 9, 48, colours::kWhite, colours::kRed),
              "... and more: the standard error names them all.");
    EXPECT_EQ(CellsText(s.pc.vga(), 10, 9, 50, colours::kWhite, colours::kRed),
              "NOTE.TXT: an interrupted save left the old text in");
}

TEST_F(NoteSafetyTest, TheMessagesShowWhileTheScreenStays) {
    dir.Write("LOCKED.TXT", "old\r\n");
    ASSERT_EQ(chmod((dir / "LOCKED.TXT").c_str(), 0444), 0);
    Session s;
    s.pc.At(100000);
    bool saveShown = false;
    bool deleteShown = false;
    s.Type("new ").Keys({keys::F(1)});
    s.LookForMessage("Cannot Save LOCKED.TXT !!", saveShown, "the file is read-only");
    s.pc.Wait(kMessageMicros);
    s.Keys({keys::F(3), "Y"});
    s.LookForMessage("Cannot Delete LOCKED.TXT !!", deleteShown, "the file is read-only");
    s.pc.Wait(kMessageMicros);
    const Outcome outcome = s.Run({"LOCKED.TXT"});
    EXPECT_TRUE(outcome.scriptEnded) << "the screen stays open";
    EXPECT_TRUE(saveShown);
    EXPECT_TRUE(deleteShown);
    // The text is kept (the cursor bar stands on the o).
    EXPECT_EQ(CellsText(s.pc.vga(), 4, 2, 4, 7, 0), "new ");
    EXPECT_EQ(CellsText(s.pc.vga(), 4, 7, 2, 7, 0), "ld");
    EXPECT_EQ(s.db.editorRecord.Changed, -1);
    EXPECT_EQ(DeleteRefusedText("NOTES/PROJECTS/1993/DECEMBER.TXT"),
              "Cannot Delete .../1993/DECEMBER.TXT !!");
}

// F3 on a note on another volume than the home trash: into that volume's trash, or, where it
// has none, "Cannot Delete" with the trash's reason and the note kept, the screen open.
TEST(NoteSafetyVolume, F3OnAnotherVolume) {
    struct Case {
        const char* what;
        bool trashBlocked; // a file stands where the volume's trash would be
    };
    static const Case kCases[] = {
        {"into the volume's trash", false},
        {"no trash on the volume", true},
    };
    const std::string uid = std::to_string(getuid());
    for (const Case& c : kCases) {
        const auto unavailable = testing::OnSecondVolume([&](const std::string& mounted) {
            const std::string top = std::filesystem::canonical(mounted).string();
            const std::string trash = top + "/.Trash-" + uid;
            if (c.trashBlocked) {
                testing::WriteBytes(trash, "not a folder");
            }
            std::filesystem::create_directories(top + "/notes");
            testing::CurrentDirectoryGuard inNotes(top + "/notes");
            testing::WriteBytes(top + "/notes/JAN593.NOT", "Dentist\r\n");
            Session s;
            s.pc.At(100000);
            bool refusalShown = false;
            s.Keys({keys::F(3), "Y"});
            // The reason's second line, cut to the window as every long reason is.
            const std::string reason =
                "no trash on " + top + ": .Trash-" + uid + " is not a folder";
            s.LookForMessage("Cannot Delete JAN593.NOT !!", refusalShown, ReasonLineText(reason));
            const Outcome outcome = s.Run({"JAN593.NOT"});
            EXPECT_FALSE(std::filesystem::exists(s.Trash())) << c.what;
            if (c.trashBlocked) {
                EXPECT_TRUE(outcome.scriptEnded) << c.what << ": the screen stays open";
                EXPECT_TRUE(refusalShown) << c.what;
                EXPECT_EQ(testing::ReadBytes(top + "/notes/JAN593.NOT"), "Dentist\r\n");
                EXPECT_EQ(s.pc.warnings(), std::vector<std::string>{
                                               "datebook: cannot delete JAN593.NOT: no trash on " +
                                               top + ": .Trash-" + uid + " is not a folder"});
            } else {
                EXPECT_TRUE(outcome.returned) << c.what;
                EXPECT_FALSE(refusalShown) << c.what;
                EXPECT_FALSE(std::filesystem::exists(top + "/notes/JAN593.NOT")) << c.what;
                EXPECT_EQ(testing::ReadBytes(trash + "/files/JAN593.NOT"), "Dentist\r\n");
                EXPECT_EQ(testing::ReadBytes(trash + "/info/JAN593.NOT.trashinfo")
                              .rfind("[Trash Info]\nPath=notes/JAN593.NOT\n", 0),
                          0u);
                EXPECT_EQ(s.pc.warnings(), std::vector<std::string>{}) << c.what;
            }
        });
        if (unavailable) {
            GTEST_SKIP() << "no second file system: " << *unavailable;
        }
    }
}

// The window's close button twice: the first asks about the unsaved text, the second does not
// answer that question, so the user's Yes still saves.
TEST_F(NoteSafetyTest, ASecondCloseRequestDoesNotAnswerTheDialog) {
    struct Case {
        const char* what;
        std::string answer;
        std::string after;
    };
    const Case kCases[] = {
        {"then Yes saves", "Y", "typed old\r\n"},
        {"then Esc leaves without saving", keys::Esc, "old\r\n"},
    };
    for (const Case& c : kCases) {
        dir.Write("NOTE.TXT", "old\r\n");
        Session s;
        s.pc.At(100000);
        s.Type("typed ");
        s.pc.Close().Wait(300000).Close().Wait(300000).Close().Wait(300000);
        s.Keys({c.answer});
        const Outcome outcome = s.Run({"note.txt"});
        EXPECT_TRUE(outcome.returned) << c.what;
        EXPECT_TRUE(s.pc.scriptDone()) << c.what;
        EXPECT_EQ(dir.Read("NOTE.TXT"), c.after) << c.what;
    }
}

// The suite font replaced by a broken file while a note is open: the next reload (before the
// save) keeps the font in use and says so once, and the save goes ahead.
TEST_F(NoteSafetyTest, AFontThatWentBadKeepsTheFontInUse) {
    std::filesystem::copy_file(std::string(QUILLBOOK_TEST_DATA_DIR) + "/FONT1.FNT",
                               dir / "FONT1.FNT");
    dir.Write("NOTE.TXT", "old\r\n");
    Session s;
    s.pc.At(100000);
    s.Type("new ");
    s.Meanwhile([&] { std::filesystem::resize_file(dir / "FONT1.FNT", 10); });
    s.Keys({keys::F(4), keys::F(5), keys::F(1)}); // each reloads the font
    const Outcome outcome = s.Run({"note.txt"});
    EXPECT_TRUE(outcome.returned);
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(dir.Read("NOTE.TXT"), "new old\r\n");
    ASSERT_EQ(s.pc.warnings().size(), 1u) << Joined(s.pc.warnings());
    EXPECT_NE(s.pc.warnings()[0].find("the font already loaded stays in use"), std::string::npos)
        << s.pc.warnings()[0];
    EXPECT_NE(s.pc.warnings()[0].find("FONT1.FNT"), std::string::npos) << s.pc.warnings()[0];
}

// A fatal error while a note has unsaved changes: the text goes to NAME.save first, the window
// says why the program ends (until a key), and the note itself is untouched.
TEST_F(NoteSafetyTest, AFatalErrorKeepsTheUnsavedTextBesideTheNote) {
    dir.Write("NOTE.TXT", "old\r\n");
    dir.Write("NOTE.TXT.save", "an older rescue");
    Session s;
    s.pc.At(100000);
    s.Type("unsaved ");
    s.Meanwhile([] { throw FatalError("The printer port failed"); });
    bool windowShown = false;
    s.pc.Wait(2000000).Do([&] {
        // The message window's heading, in the system set, yellow on red.
        windowShown = CellsText(s.pc.vga(), 10, 9, 20, 14, 4) == "DATEBOOK has to end:";
    });
    s.pc.Wait(100000);
    s.Keys({"x"});
    bool threw = false;
    try {
        s.Run({"NOTE.TXT"});
    } catch (const FatalError& error) {
        threw = std::string(error.what()) == "The printer port failed";
    }
    EXPECT_TRUE(threw);
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(s.pc.scriptDone()) << "a key ends the message";
    EXPECT_EQ(dir.Read("NOTE.TXT"), "old\r\n");
    EXPECT_EQ(dir.Read("NOTE.TXT.save"), "an older rescue");
    EXPECT_EQ(dir.Read("NOTE.TXT.save.1"), "unsaved old\r\n");
    const std::string where = std::filesystem::current_path().string() + "/NOTE.TXT.save.1";
    EXPECT_EQ(
        s.pc.warnings(),
        std::vector<std::string>{"datebook: NOTE.TXT was not saved; its text is kept in " + where});
}

TEST_F(NoteSafetyTest, NothingToRescueWithoutChanges) {
    dir.Write("JAN593.NOT", "old\r\n");
    Session s;
    s.pc.At(100000);
    s.Keys({"D"});
    s.Meanwhile([] { throw FatalError("The printer port failed"); });
    // No key: the message ends by itself after ten seconds.
    EXPECT_THROW(s.Run({}), FatalError);
    EXPECT_EQ(dir.Listing(), "JAN593.NOT");
    EXPECT_EQ(s.pc.warnings(), std::vector<std::string>{});
}

// A signal that asks the program to stop, while a note has unsaved changes: the program ends
// as the signal asks, with the text in NAME.save. Run in a child process: a signal's stop
// request lasts for the process.
TEST_F(NoteSafetyTest, ASignalKeepsTheUnsavedTextBesideTheNote) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                          SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR}) {
        std::filesystem::remove(dir / "JAN593.NOT.save");
        dir.Write("JAN593.NOT", "old\r\n");
        EXPECT_EXIT(
            {
                Session s;
                s.pc.At(100000);
                s.Keys({"D"}).Type("unsaved ");
                s.Meanwhile([sig] { std::raise(sig); });
                const Outcome outcome = s.Run({});
                std::cerr << Joined(s.pc.warnings());
                std::exit(outcome.exitStatus == 128 + sig ? 0 : 1);
            },
            ::testing::ExitedWithCode(0),
            "JAN593.NOT was not saved; its text is kept in .*/JAN593.NOT.save")
            << "signal " << sig;
        EXPECT_EQ(dir.Read("JAN593.NOT"), "old\r\n") << "signal " << sig;
        EXPECT_EQ(dir.Read("JAN593.NOT.save"), "unsaved old\r\n") << "signal " << sig;
    }
}

} // namespace
} // namespace qb
