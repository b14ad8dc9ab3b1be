#!/usr/bin/env bash
# A fresh clone's first run, as scripts/play.sh makes it: the `clinic` target alone, built in an
# empty folder, must bring everything the program needs to run (the synthesised sounds), and the
# program then plays three seconds headless with nothing but information in its log. Built
# without a build type (no optimisation, no debug information) and without the tests and
# benchmarks, which compiles fastest; the folder is emptied first, so each run checks a first
# build.
#   bash tests/app/FreshBuildTest.sh SOURCE_DIR BUILD_DIR CXX_COMPILER [JOBS]
set -euo pipefail

source_dir="$1"
build_dir="$2"
compiler="$3"
jobs="${4:-3}"

rm -rf "$build_dir"
mkdir -p "$build_dir"
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER="$compiler" \
      -DCLINIC_TESTS=OFF -DCLINIC_BENCH=OFF -DCLINIC_WEB_TEST=OFF >"$build_dir/configure.log" 2>&1 ||
    { cat "$build_dir/configure.log"; exit 1; }
cmake --build "$build_dir" --target clinic --parallel "$jobs" >"$build_dir/build.log" 2>&1 ||
    { tail -n 40 "$build_dir/build.log"; exit 1; }

status=0
output="$(cd "$build_dir" && ./clinic --headless --seconds 3 2>&1)" || status=$?
echo "$output"
if [ "$status" -ne 0 ]; then
    echo "FAIL: the program built alone exits with status $status" >&2
    exit 1
fi
# Anything but the log's information lines is a problem (warnings, errors, a message of its own).
if grep -v -E '^\[info\]' <<<"$output" | grep -q .; then
    echo "FAIL: the program built alone reports problems (above)" >&2
    exit 1
fi
# The fresh build's objects are not needed again; the folder is made anew next time.
rm -rf "$build_dir"
echo "the clinic target built alone runs"
