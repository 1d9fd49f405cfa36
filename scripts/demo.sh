#!/usr/bin/env bash
# Runs the demo case: channels to out/demo.csv (the demo script is completed with the demo case).
set -eu
cd "$(dirname "$0")/.."
for p in cmake ninja-build g++ libgtest-dev; do
  dpkg -s "$p" >/dev/null 2>&1 || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq cmake ninja-build g++ libgtest-dev >/dev/null; break; }
done
cmake -S . -B build -G Ninja >/dev/null
ninja -C build zovsim ZOV_V34 >/dev/null
mkdir -p out
build/zovsim run tests/cases/open_loop.case --out out/demo.csv
echo "channels: out/demo.csv"
