#!/usr/bin/env bash
# Installs what the build needs, builds, starts a test PostgreSQL server on loopback
# and runs every test (the database cases run on SQLite and on PostgreSQL).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Warnings fail the tests build, so none creeps in.
KESTO_CMAKE_ARGS="-DKESTO_WERROR=ON" bash scripts/build.sh
eval "$(bash scripts/start-test-postgres.sh)"
export QT_QPA_PLATFORM=offscreen
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j "$(nproc)" --timeout 600
