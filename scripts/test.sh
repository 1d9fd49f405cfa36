#!/usr/bin/env bash
# Builds the native and the Windows targets and runs every test: unit and integration tests
# (natively and under ASan + UBSan), the library's binary checks, the fuzz run, and the Windows
# build under wine compared byte for byte with the native build.
# On a fresh Debian machine it first installs what it needs.
set -u
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 4)

need_pkgs=(cmake ninja-build g++ libgtest-dev libbenchmark-dev gfortran clang clang-format
           g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 gnuplot-nox)
missing=()
for p in "${need_pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "== installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null || {
    echo "package installation failed"; exit 1; }
fi

passed=0
failed=0
failures=()
step() { # step NAME COMMAND...
  local name=$1; shift
  echo "== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); failures+=("$name"); fi
}

build() { # build DIR CMAKE-ARGS...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >"$dir.configure.log" 2>&1 || {
    cat "$dir.configure.log"; return 1; }
  ninja -C "$dir" -j "$jobs" >"$dir.build.log" 2>&1 || { tail -60 "$dir.build.log"; return 1; }
}

format_check() { # every C++ source as clang-format lays it out
  local bad=0 f
  for f in $(git ls-files '*.cpp' '*.h' 2>/dev/null || find engine frame blocks limiters stabilizers \
      exciters governors hydraulics library standin tests bench -name '*.cpp' -o -name '*.h'); do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || { echo "not formatted: $f"; bad=1; }
  done
  return $bad
}

fmath_windows() { # the accuracy check of the own math functions in the Windows build, under wine:
  # it passes, and every result is the native build's (the same digests)
  local dir="$root/build-fmath-win" prefix rc
  cmake -S "$root/tests/fmath" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >"$dir.configure.log" 2>&1 || {
    cat "$dir.configure.log"; return 1; }
  ninja -C "$dir" -j "$jobs" >"$dir.build.log" 2>&1 || { tail -60 "$dir.build.log"; return 1; }
  prefix=$(mktemp -d)
  WINEDEBUG=-all WINEPREFIX="$prefix" wine "$dir/zov_fmath_check.exe" 2>&1 | tr -d '\r' \
    >out/fmath-windows.txt
  rc=${PIPESTATUS[0]}
  WINEPREFIX="$prefix" wineserver -w
  rm -rf "$prefix"
  "$root/build/tests/zov_fmath_check" >out/fmath-native.txt 2>&1 || { cat out/fmath-native.txt; return 1; }
  grep -v 'left to' out/fmath-windows.txt
  [ $rc -eq 0 ] && diff <(grep checked out/fmath-native.txt) <(grep checked out/fmath-windows.txt)
}

mkdir -p out
step "source format" format_check
step "native build" build "$root/build" -DZOV_BENCH=ON
step "native tests" ctest --test-dir "$root/build" -j "$jobs" --output-on-failure
step "sanitizer build" build "$root/build-asan" -DZOV_SANITIZE=ON
step "sanitizer tests" env ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" -j "$jobs" --output-on-failure
step "library binary checks (native)" tests/binary/check_native.sh "$root/build"
step "fuzz (bounded)" env ASAN_OPTIONS=detect_leaks=0 "$root/build-asan/tests/zov_fuzz" --calls 20000
step "windows build" build "$root/build-win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
step "library binary checks (windows)" tests/binary/check_windows.sh "$root/build-win" "$root/build"
step "windows identity under wine" tests/binary/wine_identity.sh "$root/build" "$root/build-win"
step "math functions correctly rounded (windows, under wine)" fmath_windows

echo
for f in "${failures[@]+"${failures[@]}"}"; do echo "FAILED: $f"; done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
