#!/usr/bin/env bash
# Installs the Debian packages that building and testing quillbook need, when any is missing.
# Sourced by the other scripts; uses sudo when not run as root.
set -euo pipefail

QUILLBOOK_PACKAGES=(
    build-essential cmake pkg-config clang-format
    libsdl2-dev libx11-dev libpng-dev zlib1g-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev libical-dev
    unifont fonts-spleen shellcheck
    libcups2-dev cups-client cups-daemon
)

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
