#!/usr/bin/env bash
# Starts a throw-away PostgreSQL cluster on loopback for the tests (no fsync) and
# prints the environment the tests read. The superuser `postgres` gets in without a
# password; every other role must give its own (SCRAM), as on an office's server, so
# the tests of users logging on as their own roles check real passwords. Safe to call
# again: a running cluster is reused.
set -euo pipefail
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$PGBIN" ]; then
  echo "PostgreSQL is not installed (run scripts/install-deps.sh)" >&2
  exit 1
fi
DIR=${KESTO_PG_DIR:-/tmp/kesto-test-pg}
PORT=${KESTO_PG_PORT:-55432}
as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
if ! as_pg "$PGBIN/pg_ctl" -D "$DIR" status >/dev/null 2>&1; then
  rm -rf "$DIR"
  mkdir -p "$DIR"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$DIR"
  as_pg "$PGBIN/initdb" -D "$DIR" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >/dev/null
  as_pg "$PGBIN/pg_ctl" -D "$DIR" -l "$DIR/server.log" -w \
    -o "-p $PORT -k $DIR -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >/dev/null
fi
HBA="$DIR/pg_hba.conf"
WANT='local all postgres trust
host all postgres 127.0.0.1/32 trust
local all all scram-sha-256
host all all 127.0.0.1/32 scram-sha-256'
if [ "$(as_pg cat "$HBA")" != "$WANT" ]; then
  printf '%s\n' "$WANT" | as_pg tee "$HBA" >/dev/null
  as_pg "$PGBIN/pg_ctl" -D "$DIR" reload >/dev/null
  sleep 1
fi
as_pg "$PGBIN/psql" -h 127.0.0.1 -p "$PORT" -U postgres -d postgres -tAc \
  "SELECT 1 FROM pg_database WHERE datname='kesto_test'" | grep -q 1 ||
  as_pg "$PGBIN/createdb" -h 127.0.0.1 -p "$PORT" -U postgres kesto_test
echo "export KESTO_TEST_PG_HOST=127.0.0.1:$PORT KESTO_TEST_PG_DB=kesto_test KESTO_TEST_PG_USER=postgres"
