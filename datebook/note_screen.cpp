// The note screen: its name field, the cycle of editor calls and commands, and the way back
// to the main screen.
#include "note_screen.h"

#include "bios/key_texts.h"
#include "host/host_file.h"
#include "host/host_restore.h"
#include "host/program_end.h"
#include "main_screen.h"
#include "note_bar.h"
#include "note_dialogs.h"
#include "note_editor.h"
#include "note_printing.h"
#include "support.h"
#include "windows.h"

#include <exception>

namespace qb {

namespace {

// The keys the screen places in the keyboard buffer for the editor: F9 makes it copy a
// marking in progress, F8 comes back from it as the dial command once the block is copied.
const std::string kCopyKey = keys::F(9);
const std::string kDialKey = keys::F(8);

void DrawNameField(Datebook& db, const std::string& name) {
    DrawBevel(db.tk, {557, 6, 635, 28}, looks::kGreyPanel);
    const int16_t x = db.singleNote != 0 ? 563 : 560;
    DrawText(db.tk, NoteFieldText(db, name), x, 13, 1, colours::kWhite, 8, 0, 0);
}

// The command keys: Esc and F1-F8, as the function-key table has them.
bool IsCommandKey(const Datebook& db, const std::string& key) {
    if (key == keys::Esc) {
        return true;
    }
    for (size_t k = 1; k <= kFunctionKeyEntries; ++k) {
        if (key == db.functionKeys[k]) {
            return true;
        }
    }
    return false;
}

// Saves the note with the saving window shown. On success Changed goes back to 0. Otherwise
// the note stays as it is in memory, the reason is shown, and false tells the caller to keep
// the screen open: a file that another program changed since it was loaded is not replaced
// until the user asks to save once more; a save that failed can be tried again.
bool Save(Datebook& db, NoteFile& note, const NoteLines& lines) {
    if (!note.changeShown && ChangedOnDisk(note)) {
        note.changeShown = true;
        ShowNoteMessage(db, ChangedOnDiskText(NoteFieldText(db, note.name)));
        return false;
    }
    const NoteSaveResult result = SaveNote(db.tk, note, lines, db.editorRecord.LastLine);
    if (!result.saved) {
        db.pc().Warn("datebook: cannot save " + note.name + ": " + result.reason);
        ShowSaveFailure(db, note.name, result.reason);
        return false;
    }
    db.editorRecord.Changed = 0;
    return true;
}

// Shows a button pressed while `action` runs, then up again.
template <typename Action> void WithButtonPressed(Datebook& db, NoteButton button, Action action) {
    DrawNoteButton(db, button, true);
    db.pc().ShowFrame();
    action();
    LoadFont(db.tk, db.fontNumber);
    DrawNoteButton(db, button, false);
}

// Runs the dialer on this console with the first row of the block copied last, or "?" (ask
// for a number) when nothing has been copied. The text goes to it as one argument after "--",
// never through a shell: whatever it holds is a number to the dialer, not a command.
void DialCopiedText(Datebook& db) {
    std::string& copied = db.editorState.CopyText;
    if (copied.empty()) {
        copied = "?";
    }
    const Machine::ChildRun run = db.pc().RunChild({db.dialerProgram, "--", copied});
    if (!run.started) {
        ShowDialerMissing(db, run.found);
    }
}

// Carries out one command key; returns whether it closes the screen.
bool CarryOut(Datebook& db, NoteFile& note, NoteLines& lines, const std::string& key) {
    EditorRecord& record = db.editorRecord;
    const auto& fk = db.functionKeys;
    if (key == fk[note_key::kSave]) {
        DrawNoteButton(db, NoteButton::Save, true);
        db.pc().ShowFrame();
        if (Save(db, note, lines)) {
            return true;
        }
        LoadFont(db.tk, db.fontNumber);
        DrawNoteButton(db, NoteButton::Save, false);
        return false;
    }
    if (key == fk[note_key::kClear]) {
        // Only the text goes, the lines after the 159th too: Changed stays as it was, so
        // clearing alone asks nothing on Esc.
        WithButtonPressed(db, NoteButton::Clear, [&] {
            lines.assign(kNoteListSize, std::string());
            note.tail.clear();
        });
        return false;
    }
    if (key == fk[note_key::kDelete]) {
        bool deleted = false;
        WithButtonPressed(db, NoteButton::Delete, [&] {
            if (DeleteNoteDialog(db) != kAnswerYes) {
                return;
            }
            const NoteDeleteResult result = DeleteNote(note, db.pc().settings().erase);
            db.pc().files().Invalidate();
            if (!result.refused.empty()) {
                db.pc().Warn("datebook: cannot delete " + note.name + ": " + result.refused);
                ShowNoteMessage(db, DeleteRefusedText(note.name), result.refused);
                return;
            }
            record.Changed = 0;
            deleted = true;
        });
        return deleted;
    }
    if (key == fk[note_key::kCopy]) {
        WithButtonPressed(db, NoteButton::Copy, [&] {
            FlushKeys(db.pc());
            StuffKeys(db.pc(), kCopyKey);
        });
        return false;
    }
    if (key == fk[note_key::kPaste]) {
        WithButtonPressed(db, NoteButton::Paste, [&] { record.PasteRequest = -1; });
        return false;
    }
    if (key == fk[note_key::kPrint]) {
        NotePrintChoice(db, note.name, lines);
        return false;
    }
    if (key == fk[note_key::kDial]) {
        // F8 goes to the editor as its next key: the editor copies a marking in progress when
        // it reads it and hands it back as the dial command.
        FlushKeys(db.pc());
        StuffKeys(db.pc(), kDialKey);
        return false;
    }
    if (key == fk[note_key::kDialCopied]) {
        WithButtonPressed(db, NoteButton::Dial, [&] { DialCopiedText(db); });
        return false;
    }
    // Esc.
    DrawNoteButton(db, NoteButton::Esc, true);
    db.pc().ShowFrame();
    if (record.Changed != 0 && SaveChangesDialog(db) == kAnswerYes && !Save(db, note, lines)) {
        LoadFont(db.tk, db.fontNumber);
        DrawNoteButton(db, NoteButton::Esc, false);
        return false;
    }
    record.Changed = 0;
    return true;
}

} // namespace

std::string NoteFieldText(const Datebook& db, const std::string& name) {
    if (db.singleNote != 0) {
        return db.commandLine.substr(0, 8);
    }
    return name.substr(0, name.size() > 4 ? name.size() - 4 : 0);
}

void RescueNote(Datebook& db, const NoteFile& note, const NoteLines& lines) {
    const RescueCopy copy =
        WriteRescueCopy(note.hostPath, NoteBytes(note, lines, db.editorRecord.LastLine));
    db.rescueMessage = copy.path.empty()
                           ? note.name + " was not saved, and its text could not " +
                                 "be kept: " + copy.status.Reason()
                           : note.name + " was not saved; its text is kept in " + copy.path;
    db.pc().Warn("datebook: " + db.rescueMessage);
}

void NoteScreen(Datebook& db, NoteFile& note, NoteLines& lines) {
    Toolkit& tk = db.tk;
    bool closed = false;
    while (!closed) {
        // The editor is opened anew after every command and repaints its whole window over
        // whatever the command drew. The command key itself was the screen's, so the editor
        // starts with no key.
        EditAction action = EditAction::Open;
        std::string key;
        MouseReset(tk);
        MousePointer(tk, -2, -2);
        MouseShow(tk);
        do {
            EditNote(tk, db.editorState, lines, key, action, db.editorRecord);
            EndBufferPrint(db, key, action);
        } while (!IsCommandKey(db, key));
        MouseHide(tk);
        LoadFont(tk, db.fontNumber);
        closed = CarryOut(db, note, lines, key);
    }
}

void OpenNoteScreen(Datebook& db, const std::string& name) {
    db.pc().vga().FillBox(1, 1, 640, 480, colours::kBlue);
    DrawCommandBar(db);
    DrawNameField(db, name);

    NoteLines lines;
    NoteFile note = LoadNote(db.pc().files(), name, lines,
                             db.singleNote != 0 ? NoteNaming::AsGiven : NoteNaming::Dos);
    TellOfInterruptedSaves(db, note.name, note.oldTextCopies);

    // The window is set afresh for every note; the cursor, the view, the typing mode and the
    // block stay as the previous note left them.
    SetNoteWindow(db.editorRecord);

    {
        // The program ending from inside the screen (a signal's stop, a fatal error) unwinds
        // through here; an exit that the process takes without unwinding runs the rescuer
        // from the registry.
        RescueGuard rescue([&db, &note, &lines] {
            if (db.editorRecord.Changed != 0) {
                try {
                    RescueNote(db, note, lines);
                } catch (...) {
                    // Out of memory while ending: nothing more can be kept.
                }
            }
        });
        try {
            NoteScreen(db, note, lines);
        } catch (const ProgramExit&) {
            rescue.Rescue();
            throw;
        } catch (const std::exception&) {
            rescue.Rescue();
            throw;
        }
    }

    if (db.singleNote != 0) {
        return;
    }
    LoadFont(db.tk, db.fontNumber);
    DrawMainScreen(db);
    // The clock's place was just drawn empty: have the main loop draw the time at once.
    db.lastShownTime.clear();
}

} // namespace qb
