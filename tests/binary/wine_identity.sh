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
# wine_to PREFIX ARGS...: zovsim.exe from the source folder, its output in PREFIX.out and
# PREFIX.err. When wine itself fails (its server lost: "wine client error"), the call is made once
# more, so that a fault of wine is not taken for a difference of the build; a --out file of the
# earlier attempt is removed first.
wine_to() {
  local out=$1 attempt
  shift
  for attempt in 1 2; do
    rm -f "$work/w.csv"
    (cd "$root" && wine_run "$@") >"$out.out" 2>"$out.err"
    grep -q "^wine client error" "$out.err" || return 0
    echo "wine failed itself (attempt $attempt): $*"
    wineserver -k 2>/dev/null
  done
}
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
  wine_to "$work/w" describe "$m"
  same "describe $m" "$work/n.out" "$work/w.out"
done

cases=$(ls "$root"/cases/*.case "$root"/tests/cases/*.case 2>/dev/null)
for c in $cases; do
  rel=${c#$root/}
  for cmd in docu dyda check; do
    (cd "$root" && "$native/zovsim" "$cmd" "$rel") >"$work/n.out" 2>"$work/n.err"
    wine_to "$work/w" "$cmd" "$rel"
    same "$cmd $rel" "$work/n.out" "$work/w.out"
    same "$cmd $rel (progress)" "$work/n.err" "$work/w.err"
  done
  (cd "$root" && "$native/zovsim" run "$rel" --out "$work/n.csv") >"$work/n.out" 2>"$work/n.err"
  wine_to "$work/w" run "$rel" --out "$work/w.csv"
  same "run $rel (channels)" "$work/n.csv" "$work/w.csv"
  same "run $rel (report)" "$work/n.out" "$work/w.out"
  same "run $rel (progress)" "$work/n.err" "$work/w.err"
done
rm -rf "$work"
[ $status -eq 0 ] && echo "windows build identical to native on $compared outputs"
exit $status
