#!/usr/bin/env bash
# The native model library: exports exactly the model routines, imports no heap, file, thread or
# environment functions, and its own objects hold no writable static data.
set -u
here=$(dirname "$0")
. "$here/models.sh"
build=$1
lib="$build/libZOV_V34.so"
status=0

exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TW]$/ {print $3}' | sort)
expected=$( (models; entries) | sort)
if [ "$exported" != "$expected" ]; then
  echo "exports differ from the export table:"; diff <(echo "$expected") <(echo "$exported")
  status=1
fi

deny='^(malloc|calloc|realloc|free|posix_memalign|aligned_alloc|_Zn[wa].*|_Zd[la].*|f?open(64)?|fopen.*|fdopen|creat|fwrite|fread|fprintf|printf|puts|write|read|pthread_.*|thrd_.*|getenv|secure_getenv|setenv|putenv|mmap.*|sbrk|brk|__cxa_guard_.*|__cxa_atexit|__cxa_thread_atexit.*|system|popen|exec.*|dlopen)$'
bad=$(nm -D --undefined-only "$lib" | awk '{print $NF}' | sed 's/@.*//' | grep -E "$deny" || true)
if [ -n "$bad" ]; then echo "forbidden imports:"; echo "$bad"; status=1; fi

# No writable data (.data, .bss and their kin) in the library's own objects. Constant tables that
# hold pointers sit in .data.rel.ro: relocated once at load, read-only after.
objs=$(find "$build/CMakeFiles/zovframe.dir" "$build/CMakeFiles/zovmodels.dir" -name '*.o')
for o in $objs; do
  w=$(readelf -SW "$o" | sed 's/^ *\[ *[0-9]*\] *//' |
      awk '$1 ~ /^\.(data|bss|tbss|tdata)/ && $1 !~ /^\.data\.rel\.ro/ && $5 !~ /^0+$/ {print $1}' 2>/dev/null ||
      true)
  if [ -n "$w" ]; then echo "writable static data in $o: $w"; status=1; fi
done
[ $status -eq 0 ] && echo "native library: $(echo "$expected" | grep -c .) exports, no forbidden imports, no writable data"
exit $status
