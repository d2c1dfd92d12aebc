#!/usr/bin/env bash
# Fuzzes every file reader with libFuzzer: builds each target in fuzz/ with clang
# (-fsanitize=fuzzer,address, the reader's own sources instrumented, the rest of the core
# from the ordinary build's libkestocore) and runs it for SECONDS seconds each (default 300).
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# Needs clang and libclang-rt-14-dev (not needed by the ordinary build or CI). Inputs that
# reach new code collect in build-fuzz/corpus/<target>; findings land in
# build-fuzz/findings/<target>. Keep a finding by fixing it and copying it into
# fuzz/corpus/<target> (or fuzz/crashers/<target> for a crash inside FreeXL or pxlib,
# which the program contains in its child reader), where the tests run it.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-300}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(xls xlsx dbf csv text paradox mdb ini report_template form_template)
BUILD=${BUILD_DIR:-build}
OUT=build-fuzz
CXX=${FUZZ_CXX:-clang++}

command -v "$CXX" >/dev/null || { echo "fuzz.sh: $CXX not found (apt-get install clang libclang-rt-14-dev)" >&2; exit 2; }
if [ -z "${FUZZ_KEEP_LIBS:-}" ]; then # set it to use the libraries as they are built
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
  cmake --build "$BUILD" -j2 --target kestocore
fi

# The reader sources each target instruments; everything else comes from the libraries.
declare -A SOURCES=(
  [xls]="core/importing/XlsSource.cpp core/importing/BiffWorkbook.cpp core/importing/NumberFormats.cpp"
  [xlsx]="core/importing/XlsxSource.cpp core/importing/XmlScanner.cpp core/importing/NumberFormats.cpp"
  [dbf]="core/importing/DbfSource.cpp"
  [csv]="core/importing/CsvSource.cpp core/importing/TextChunks.cpp"
  [text]="core/importing/TextSource.cpp core/importing/TextSplit.cpp core/importing/TextChunks.cpp"
  [paradox]="core/importing/ParadoxSource.cpp"
  [mdb]="core/importing/MdbSource.cpp core/importing/ChildLimits.cpp core/importing/CsvSource.cpp"
  [ini]="core/config/IniDocument.cpp core/text/TextCodec.cpp"
  [report_template]="$(echo reportdesigner/template/*.cpp) core/config/TemplateIni.cpp core/config/IniDocument.cpp core/text/TextCodec.cpp"
  [form_template]="$(echo formdesigner/template/*.cpp) core/config/TemplateIni.cpp core/config/IniDocument.cpp core/text/TextCodec.cpp"
)

mkdir -p "$OUT"
FLAGS=(-std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address -I. $(pkg-config --cflags Qt6Core Qt6Gui Qt6Sql freexl pxlib)
       -I/usr/include/QuaZip-Qt6-1.4 -DQT_NO_DEBUG)
for t in "${TARGETS[@]}"; do
  [ -z "${FUZZ_NO_BUILD:-}" ] || continue # set it to run the targets as built
  echo "== building $t"
  # shellcheck disable=SC2086
  "$CXX" "${FLAGS[@]}" -o "$OUT/${t}_fuzz" "fuzz/${t}_fuzz.cpp" fuzz/FuzzInit.cpp ${SOURCES[$t]} \
    -L"$BUILD/bin" -Wl,-rpath,"$PWD/$BUILD/bin" -lkestocore \
    $(pkg-config --libs Qt6Core Qt6Gui Qt6Sql freexl pxlib) -lquazip1-qt6
done

[ -z "${FUZZ_NO_RUN:-}" ] || exit 0 # set it to build only
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
for t in "${TARGETS[@]}"; do
  mkdir -p "$OUT/corpus/$t" "$OUT/findings/$t"
  echo "== running $t for ${SECONDS_EACH}s"
  start=$(date +%s)
  "$OUT/${t}_fuzz" -max_total_time="$SECONDS_EACH" -timeout=30 -rss_limit_mb=2048 -max_len=65536 \
    -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
    -artifact_prefix="$OUT/findings/$t/" "$OUT/corpus/$t" "fuzz/corpus/$t" >"$OUT/$t.log" 2>&1 || true
  end=$(date +%s)
  execs=$(grep -o 'exec/s: [0-9]*' "$OUT/$t.log" | tail -1 || true)
  echo "$t: $((end - start))s, $(ls "$OUT/corpus/$t" | wc -l) inputs kept, $(ls "$OUT/findings/$t" | wc -l) findings ($execs)"
done
