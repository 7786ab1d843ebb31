#!/usr/bin/env bash
# Installs the build tree into a scratch prefix and checks that everything a desktop needs is
# where the desktop looks for it: the programs, the suite fonts beside them, the desktop entry
# with its icon, the manual pages; and that the installed datebook runs from there.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for file in \
    bin/datebook libexec/quillbook/datebook-window libexec/quillbook/datebook-import \
    share/quillbook/FONT1.FNT share/quillbook/FONT2.FNT share/quillbook/FONT3.FNT \
    share/applications/org.quillbook.Datebook.desktop \
    share/icons/hicolor/scalable/apps/org.quillbook.Datebook.svg \
    share/icons/hicolor/16x16/apps/org.quillbook.Datebook.png \
    share/icons/hicolor/48x48/apps/org.quillbook.Datebook.png \
    share/icons/hicolor/256x256/apps/org.quillbook.Datebook.png \
    share/man/man1/datebook.1.gz share/man/man1/callout.1.gz \
    share/metainfo/org.quillbook.Datebook.metainfo.xml \
    share/doc/quillbook/copyright share/doc/quillbook/changelog.gz \
    share/doc/quillbook/FONTS.md \
    share/quillbook/autostart/quillbook-notify.desktop \
    lib/systemd/user/quillbook-notify.service lib/systemd/user/quillbook-notify.timer; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/datebook" ] || fail "bin/datebook is not a program"
[ -x "$prefix/libexec/quillbook/datebook-window" ] || fail "the window program is not a program"
[ -x "$prefix/libexec/quillbook/datebook-import" ] || fail "the import program is not a program"
if [ -e "$build/callout/callout" ] && [ ! -x "$prefix/bin/callout" ]; then
    fail "bin/callout is not installed"
fi

# The desktop entry starts the program in the notes folder, with the icon installed above.
entry="$prefix/share/applications/org.quillbook.Datebook.desktop"
if [ -f "$entry" ]; then
    grep -qx '\[Desktop Entry\]' "$entry" || fail "the entry has no [Desktop Entry] group"
    grep -qx 'Type=Application' "$entry" || fail "the entry is not an application"
    grep -qx 'Exec=datebook --desktop' "$entry" || fail "the entry does not run datebook --desktop"
    grep -qx 'Icon=org.quillbook.Datebook' "$entry" || fail "the entry's icon is not ours"
    grep -qx 'Terminal=false' "$entry" || fail "the entry asks for a terminal"
fi

# The daily reminder, off until the user turns it on: the autostart entry and the user service
# run the installed datebook --desktop --notify by its full path; the timer starts it daily at
# 08:00 and at login, a missed morning made up for; a day without notes (status 1) is success.
reminder_command='Exec(Start)?=/[^ ]*/bin/datebook --desktop --notify'
autostart="$prefix/share/quillbook/autostart/quillbook-notify.desktop"
service="$prefix/lib/systemd/user/quillbook-notify.service"
timer="$prefix/lib/systemd/user/quillbook-notify.timer"
if [ -f "$autostart" ]; then
    grep -Eqx "$reminder_command" "$autostart" || fail "the autostart entry runs no datebook --notify"
    grep -qx 'Icon=org.quillbook.Datebook' "$autostart" || fail "the autostart entry's icon"
fi
if [ -f "$service" ]; then
    grep -Eqx "$reminder_command" "$service" || fail "the user service runs no datebook --notify"
    grep -qx 'SuccessExitStatus=1' "$service" || fail "the user service fails on a day without notes"
fi
if [ -f "$timer" ]; then
    for line in 'OnCalendar=\*-\*-\* 08:00:00' 'OnStartupSec=.*' 'Persistent=true' \
        'WantedBy=timers.target'; do
        grep -qx "$line" "$timer" || fail "the user timer has no line $line"
    done
fi

# The icon files are the pictures they claim to be.
for size in 16 48 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/org.quillbook.Datebook.png"
    [ -f "$png" ] || continue
    # Width and height are the big-endian words at bytes 16 and 20 of a PNG.
    dims="$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')"
    expected="0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
    [ "$dims" = "$expected" ] || fail "the ${size}x${size} icon is $dims"
done

# The manual pages are readable roff, with the sections the programs' users look for.
for page in datebook callout; do
    text="$(zcat "$prefix/share/man/man1/$page.1.gz")"
    for section in NAME SYNOPSIS OPTIONS FILES "EXIT STATUS"; do
        grep -q "^\.SH $section" <<<"$text" || fail "$page(1) has no $section section"
    done
done

# The datebook command opens the D-Bus library only for --notify, and never links SDL.
if command -v ldd >/dev/null; then
    linked="$(ldd "$prefix/bin/datebook" 2>&1)" || true
    if grep -Eq 'libdbus|libSDL' <<<"$linked"; then
        fail "bin/datebook links the D-Bus or SDL library: $linked"
    fi
fi

# The installed program runs from its new place and names its version.
version="$("$prefix/bin/datebook" --version)" || fail "the installed datebook --version fails"
[[ "$version" == "datebook (quillbook) "* ]] || fail "the installed datebook says '$version'"

# Without a display the window program says so: the command found it in its new place.
scratch_notes="$scratch/notes"
mkdir -p "$scratch_notes"
status=0
message="$(cd "$scratch_notes" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=none \
    ASAN_OPTIONS=detect_leaks=0 "$prefix/bin/datebook" NOTE.TXT 2>&1)" || status=$?
[ "$status" -eq 1 ] || fail "the installed datebook without a display ends with $status"
[[ "$message" == *"Cannot open the display"* ]] ||
    fail "the installed datebook without a display says: $message"

# The desktop entry and the metainfo as the distribution's validators read them, where they
# are installed (CI installs them; lintian runs on the package itself, in package_test.sh).
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate refuses the desktop entry"
    desktop-file-validate "$autostart" || fail "desktop-file-validate refuses the autostart entry"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net \
        "$prefix/share/metainfo/org.quillbook.Datebook.metainfo.xml" >/dev/null ||
        fail "appstreamcli refuses the metainfo"
fi
zcat "$prefix/share/doc/quillbook/changelog.gz" | head -1 | grep -q '^quillbook (' ||
    fail "the changelog does not start with the package's entry"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$prefix/share/doc/quillbook/copyright" || fail "the copyright file is not machine-readable"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "installed tree complete"
