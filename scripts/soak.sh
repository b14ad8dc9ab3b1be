#!/usr/bin/env bash
# The soak: the monkey on the whole app from its first scene, two hours of game time in one
# headless process under the sanitizers; resident memory is printed every five minutes and at the
# end must be within 5 % of its level after the first ten minutes.
#
#   scripts/soak.sh [SECONDS]      (default 7200)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

SOAK_SECONDS="${1:-7200}"
InstallPackages
cmake --preset asan >/dev/null
cmake --build --preset asan --parallel "$JOBS" --target test_app
# Leak checks at the end as usual; freed memory goes back at once instead of waiting in the
# quarantine, so that what stays resident is what the game holds.
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
CLINIC_SOAK_SECONDS="$SOAK_SECONDS" \
    "$ROOT/build/asan/tests/test_app" --gtest_filter='MonkeySoak.*'
