#!/usr/bin/env bash
# Builds the Debian package of quillbook with CPack: build-package/quillbook_VERSION_ARCH.deb,
# whose dependencies dpkg-shlibdeps takes from the libraries the programs link. Installs
# missing Debian packages first, dpkg-dev and file among them (CPack's dependency lookup runs
# them). Install the package with: sudo apt install ./build-package/quillbook_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
QUILLBOOK_PACKAGES+=(dpkg-dev file)
quillbook_install_deps

build="build-package"
# The package takes the C++ runtime from the system's libstdc++6, as the distribution
# wants (one copy that its updates reach); a build from source links it in, for the start.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DQUILLBOOK_TESTS=OFF -DQUILLBOOK_BENCH=OFF -DQUILLBOOK_STATIC_CXX_RUNTIME=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/quillbook_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/quillbook_*.deb
