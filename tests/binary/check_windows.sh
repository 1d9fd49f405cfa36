#!/usr/bin/env bash
# The Windows model library: exports exactly _NAME@8 for each model routine, imports only the
# engine library's names (and no heap, file, thread or environment function), holds no writable
# data of its own, and carries its version resource.
set -u
here=$(dirname "$0")
. "$here/models.sh"
build=$1
dll="$build/ZOV_V34.dll"
status=0
dump=$(i686-w64-mingw32-objdump -p "$dll")

exported=$(echo "$dump" | awk '/^\[Ordinal\/Name Pointer\] Table/ {t=1; next} t && /^[ \t]*\[/ {print $NF} t && /^$/ {t=0}' | sort)
expected=$( (models; entries) | sed 's/.*/_&@8/' | sort)
if [ "$exported" != "$expected" ]; then
  echo "exports differ from the export table:"; diff <(echo "$expected") <(echo "$exported")
  status=1
fi

dlls=$(echo "$dump" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
for d in $dlls; do
  case "$d" in
    zovengine.dll|msvcrt.dll) ;;
    *) echo "imports from $d"; status=1 ;;
  esac
done
deny='(malloc|calloc|realloc|free|HeapAlloc|GlobalAlloc|LocalAlloc|VirtualAlloc|CreateFile|fopen|_open|CreateThread|_beginthread|pthread|TlsAlloc|getenv|GetEnvironmentVariable|Reg[A-Z][a-z]+Key|LoadLibrary|printf|fwrite|atexit|_Zn[wa]|_Zd[la])'
bad=$(echo "$dump" | awk '/DLL Name:/ {t=1; next} t && NF >= 3 && $1 ~ /^[0-9a-f]+$/ {print $3}' | grep -E "$deny" || true)
if [ -n "$bad" ]; then echo "forbidden imports:"; echo "$bad"; status=1; fi

objs=$(find "$build/CMakeFiles/zovframe.dir" "$build/CMakeFiles/zovmodels.dir" -name '*.obj')
for o in $objs; do
  w=$(i686-w64-mingw32-nm "$o" | awk '$2 ~ /^[bBdD]$/ && $3 !~ /^\./ {print $3}')
  if [ -n "$w" ]; then echo "writable static data in $o: $w"; status=1; fi
done

strings -el "$dll" > "$build/ZOV_V34.strings"
grep -qx 'User Model' "$build/ZOV_V34.strings" || { echo "no FileDescription 'User Model'"; status=1; }
grep -qx 'ZOV_V34 1.0.0' "$build/ZOV_V34.strings" || { echo "no FileVersion 'ZOV_V34 1.0.0'"; status=1; }
grep -A1 -x 'FileDescription' "$build/ZOV_V34.strings" | grep -qx 'User Model' || { echo "FileDescription is not 'User Model'"; status=1; }
grep -A1 -x 'FileVersion' "$build/ZOV_V34.strings" | grep -qx 'ZOV_V34 1.0.0' || { echo "FileVersion is not 'ZOV_V34 1.0.0'"; status=1; }
[ $status -eq 0 ] && echo "windows library: $(echo "$expected" | grep -c .) exports as _NAME@8, imports from $(echo $dlls), version resource present"
exit $status
