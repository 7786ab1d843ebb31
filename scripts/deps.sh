#!/usr/bin/env bash
# Installs the Debian packages that building and running quillbook need, and with
# `quillbook_want_test_deps` also what the tests add, when any is missing. Sourced by the
# other scripts; uses sudo when not run as root.
set -euo pipefail

# Building and running the programs: the compiler and CMake, SDL2 and Xlib for the window,
# libpng, zlib and the two font packages the suite fonts are built from, the CUPS client
# library for printing through the spooler, the D-Bus headers for the desktop reminder and
# libical for `datebook --import`.
QUILLBOOK_PACKAGES=(
    build-essential cmake pkg-config
    libsdl2-dev libx11-dev libpng-dev zlib1g-dev
    unifont fonts-spleen
    libcups2-dev
    libdbus-1-dev libical-dev
)

# What the test suite adds: the formatting and script checks, GoogleTest and Google Benchmark,
# a CUPS server of the tests' own, and a session bus of the tests' own for the desktop reminder.
quillbook_want_test_deps() {
    QUILLBOOK_PACKAGES+=(
        clang-format shellcheck
        libgtest-dev libgmock-dev googletest libbenchmark-dev
        cups-client cups-daemon
        dbus-daemon
    )
}

quillbook_install_deps() {
    local missing=()
    local pkg
    for pkg in "${QUILLBOOK_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
