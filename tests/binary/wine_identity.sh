#!/usr/bin/env bash
# The Windows zovsim.exe with ZOV_V34.dll under wine against the native build: descriptions of
# every model, report, record, check and a run of every case, byte for byte (texts and channels).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/models.sh"
native=$1
win=$2
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$work/wineprefix}
wine_run() { wine "$win/zovsim.exe" "$@"; }
status=0
compared=0

same() { # same NAME FILE-NATIVE FILE-WINE
  compared=$((compared + 1))
  if ! cmp -s "$2" "$3"; then
    echo "differs: $1"; diff <(od -c "$2" | head -20) <(od -c "$3" | head -20) | head -20
    status=1
  fi
}

# Wine starts a prefix the first time; do it once, quietly.
wine_run --help >/dev/null 2>&1

for m in $(models); do
  "$native/zovsim" describe "$m" >"$work/n.out" 2>"$work/n.err"
  wine_run describe "$m" >"$work/w.out" 2>"$work/w.err"
  same "describe $m" "$work/n.out" "$work/w.out"
done

cases=$(ls "$root"/cases/*.case "$root"/tests/cases/*.case 2>/dev/null)
for c in $cases; do
  rel=${c#$root/}
  for cmd in docu dyda check; do
    (cd "$root" && "$native/zovsim" "$cmd" "$rel") >"$work/n.out" 2>"$work/n.err"
    (cd "$root" && wine_run "$cmd" "$rel") >"$work/w.out" 2>"$work/w.err"
    same "$cmd $rel" "$work/n.out" "$work/w.out"
    same "$cmd $rel (progress)" "$work/n.err" "$work/w.err"
  done
  (cd "$root" && "$native/zovsim" run "$rel" --out "$work/n.csv") >"$work/n.out" 2>"$work/n.err"
  (cd "$root" && wine_run run "$rel" --out "$work/w.csv") >"$work/w.out" 2>"$work/w.err"
  same "run $rel (channels)" "$work/n.csv" "$work/w.csv"
  same "run $rel (report)" "$work/n.out" "$work/w.out"
  same "run $rel (progress)" "$work/n.err" "$work/w.err"
done
rm -rf "$work"
[ $status -eq 0 ] && echo "windows build identical to native on $compared outputs"
exit $status
