#!/usr/bin/env bash
# Builds the program and what it ships, then the Debian package
# build/kesto_<version>_amd64.deb (install it with `sudo apt install ./build/kesto_*.deb`).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
bash scripts/install-deps.sh
KESTO_TARGETS="kesto devra kestof kestop kesto_manpage kesto_icons" bash scripts/build.sh
(cd "$BUILD_DIR" && cpack -G DEB >/dev/null)
ls "$BUILD_DIR"/kesto_*_amd64.deb
