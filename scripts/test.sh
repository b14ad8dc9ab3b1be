#!/usr/bin/env bash
# Installs what the build needs, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

InstallPackages
cmake --preset asan
cmake --build --preset asan --parallel "$JOBS"
ctest --preset asan
