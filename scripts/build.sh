#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache): everything, or only the targets named
# in KESTO_TARGETS. Extra configure options come from KESTO_CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} ${KESTO_CMAKE_ARGS:-} >/dev/null
targets=()
for t in ${KESTO_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$BUILD_DIR" -j "$(nproc)" "${targets[@]}"
