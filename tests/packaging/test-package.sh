#!/usr/bin/env bash
# The Debian package, unpacked into a scratch root, on its own: its libraries come from
# the package (never the build tree), its dependencies name the Debian packages that
# hold what it links, and the installed program makes the demo, exports a table, finds
# its help pages and keeps its data in the user's data folder.
#   test-package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SRC=$(cd "$2" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The package exactly as scripts/package.sh makes it, staged outside the build folder.
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 \
  || { cat "$WORK/cpack.log" >&2; fail "cpack"; }
DEB=$(ls "$WORK"/out/kesto_*_amd64.deb)
ROOT=$WORK/root
dpkg -x "$DEB" "$ROOT"
KESTO=$ROOT/usr/bin/kesto

# Debian's names: every package named is one apt or dpkg knows.
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
RECOMMENDS=$(dpkg-deb -f "$DEB" Recommends)
echo "Depends: $DEPENDS"
packages() { tr ',|' '\n\n' <<<"$1" | sed 's/(.*)//; s/:any//; s/ //g' | grep -v '^$'; }
for p in $(packages "$DEPENDS") $(packages "$RECOMMENDS"); do
  apt-cache show "$p" >/dev/null 2>&1 || dpkg-query -W "$p" >/dev/null 2>&1 || fail "unknown package $p"
done
# apt could install it here: every dependency resolves (a simulation, nothing changes).
apt-get -s -qq install "$DEB" >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log" >&2; fail "apt cannot install the package"; }
for p in libqt6sql6-sqlite libqt6sql6-psql; do
  packages "$DEPENDS" | grep -qx "$p" || fail "Depends lacks $p, whose driver the program loads"
done

# Every library a shipped file links is the package's own or lies in a package it
# depends on.
[ "$(readelf -d "$KESTO" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')" = '$ORIGIN/../lib/kesto' ] \
  || fail "the program's RUNPATH is not \$ORIGIN/../lib/kesto"
owner() { dpkg -S "$1" 2>/dev/null | head -1 | cut -d: -f1 || true; }
for f in "$KESTO" "$ROOT"/usr/lib/kesto/*.so; do
  resolved=$(ldd "$f")
  for soname in $(readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(sed -n "s|^\s*$soname => \(.*\) (0x.*|\1|p" <<<"$resolved")
    # The dynamic loader (linked by thread-local storage) is listed by its path alone.
    [ -n "$path" ] || path=$(sed -n "s|^\s*\(/\S*/$soname\) (0x.*|\1|p" <<<"$resolved")
    [ -z "$path" ] || path=$(readlink -f "$path")
    case "$path" in
      "$ROOT"/usr/lib/kesto/*) continue ;;
      "$BUILD"/*) fail "$(basename "$f") takes $soname from the build folder" ;;
      "") fail "$(basename "$f") needs $soname, which is not found" ;;
    esac
    pkg=$(owner "$path")
    # Debian registers some libraries under /lib, which is a link to /usr/lib.
    [ -n "$pkg" ] || pkg=$(owner "${path#/usr}")
    [ -n "$pkg" ] || fail "no package holds $path"
    packages "$DEPENDS" | grep -qx "$pkg" || fail "$(basename "$f") links $soname of $pkg, which Depends lacks"
  done
done

# The desktop files validate; the manual page formats without a warning.
appstreamcli validate --no-net --strict "$ROOT"/usr/share/metainfo/org.kesto.kesto.metainfo.xml
desktop-file-validate "$ROOT"/usr/share/applications/org.kesto.kesto.desktop
for size in 16 32 48 256; do
  [ -s "$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/org.kesto.kesto.png" ] || fail "no ${size}px icon"
done
[ -s "$ROOT"/usr/share/icons/hicolor/scalable/apps/org.kesto.kesto.svg ] || fail "no SVG icon"
MAN=$ROOT/usr/share/man/man1/kesto.1
[ -s "$MAN" ] || [ -s "$MAN.gz" ] || fail "no manual page"
[ -s "$MAN.gz" ] && gunzip -f "$MAN.gz"
warnings=$(LC_ALL=C.UTF-8 groff -k -man -Tutf8 -ww "$MAN" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page: $warnings"
grep -q -- '/usr/lib/kesto' "$MAN" || fail "the manual page does not name /usr/lib/kesto"
[ -s "$ROOT"/usr/share/doc/kesto/copyright ] && [ -s "$ROOT"/usr/share/doc/kesto/LICENSE ] \
  || fail "no copyright and licence"

# --help names where this installation keeps its files, and they are there.
HELP=$("$KESTO" --help)
grep -qF "$ROOT/usr/lib/kesto" <<<"$HELP" || fail "--help does not name the library folder"
grep -qF "$ROOT/usr/share/kesto/help" <<<"$HELP" || fail "--help does not name the help folder"
for page in user.html wnl.html sys.html; do
  [ -s "$ROOT/usr/share/kesto/help/$page" ] || fail "no help page $page"
done
for lib in devra kestof kestop; do
  [ -s "$ROOT/usr/lib/kesto/lib$lib.so" ] || fail "no lib$lib.so"
done

# The command-line actions against the installed program. Without --home it keeps its
# system in the user's data folder: its own folder is no place for data.
export HOME=$WORK/home XDG_DATA_HOME= QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
grep -qF "$HOME/.local/share/kesto" <<<"$("$KESTO" --help)" || fail "--help does not name the user's data folder"
printf 'secret\n\n' | "$KESTO" --demo "$WORK/demo" --admin admin >"$WORK/demo.log" \
  || fail "--demo: $(cat "$WORK/demo.log")"
printf 'secret\n' | "$KESTO" --export 员工 --csv "$WORK/staff.csv" --user admin --home "$WORK/demo"
[ "$(wc -l <"$WORK/staff.csv")" -gt 1 ] || fail "the export wrote no rows"
printf 'secret\n\n' | "$KESTO" --demo "$HOME/.local/share/kesto" --admin admin >/dev/null
printf 'secret\n' | "$KESTO" --export 员工 --csv "$WORK/default.csv" --user admin
cmp -s "$WORK/staff.csv" "$WORK/default.csv" || fail "the export without --home read another system"
echo "package ok: $(basename "$DEB")"
