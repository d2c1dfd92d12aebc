#!/usr/bin/env bash
# Installs what the build needs, builds, makes the demo system in demo/ when there is
# none yet, and starts kesto on it. The administrator's password is asked for when the
# demo is made (or taken from KESTO_DEMO_PASSWORD); so is the password of the demo's
# query-only user clerk (KESTO_DEMO_CLERK_PASSWORD; empty: set it later with
# kesto --reset-password clerk).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Only the program and the libraries it loads: no test programs to wait for.
KESTO_TARGETS="kesto devra kestof kestop" bash scripts/build.sh
BIN=${BUILD_DIR:-build}/bin/kesto
DEMO=${DEMO_DIR:-$PWD/demo}
ADMIN=${KESTO_DEMO_ADMIN:-admin}
if [ ! -f "$DEMO/sys.ini" ]; then
  if [ -n "${KESTO_DEMO_PASSWORD:-}" ]; then
    printf '%s\n%s\n' "$KESTO_DEMO_PASSWORD" "${KESTO_DEMO_CLERK_PASSWORD:-}" | "$BIN" --demo "$DEMO" --admin "$ADMIN"
  else
    "$BIN" --demo "$DEMO" --admin "$ADMIN"
  fi
  echo "Demo system made in $DEMO; log on as '$ADMIN' (or as 'clerk', who may only query 人事管理)."
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: starting under xvfb-run (nothing is visible; use a desktop session to see the window)." >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN" --home "$DEMO"
fi
exec "$BIN" --home "$DEMO"
