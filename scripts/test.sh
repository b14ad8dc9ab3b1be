#!/usr/bin/env bash
# Installs what the build needs, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test, then the threaded ones again under
# ThreadSanitizer.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

InstallPackages
cmake --preset asan
cmake --build --preset asan --parallel "$JOBS"
ctest --preset asan
# The threads of the advert network, the picture workers and the window, under ThreadSanitizer.
cmake --preset tsan
cmake --build --preset tsan --parallel "$JOBS"
ctest --preset tsan
