#!/usr/bin/env bash
# Every library a shipped file links has its row in the dependency table, with its
# licence and how it is used: a new library linked without one fails here.
#   check-dependencies.sh TABLE FILE...
set -euo pipefail
TABLE=$1
shift
own=()
for f in "$@"; do own+=("$(basename "$f")"); done
missing=()
for f in "$@"; do
  [ -f "$f" ] || { echo "FAIL: $f is not built" >&2; exit 1; }
  for soname in $(readelf -d "$f" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    [[ " ${own[*]} " == *" $soname "* ]] && continue
    grep -qF "\`$soname\`" "$TABLE" || missing+=("$soname (linked by $(basename "$f"))")
  done
done
if [ ${#missing[@]} -gt 0 ]; then
  printf 'FAIL: no row in %s for %s\n' "$(basename "$TABLE")" "${missing[@]}" >&2
  exit 1
fi
# A row names its licence and its use.
if awk -F'|' '/^\| /&& !/^\| (Component|---)/ { if (NF < 7 || $4 ~ /^ *$/ || $5 ~ /^ *$/) bad = 1 } END { exit !bad }' "$TABLE"; then
  echo "FAIL: a row of $(basename "$TABLE") lacks its licence or its use" >&2
  exit 1
fi
echo "every linked library has its row"
