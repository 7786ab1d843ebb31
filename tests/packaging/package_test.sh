#!/usr/bin/env bash
# Builds the Debian package from the source tree in a scratch build of its own (Release, as
# scripts/package.sh builds it) and checks it as the distribution would: lintian with errors
# and warnings failing, no overrides. Skipped (status 77) where lintian or the tools CPack
# needs to find the dependencies (dpkg-shlibdeps, file) are not installed.
# Usage: package_test.sh SOURCE_DIR SCRATCH_BUILD_DIR
set -euo pipefail
source_dir="$1"
build="$2"
for tool in lintian dpkg-shlibdeps file; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: the package is not checked"
        exit 77
    fi
done
# The package takes the C++ runtime from the system's libstdc++6, as the distribution
# wants (one copy that its updates reach); a build from source links it in, for the start.
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DQUILLBOOK_TESTS=OFF -DQUILLBOOK_BENCH=OFF -DQUILLBOOK_STATIC_CXX_RUNTIME=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -f "$build"/quillbook_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package="$(ls "$build"/quillbook_*.deb)"
# Infos are shown too, for the reader; only errors and warnings fail. lintian's own remark
# that it runs as root (CI's machine) is left out.
status=0
output="$(lintian --fail-on error,warning --no-override --display-info "$package" 2>&1)" ||
    status=$?
printf '%s\n' "$output" | grep -v '^running with root privileges' || true
if [ "$status" -ne 0 ]; then
    echo "lintian refuses $package"
    exit 1
fi
# The CUPS client library is opened only when a print goes to the spooler: recommended, and no
# dependency of the programs.
depends="$(dpkg-deb -f "$package" Depends)"
recommends="$(dpkg-deb -f "$package" Recommends)"
if [[ "$depends" == *libcups* ]] || [[ "$recommends" != *libcups2* ]]; then
    echo "$package: libcups2 must be recommended, not a dependency (Depends: $depends;" \
        "Recommends: $recommends)"
    exit 1
fi
# So is the D-Bus client library, by datebook --notify alone.
if [[ "$depends" == *libdbus* ]] || [[ "$recommends" != *libdbus-1-3* ]]; then
    echo "$package: libdbus-1-3 must be recommended, not a dependency (Depends: $depends;" \
        "Recommends: $recommends)"
    exit 1
fi
echo "$package passes lintian"
